// SPDX-License-Identifier: MIT
#include "trash/trashfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// What disqualifies the file behind an O_PATH|O_NOFOLLOW descriptor as a trash folder. A link
// or another user's folder would hand the item to whoever controls it; a folder that others
// may enter would show them what was trashed, and, if they may write, let them take it.
ETrashRefusal Judge(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        return ETrashRefusal::kLink;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ETrashRefusal::kNotFolder;
    }
    if (st.st_uid != ::geteuid()) {
        return ETrashRefusal::kOtherOwner;
    }
    return (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? ETrashRefusal::kOpenToOthers
                                                   : ETrashRefusal::kNone;
}

int ErrorOf(ETrashRefusal eRefusal) {
    switch (eRefusal) {
        case ETrashRefusal::kLink:
            return ELOOP;
        case ETrashRefusal::kNotFolder:
            return ENOTDIR;
        default:
            return EACCES;
    }
}

}  // namespace

CTrashFolder::CTrashFolder(int nParent, const char* pszName, std::string strPath)
    : m_strPath(std::move(strPath)) {
    if (OpenLevel(nParent, pszName, m_strPath, m_trash) &&
        OpenLevel(m_trash.Get(), "files", m_strPath + "/files", m_files)) {
        OpenLevel(m_trash.Get(), "info", m_strPath + "/info", m_info);
    }
}

CFileDescriptor CTrashFolder::OpenChecked(int nParent, const char* pszName, ETrashRefusal& eRefusal,
                                          int& nError) {
    eRefusal = ETrashRefusal::kNone;
    nError = 0;
    // mkdirat never follows a link in the last component; whatever was there is judged below.
    if (::mkdirat(nParent, pszName, 0700) != 0 && errno != EEXIST) {
        nError = errno;
        return {};
    }
    CFileDescriptor folder(::openat(nParent, pszName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!folder.IsOpen() || ::fstat(folder.Get(), &st) != 0) {
        nError = errno;
        return {};
    }
    eRefusal = Judge(st);
    if (eRefusal != ETrashRefusal::kNone) {
        nError = ErrorOf(eRefusal);
        return {};
    }
    return folder;
}

bool CTrashFolder::OpenLevel(int nParent, const char* pszName, const std::string& strPath,
                             CFileDescriptor& folder) {
    folder = OpenChecked(nParent, pszName, m_eRefusal, m_nError);
    if (m_eRefusal != ETrashRefusal::kNone) {
        m_strRefused = strPath;
    }
    return m_nError == 0;
}
