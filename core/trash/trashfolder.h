// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "base/filedescriptor.h"

// Why a trash was not taken although it could be reached: using it would put the item in
// another user's hands, or the item's file system gets no trash.
enum class ETrashRefusal {
    kNone,
    kLink,          // a trash folder is a symbolic link
    kNotFolder,     // something other than a folder bears a trash folder's name
    kOtherOwner,    // a trash folder belongs to another user
    kOpenToOthers,  // a trash folder lets its group or others in
    kRemoteMount,   // a network or FUSE file system, whose top gets no trash
};

// One trash in the freedesktop.org layout (files/ and info/ inside). Each level is made with
// owner-only access where missing, opened without following a link, and checked on the open
// descriptor to be a folder of the effective user's alone; all later work goes through these
// descriptors, so nothing can be swapped in between the check and the use.
class CTrashFolder {
public:
    // Opens the trash strName inside the open folder nParent, with its files/ and info/;
    // strPath is the trash's path, for messages.
    CTrashFolder(int nParent, const char* pszName, std::string strPath);

    bool IsUsable() const { return m_nError == 0; }
    // 0 when usable, else the errno value of why not (ELOOP, ENOTDIR or EACCES for a refusal).
    int Error() const { return m_nError; }
    ETrashRefusal Refusal() const { return m_eRefusal; }
    // The folder at fault when refused: the trash, its files/ or its info/.
    const std::string& Refused() const { return m_strRefused; }
    const std::string& Path() const { return m_strPath; }
    // Descriptors (O_PATH) of the trash and its two folders, owned here; valid when usable.
    int Trash() const { return m_trash.Get(); }
    int Files() const { return m_files.Get(); }
    int Info() const { return m_info.Get(); }

    // The checked folder pszName inside nParent, made when missing; on failure, no descriptor
    // and eRefusal and nError say why.
    static CFileDescriptor OpenChecked(int nParent, const char* pszName, ETrashRefusal& eRefusal,
                                       int& nError);

private:
    bool OpenLevel(int nParent, const char* pszName, const std::string& strPath,
                   CFileDescriptor& folder);

    std::string m_strPath;
    CFileDescriptor m_trash, m_files, m_info;
    int m_nError = 0;
    ETrashRefusal m_eRefusal = ETrashRefusal::kNone;
    std::string m_strRefused;
};
