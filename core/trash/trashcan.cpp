// SPDX-License-Identifier: MIT
#include "trash/trashcan.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/filedescriptor.h"
#include "base/path.h"
#include "scan/mountinfo.h"
#include "text/percentencoding.h"
#include "trash/trashdirectorysizes.h"

namespace {

// Enough names for any real trash; past it the trash is taken as full rather than searched on.
constexpr int kMaxNameTries = 10000;
// The longest name in the trash whose information file (NAME.trashinfo) still fits NAME_MAX.
constexpr std::size_t kMaxTrashName = NAME_MAX - (sizeof ".trashinfo" - 1);
// A longer extension is taken as part of the name when a name is cut.
constexpr std::size_t kMaxExtension = 16;
// A UTF-8 character has at most three bytes after its first.
constexpr int kMaxContinuationBytes = 3;
constexpr int kOpenFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The item to move: its folder, open, and its name there.
struct CItem {
    const std::string& m_strPath;
    int m_nParent = -1;
    const std::string& m_strName;
    dev_t m_nDevice = 0;  // of its folder, where the rename happens
    bool m_bFolder = false;
    CFolderIdentity m_identity{};  // of the item, as it was found
};

CFolderIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The trash that takes the item, or why there is none.
struct CFoundTrash {
    std::optional<CTrashFolder> m_trash;
    std::string m_strInfoPath;  // the item's path as its information file gives it
    CTrashResult m_failure;     // when there is no trash
};

CTrashResult Failed(int nError, bool bNoTrash) {
    CTrashResult result;
    result.m_nError = nError;
    result.m_bNoTrash = bNoTrash;
    return result;
}

CTrashResult Refused(ETrashRefusal eRefusal, int nError, std::string strFolder) {
    CTrashResult result = Failed(nError, true);
    result.m_eRefusal = eRefusal;
    result.m_strRefused = std::move(strFolder);
    return result;
}

// A lone relative name is taken as one at the root, so that a walk up always ends there.
std::string ParentOf(const std::string& strPath) {
    const std::string_view parent = ParentPath(strPath);
    return parent.empty() ? "/" : std::string(parent);
}

// The device of strPath or of its nearest ancestor that exists.
dev_t DeviceOf(std::string strPath) {
    struct stat st;
    while (::stat(strPath.c_str(), &st) != 0 && strPath != "/") {
        strPath = ParentOf(strPath);
    }
    return st.st_dev;
}

// The top of the file system of the open folder nFolder (of device nDevice): the highest
// folder reached from it through ".." on that device, and how many levels above it that is.
// Descriptors rather than paths, so that an item deeper than PATH_MAX finds its top too.
CFileDescriptor TopFolderOf(int nFolder, dev_t nDevice, std::size_t& nLevels) {
    CFileDescriptor folder(::openat(nFolder, ".", kOpenFolder));
    nLevels = 0;
    struct stat st;
    struct stat up;
    while (folder.IsOpen() && ::fstat(folder.Get(), &st) == 0) {
        CFileDescriptor parent(::openat(folder.Get(), "..", kOpenFolder));
        if (!parent.IsOpen() || ::fstat(parent.Get(), &up) != 0 || up.st_dev != nDevice ||
            (up.st_ino == st.st_ino && up.st_dev == st.st_dev)) {
            break;
        }
        folder = std::move(parent);
        ++nLevels;
    }
    return folder;
}

std::string RealPath(const std::string& strPath) {
    char* pszReal = ::realpath(strPath.c_str(), nullptr);
    std::string strReal = pszReal != nullptr ? pszReal : strPath;
    std::free(pszReal);
    return strReal;
}

// The path of the open folder nFolder without links, as the kernel tells it; strPath, its
// path as given, made real where the kernel cannot tell (beyond PATH_MAX).
std::string RealPathOf(int nFolder, const std::string& strPath) {
    char szPath[PATH_MAX];
    const std::string strLink = "/proc/self/fd/" + std::to_string(nFolder);
    const ssize_t nLength = ::readlink(strLink.c_str(), szPath, sizeof szPath);
    if (nLength > 0 && nLength < static_cast<ssize_t>(sizeof szPath) && szPath[0] == '/') {
        return std::string(szPath, static_cast<std::size_t>(nLength));
    }
    return RealPath(strPath);
}

// strPath without its last nLevels components: "/a/b/c" less 2 is "/a".
std::string CutComponents(std::string strPath, std::size_t nLevels) {
    for (std::size_t n = 0; n < nLevels && strPath != "/"; ++n) {
        strPath = ParentOf(strPath);
    }
    return strPath;
}

std::string ReadMountTable() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// $topdir/.Trash where an administrator prepared it for everyone: a sticky folder, not a link
// (else any user could take the other users' trashes out of it). No descriptor otherwise.
CFileDescriptor OpenSharedTrash(int nTop) {
    CFileDescriptor shared(::openat(nTop, ".Trash", O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    const bool bFit = shared.IsOpen() && ::fstat(shared.Get(), &st) == 0 && S_ISDIR(st.st_mode) &&
                      (st.st_mode & S_ISVTX) != 0;
    return bFit ? std::move(shared) : CFileDescriptor();
}

// The trash at the top of the item's file system: $topdir/.Trash/$uid, else, as the desktop's
// libraries do when that one is missing or fails its checks, $topdir/.Trash-$uid.
CFoundTrash FindTopTrash(const CItem& item, std::string_view mountTable) {
    const std::string strParent = RealPathOf(item.m_nParent, ParentOf(item.m_strPath));
    std::size_t nLevels = 0;
    const CFileDescriptor top = TopFolderOf(item.m_nParent, item.m_nDevice, nLevels);
    const std::string strTop = CutComponents(strParent, nLevels);
    CFoundTrash found;
    // Below the top, as a trash there names it: "/mnt/usb" and "/mnt/usb/a/b" give "a/b".
    const std::size_t nBelow = strTop == "/" ? 1 : strTop.size() + 1;
    found.m_strInfoPath =
        strParent == strTop ? item.m_strName : JoinPath(strParent.substr(nBelow), item.m_strName);
    const std::optional<CMountPoint> mount = CMountInfo::Holding(mountTable, strTop);
    if (mount && CMountInfo::IsUnwatchedFileSystem(mount->m_strType)) {
        // Ownership there is the server's or the FUSE program's to tell, and may not hold.
        found.m_failure = Refused(ETrashRefusal::kRemoteMount, EREMOTE, strTop);
        return found;
    }
    if (!top.IsOpen()) {
        found.m_failure = Failed(errno, true);
        return found;
    }
    const std::string strUid = std::to_string(::geteuid());
    if (const CFileDescriptor shared = OpenSharedTrash(top.Get()); shared.IsOpen()) {
        CTrashFolder trash(shared.Get(), strUid.c_str(), JoinPath(strTop, ".Trash/" + strUid));
        if (trash.IsUsable()) {
            found.m_trash.emplace(std::move(trash));
            return found;
        }
    }
    const std::string strOwn = ".Trash-" + strUid;
    found.m_trash.emplace(top.Get(), strOwn.c_str(), JoinPath(strTop, strOwn));
    return found;
}

CFoundTrash FindTrash(const CItem& item, std::string_view mountTable) {
    const std::string strHomeTrash = CTrashCan::HomeTrash();
    if (item.m_nDevice != DeviceOf(ParentOf(strHomeTrash))) {
        return FindTopTrash(item, mountTable);
    }
    std::error_code error;
    std::filesystem::create_directories(ParentOf(strHomeTrash), error);
    CFoundTrash found;
    found.m_strInfoPath = item.m_strPath;
    // Links before the trash's own name are the user's choice of where the data lives.
    found.m_trash.emplace(AT_FDCWD, strHomeTrash.c_str(), strHomeTrash);
    return found;
}

// Renames without ever replacing what is in files/; 0 or the errno value. ESTALE when another
// object has taken the item's name since it was found: the trash's work in between takes
// time, and only this last look comes before the rename.
int RenameNew(const CItem& item, int nFiles, const std::string& strTrashName) {
    struct stat st;
    if (::fstatat(item.m_nParent, item.m_strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (IdentityOf(st) != item.m_identity) {
        return ESTALE;
    }
    if (::renameat2(item.m_nParent, item.m_strName.c_str(), nFiles, strTrashName.c_str(),
                    RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // A file system without the flag: the name was checked free just before.
    if (errno == EINVAL &&
        ::renameat(item.m_nParent, item.m_strName.c_str(), nFiles, strTrashName.c_str()) == 0) {
        return 0;
    }
    return errno;
}

// Claims strTrashName in the trash by making its information file first (O_EXCL), so that two
// programs trashing the same name at once never take the same one, and writes it. 0 with tInfo
// the file's modification time; EEXIST when the name is taken in info/ or files/; else the
// errno value, with no file left behind.
int ClaimName(const CTrashFolder& trash, const std::string& strTrashName,
              const std::string& strInfoText, std::time_t& tInfo) {
    const std::string strInfo = strTrashName + ".trashinfo";
    const CFileDescriptor info(::openat(
        trash.Info(), strInfo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!info.IsOpen()) {
        return errno;
    }
    struct stat st {};
    int nError = ::fstatat(trash.Files(), strTrashName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                     ? EEXIST
                     : info.WriteAll(strInfoText);
    // directorysizes tells a stale line by this time.
    if (nError == 0 && ::fstat(info.Get(), &st) != 0) {
        nError = errno;
    }
    tInfo = st.st_mtime;
    if (nError != 0) {
        ::unlinkat(trash.Info(), strInfo.c_str(), 0);
    }
    return nError;
}

// Moves the item to the first free name in the trash; its information file goes again when
// the rename fails.
CTrashResult MoveInto(const CItem& item, const CTrashFolder& trash, const std::string& strInfoText,
                      std::optional<std::uint64_t> nFolderBytes) {
    for (int nTry = 1; nTry <= kMaxNameTries; ++nTry) {
        const std::string strTrashName = CTrashCan::TrashName(item.m_strName, nTry);
        std::time_t tInfo = 0;
        int nError = ClaimName(trash, strTrashName, strInfoText, tInfo);
        if (nError == EEXIST) {
            continue;
        }
        if (nError != 0) {
            return Failed(nError, true);
        }
        nError = RenameNew(item, trash.Files(), strTrashName);
        if (nError == 0) {
            if (item.m_bFolder && nFolderBytes) {
                // Only a cache of the trash's size: the move stands whether or not it is kept.
                CTrashDirectorySizes::Add(trash.Trash(), strTrashName, *nFolderBytes, tInfo);
            }
            CTrashResult result;
            result.m_strTrashed = trash.Path() + "/files/" + strTrashName;
            return result;
        }
        ::unlinkat(trash.Info(), (strTrashName + ".trashinfo").c_str(), 0);
        if (nError != EEXIST) {
            return Failed(nError, nError == EXDEV || nError == EROFS);
        }
    }
    return Failed(EEXIST, true);
}

// A character of the name begins at its byte nAt (or the name ends there).
bool StartsCharacter(std::string_view strName, std::size_t nAt) {
    return nAt >= strName.size() || (static_cast<unsigned char>(strName[nAt]) & 0xC0) != 0x80;
}

}  // namespace

std::string CTrashCan::HomeTrash() {
    const char* pszDataHome = std::getenv("XDG_DATA_HOME");
    if (pszDataHome != nullptr && pszDataHome[0] == '/') {
        return std::string(pszDataHome) + "/Trash";
    }
    const char* pszHome = std::getenv("HOME");
    return std::string(pszHome != nullptr ? pszHome : "") + "/.local/share/Trash";
}

std::string CTrashCan::InfoText(std::string_view strPath, std::time_t tDeleted) {
    std::tm local{};
    ::localtime_r(&tDeleted, &local);
    char szDate[32];
    std::strftime(szDate, sizeof szDate, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + PercentEncode(strPath) + "\nDeletionDate=" + szDate + "\n";
}

std::string CTrashCan::TrashName(std::string_view strName, int nTry) {
    const std::string strNumber = nTry <= 1 ? std::string() : '.' + std::to_string(nTry);
    if (strName.size() + strNumber.size() <= kMaxTrashName) {
        return std::string(strName) + strNumber;
    }
    const std::size_t nDot = strName.rfind('.');
    const bool bExtension =
        nDot != std::string_view::npos && nDot > 0 && strName.size() - nDot <= kMaxExtension;
    const std::string_view extension = bExtension ? strName.substr(nDot) : std::string_view();
    std::size_t nKeep = kMaxTrashName - extension.size() - strNumber.size();
    // A name that is no UTF-8 is cut where it must be, rather than lose more than a character.
    for (int n = 0; n < kMaxContinuationBytes && nKeep > 1 && !StartsCharacter(strName, nKeep);
         ++n) {
        --nKeep;
    }
    return std::string(strName.substr(0, nKeep)) + strNumber + std::string(extension);
}

CTrashResult CTrashCan::MoveToTrash(const std::string& strPath,
                                    std::optional<std::uint64_t> nFolderBytes) {
    return MoveToTrash(strPath, nFolderBytes, ReadMountTable());
}

CTrashResult CTrashCan::MoveToTrash(const std::string& strPath,
                                    std::optional<std::uint64_t> nFolderBytes,
                                    std::string_view mountTable) {
    if (strPath.empty() || strPath[0] != '/' || strPath == "/") {
        return Failed(EINVAL, false);
    }
    const CFileDescriptor parent(::open(ParentOf(strPath).c_str(), kOpenFolder));
    if (!parent.IsOpen()) {
        return Failed(errno, false);
    }
    return MoveToTrash({parent.Get(), std::string(LastComponent(strPath)), strPath, std::nullopt},
                       nFolderBytes, mountTable);
}

CTrashResult CTrashCan::MoveToTrash(const CTrashItem& item,
                                    std::optional<std::uint64_t> nFolderBytes) {
    return MoveToTrash(item, nFolderBytes, ReadMountTable());
}

CTrashResult CTrashCan::MoveToTrash(const CTrashItem& source,
                                    std::optional<std::uint64_t> nFolderBytes,
                                    std::string_view mountTable) {
    const std::string& strName = source.m_strName;
    const std::string& strPath = source.m_strPath;
    if (strName.empty() || strName == "." || strName == ".." ||
        strName.find('/') != std::string::npos || strPath.empty() || strPath[0] != '/') {
        return Failed(EINVAL, false);
    }
    CItem item{strPath, source.m_nParent, strName};
    struct stat st;
    if (::fstat(item.m_nParent, &st) != 0) {
        return Failed(errno, false);
    }
    item.m_nDevice = st.st_dev;
    if (::fstatat(item.m_nParent, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Failed(errno, false);
    }
    item.m_bFolder = S_ISDIR(st.st_mode);
    item.m_identity = IdentityOf(st);
    if (source.m_identity && *source.m_identity != item.m_identity) {
        return Failed(ESTALE, false);
    }
    const CFoundTrash found = FindTrash(item, mountTable);
    if (!found.m_trash) {
        return found.m_failure;
    }
    const CTrashFolder& trash = *found.m_trash;
    if (!trash.IsUsable()) {
        return Refused(trash.Refusal(), trash.Error(), trash.Refused());
    }
    return MoveInto(item, trash, InfoText(found.m_strInfoPath, std::time(nullptr)), nFolderBytes);
}
