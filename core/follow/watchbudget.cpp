// SPDX-License-Identifier: MIT
#include "follow/watchbudget.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string_view>

namespace {

constexpr std::size_t kKernelDefaultLimit = 8192;
// The initial user namespace's inode number, fixed by the kernel for every boot.
constexpr std::string_view kInitialNamespace = "user:[4026531837]";

// The names in a folder that are decimal numbers: processes in /proc, descriptors in fd/.
template <typename Visit>
void ForEachNumber(const std::string& strFolder, Visit visit) {
    DIR* pDir = opendir(strFolder.c_str());
    if (pDir == nullptr) {
        return;
    }
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string_view name = pEntry->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) {
            visit(std::string(name));
        }
    }
    closedir(pDir);
}

// Each process folder of strProc with the user it runs as.
template <typename Visit>
void ForEachProcess(const std::string& strProc, Visit visit) {
    ForEachNumber(strProc, [&](const std::string& strProcess) {
        const std::string strProcessFolder = strProc + "/" + strProcess;
        struct stat st {};
        if (stat(strProcessFolder.c_str(), &st) == 0) {
            visit(strProcessFolder, st.st_uid);
        }
    });
}

std::string ReadLink(const std::string& strLink) {
    char szTarget[64] = {};
    const ssize_t nLength = readlink(strLink.c_str(), szTarget, sizeof szTarget - 1);
    return nLength > 0 ? std::string(szTarget, static_cast<std::size_t>(nLength)) : std::string();
}

// The watches of one inotify instance are the "inotify wd:" lines of its information.
std::size_t WatchesOf(const std::string& strInfo) {
    std::ifstream info(strInfo);
    std::size_t nWatches = 0;
    for (std::string strLine; std::getline(info, strLine);) {
        nWatches += strLine.starts_with("inotify wd:") ? 1 : 0;
    }
    return nWatches;
}

std::size_t WatchesOfProcess(const std::string& strProcessFolder) {
    std::size_t nWatches = 0;
    ForEachNumber(strProcessFolder + "/fd", [&](const std::string& strDescriptor) {
        if (ReadLink(strProcessFolder + "/fd/" + strDescriptor) == "anon_inode:inotify") {
            nWatches += WatchesOf(strProcessFolder + "/fdinfo/" + strDescriptor);
        }
    });
    return nWatches;
}

std::optional<std::size_t> ReadNumber(const std::string& strFile) {
    std::ifstream file(strFile);
    std::size_t nNumber = 0;
    if (!(file >> nNumber)) {
        return std::nullopt;
    }
    return nNumber;
}

// This process's user namespace, as its link reads and, on a real /proc, as an inode.
struct COwnNamespace {
    std::string m_strLink;
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
};

// The user that owns the namespace just below own on the way up from the namespace at
// strNamespace, or nothing when own is not on that way (an ancestor's or a sibling's: the
// kernel does not let a process look past its own namespace).
std::optional<uid_t> OwnerBelow(const std::string& strNamespace, const COwnNamespace& own) {
    int nNamespace = open(strNamespace.c_str(), O_RDONLY | O_CLOEXEC);
    std::optional<uid_t> owner;
    while (nNamespace >= 0) {
        uid_t nOwner = 0;
        const int nParent = ioctl(nNamespace, NS_GET_OWNER_UID, &nOwner) == 0
                                ? ioctl(nNamespace, NS_GET_PARENT)
                                : -1;
        close(nNamespace);
        nNamespace = nParent;
        struct stat st {};
        if (nParent >= 0 && fstat(nParent, &st) == 0 && st.st_dev == own.m_nDevice &&
            st.st_ino == own.m_nInode) {
            owner = nOwner;
            close(nParent);
            break;
        }
    }
    return owner;
}

// Whether the watches of a process of nProcessUser are charged to nUser in own: it runs in
// own as nUser, or in a namespace that nUser made inside own (at any depth).
bool IsChargedTo(uid_t nUser, const std::string& strProcessFolder, uid_t nProcessUser,
                 const COwnNamespace& own) {
    const std::string strNamespace = strProcessFolder + "/ns/user";
    const std::string strLink = ReadLink(strNamespace);
    if (strLink.empty()) {
        return false;
    }
    if (strLink == own.m_strLink) {
        return nProcessUser == nUser;
    }
    return own.m_nInode != 0 && OwnerBelow(strNamespace, own) == nUser;
}

std::atomic<int> s_nLastBinding{-1};

}  // namespace

std::optional<std::size_t> CWatchBudget::ReadUserLimit(const std::string& strProc) {
    return ReadNumber(strProc + "/sys/fs/inotify/max_user_watches");
}

std::optional<std::size_t> CWatchBudget::ReadNamespaceLimit(const std::string& strProc) {
    const std::string strLink = ReadLink(strProc + "/self/ns/user");
    if (strLink.empty() || strLink == kInitialNamespace) {
        return std::nullopt;
    }
    return ReadNumber(strProc + "/sys/user/max_inotify_watches");
}

std::size_t CWatchBudget::CountUserWatches(uid_t nUser, const std::string& strProc) {
    std::size_t nWatches = 0;
    ForEachProcess(strProc, [&](const std::string& strProcessFolder, uid_t nProcessUser) {
        if (nProcessUser == nUser) {
            nWatches += WatchesOfProcess(strProcessFolder);
        }
    });
    return nWatches;
}

std::size_t CWatchBudget::CountNamespaceWatches(uid_t nUser, const std::string& strProc) {
    COwnNamespace own;
    own.m_strLink = ReadLink(strProc + "/self/ns/user");
    if (own.m_strLink.empty()) {
        return CountUserWatches(nUser, strProc);  // the user's at any level hold no fewer
    }
    struct stat st {};
    if (stat((strProc + "/self/ns/user").c_str(), &st) == 0) {
        own.m_nDevice = st.st_dev;
        own.m_nInode = st.st_ino;
    }
    std::size_t nWatches = 0;
    ForEachProcess(strProc, [&](const std::string& strProcessFolder, uid_t nProcessUser) {
        if (IsChargedTo(nUser, strProcessFolder, nProcessUser, own)) {
            nWatches += WatchesOfProcess(strProcessFolder);
        }
    });
    return nWatches;
}

CWatchBudget::CLevel CWatchBudget::Binding(const std::string& strProc) {
    const uid_t nUser = geteuid();
    CLevel binding{ELimit::kSystem, ReadUserLimit(strProc).value_or(kKernelDefaultLimit),
                   CountUserWatches(nUser, strProc)};
    if (const std::optional<std::size_t> nLimit = ReadNamespaceLimit(strProc)) {
        const CLevel level{ELimit::kNamespace, *nLimit, CountNamespaceWatches(nUser, strProc)};
        if (level.Left() < binding.Left()) {
            binding = level;
        }
    }
    return binding;
}

std::size_t CWatchBudget::Default(const std::string& strProc) {
    const CLevel binding = Binding(strProc);
    s_nLastBinding = static_cast<int>(binding.m_eLimit);
    return binding.Left() / 2;
}

CWatchBudget::ELimit CWatchBudget::BindingLimit(const std::string& strProc) {
    int nLast = s_nLastBinding.load();
    if (nLast < 0) {
        nLast = static_cast<int>(Binding(strProc).m_eLimit);
        s_nLastBinding = nLast;
    }
    return static_cast<ELimit>(nLast);
}

const char* CWatchBudget::SysctlName(ELimit eLimit) {
    return eLimit == ELimit::kNamespace ? "user.max_inotify_watches"
                                        : "fs.inotify.max_user_watches";
}
