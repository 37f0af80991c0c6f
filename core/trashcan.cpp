// SPDX-License-Identifier: MIT
#include "trashcan.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

// Enough names for any real trash; past it the trash is taken as full rather than searched on.
constexpr int kMaxNameTries = 10000;

// Where a trash lies and how its information files name the items.
struct CTrashPlace {
    std::string m_strTrash;   // holds files/ and info/
    std::string m_strPrefix;  // cut from the item's path for its information file
};

std::string ParentOf(const std::string& strPath) {
    const std::size_t nSlash = strPath.rfind('/');
    return nSlash == 0 || nSlash == std::string::npos ? "/" : strPath.substr(0, nSlash);
}

// A folder there, made with owner-only access when missing; 0 or the errno value.
int MakeFolder(const std::string& strFolder) {
    if (::mkdir(strFolder.c_str(), 0700) == 0) {
        return 0;
    }
    const int nError = errno;
    struct stat st;
    return nError == EEXIST && ::stat(strFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0
                                                                                          : nError;
}

// The device of strPath or of its nearest ancestor that exists.
dev_t DeviceOf(std::string strPath) {
    struct stat st;
    while (::stat(strPath.c_str(), &st) != 0 && strPath != "/") {
        strPath = ParentOf(strPath);
    }
    return st.st_dev;
}

// The highest folder above strFolder on the same file system.
std::string TopFolderOf(std::string strFolder, dev_t nDevice) {
    struct stat st;
    while (strFolder != "/" && ::stat(ParentOf(strFolder).c_str(), &st) == 0 &&
           st.st_dev == nDevice) {
        strFolder = ParentOf(strFolder);
    }
    return strFolder;
}

// The trash for an item on another file system than the home: $topdir/.Trash/$uid where an
// administrator prepared $topdir/.Trash, else $topdir/.Trash-$uid. 0 or the errno value.
int TopTrash(const std::string& strTop, std::string& strTrash) {
    const std::string strBase = strTop == "/" ? "" : strTop;
    const std::string strUid = std::to_string(::getuid());
    struct stat st;
    const std::string strShared = strBase + "/.Trash";
    if (::lstat(strShared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        strTrash = strShared + "/" + strUid;
        if (MakeFolder(strTrash) == 0) {
            return 0;
        }
    }
    strTrash = strBase + "/.Trash-" + strUid;
    return MakeFolder(strTrash);
}

int FindTrash(const std::string& strPath, CTrashPlace& place) {
    const std::string strHomeTrash = CTrashCan::HomeTrash();
    const std::string strParent = ParentOf(strPath);
    const dev_t nDevice = DeviceOf(strParent);
    if (nDevice == DeviceOf(strHomeTrash)) {
        std::error_code error;
        std::filesystem::create_directories(ParentOf(strHomeTrash), error);
        place = {strHomeTrash, ""};
        return MakeFolder(strHomeTrash);
    }
    const std::string strTop = TopFolderOf(strParent, nDevice);
    place.m_strPrefix = strTop == "/" ? "/" : strTop + "/";
    return TopTrash(strTop, place.m_strTrash);
}

std::string LastName(const std::string& strPath) {
    return strPath.substr(strPath.rfind('/') + 1);
}

// Writes the whole of strText to nFile; 0 or the errno value.
int WriteAll(int nFile, const std::string& strText) {
    std::size_t nDone = 0;
    while (nDone < strText.size()) {
        const ssize_t nWritten = ::write(nFile, strText.data() + nDone, strText.size() - nDone);
        if (nWritten < 0 && errno != EINTR) {
            return errno;
        }
        nDone += nWritten > 0 ? static_cast<std::size_t>(nWritten) : 0;
    }
    return 0;
}

// Renames without ever replacing what is at strTo; 0 or the errno value.
int RenameNew(const std::string& strFrom, const std::string& strTo) {
    if (::renameat2(AT_FDCWD, strFrom.c_str(), AT_FDCWD, strTo.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // A file system without the flag: the name was checked free just before.
    if (errno == EINVAL && ::rename(strFrom.c_str(), strTo.c_str()) == 0) {
        return 0;
    }
    return errno;
}

// Claims a free name in the trash by making its information file first, so that two programs
// trashing the same name at once never take the same one, then renames the item to it.
CTrashResult MoveInto(const std::string& strPath, const CTrashPlace& place) {
    const std::string strName = LastName(strPath);
    const std::string strInfoText = CTrashCan::InfoText(
        strPath.substr(place.m_strPrefix.size() <= strPath.size() ? place.m_strPrefix.size() : 0),
        std::time(nullptr));
    for (int nTry = 1; nTry <= kMaxNameTries; ++nTry) {
        const std::string strTrashName = nTry == 1 ? strName : strName + "." + std::to_string(nTry);
        const std::string strInfo = place.m_strTrash + "/info/" + strTrashName + ".trashinfo";
        const std::string strTarget = place.m_strTrash + "/files/" + strTrashName;
        const int nInfo = ::open(strInfo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (nInfo < 0 && errno == EEXIST) {
            continue;
        }
        if (nInfo < 0) {
            return {errno, true, {}};
        }
        struct stat st;
        int nError = ::lstat(strTarget.c_str(), &st) == 0 ? EEXIST : 0;
        if (nError == 0) {
            nError = WriteAll(nInfo, strInfoText);
            if (nError != 0) {
                ::close(nInfo);
                ::unlink(strInfo.c_str());
                return {nError, true, {}};
            }
        }
        ::close(nInfo);
        if (nError == 0) {
            nError = RenameNew(strPath, strTarget);
        }
        if (nError == 0) {
            return {0, false, strTarget};
        }
        ::unlink(strInfo.c_str());
        if (nError != EEXIST) {
            return {nError, nError == EXDEV || nError == EROFS, {}};
        }
    }
    return {EEXIST, true, {}};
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
    static const char s_szHex[] = "0123456789ABCDEF";
    std::string strText = "[Trash Info]\nPath=";
    for (const char c : strPath) {
        const auto nByte = static_cast<unsigned char>(c);
        if ((nByte >= 'A' && nByte <= 'Z') || (nByte >= 'a' && nByte <= 'z') ||
            (nByte >= '0' && nByte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            strText += c;
        } else {
            strText += '%';
            strText += s_szHex[nByte >> 4];
            strText += s_szHex[nByte & 0xF];
        }
    }
    std::tm local{};
    ::localtime_r(&tDeleted, &local);
    char szDate[32];
    std::strftime(szDate, sizeof szDate, "%Y-%m-%dT%H:%M:%S", &local);
    return strText + "\nDeletionDate=" + szDate + "\n";
}

CTrashResult CTrashCan::MoveToTrash(const std::string& strPath) {
    struct stat st;
    if (strPath.empty() || strPath[0] != '/' || strPath == "/") {
        return {EINVAL, false, {}};
    }
    if (::lstat(strPath.c_str(), &st) != 0) {
        return {errno, false, {}};
    }
    CTrashPlace place;
    int nError = FindTrash(strPath, place);
    if (nError == 0) {
        nError = MakeFolder(place.m_strTrash + "/files");
    }
    if (nError == 0) {
        nError = MakeFolder(place.m_strTrash + "/info");
    }
    if (nError != 0) {
        return {nError, true, {}};
    }
    return MoveInto(strPath, place);
}
