// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "model/entrystat.h"
#include "trash/trashfolder.h"

// How a move to the trash went.
struct CTrashResult {
    int m_nError = 0;  // 0 when the item is in the trash; else the errno value of why not
    // The failure lies with the trash, not the item: no trash folder could be made, used or
    // written for the item's file system, or the item's place cannot be left by a rename (a
    // read-only mount, another mount of the home trash's file system).
    bool m_bNoTrash = false;
    // Why the trash at hand was not used although it could be reached (kNone when no such
    // refusal stopped the move), and the folder at fault: a trash folder, or for kRemoteMount
    // the top of the item's file system.
    ETrashRefusal m_eRefusal = ETrashRefusal::kNone;
    std::string m_strRefused;
    std::string m_strTrashed;  // where the item now is, in the trash's files folder
};

// An item to move, as a caller that found it through descriptors holds it.
struct CTrashItem {
    int m_nParent = -1;     // its folder, open (O_PATH will do)
    std::string m_strName;  // its name there
    std::string m_strPath;  // the path it had, absolute, which its information file names
    std::optional<CFolderIdentity> m_identity;  // its device and inode, when the caller knows
};

// The desktop's trash (the freedesktop.org one): the home trash, $XDG_DATA_HOME/Trash, for an
// item on the home's file system; for another file system the trash at its top,
// $topdir/.Trash/$uid when an administrator made .Trash (sticky, not a link), else
// $topdir/.Trash-$uid, where $uid is the effective user's. A trash folder is taken only when
// it is a real folder of the effective user's that nobody else may enter, and network and FUSE
// file systems get no trash at their top: either could hand the item to someone else. The item
// is only ever renamed: nothing is copied and nothing deleted, so every failure leaves it
// where it was, and the information file is written first and removed again when the rename
// fails.
class CTrashCan {
public:
    // Moves strPath (absolute) to the trash. nFolderBytes is the caller's count of a folder's
    // bytes, recorded in the trash's directorysizes when the item is a folder; the mount table
    // is read from /proc/self/mountinfo.
    static CTrashResult MoveToTrash(const std::string& strPath,
                                    std::optional<std::uint64_t> nFolderBytes = std::nullopt);
    // The same with the mount table given, in the form of /proc/self/mountinfo.
    static CTrashResult MoveToTrash(const std::string& strPath,
                                    std::optional<std::uint64_t> nFolderBytes,
                                    std::string_view mountTable);
    // Moves item by a rename from its folder's descriptor, so that nothing swapped in on the
    // item's path after the caller checked it can redirect the move. Works at any depth, beyond
    // PATH_MAX too. An item that is no longer the object of item.m_identity fails with ESTALE.
    static CTrashResult MoveToTrash(const CTrashItem& item,
                                    std::optional<std::uint64_t> nFolderBytes = std::nullopt);
    static CTrashResult MoveToTrash(const CTrashItem& item,
                                    std::optional<std::uint64_t> nFolderBytes,
                                    std::string_view mountTable);

    // The home trash: $XDG_DATA_HOME/Trash, or $HOME/.local/share/Trash without it.
    static std::string HomeTrash();
    // The text of the information file: the original path, percent-encoded except for "/"
    // and the unreserved characters, and the deletion time in local time.
    // "/a b" at 2024-01-02 03:04:05 -> "[Trash
    // Info]\nPath=/a%20b\nDeletionDate=2024-01-02T03:04:05\n"
    static std::string InfoText(std::string_view strPath, std::time_t tDeleted);
    // The name the item strName takes in the trash at the nTry-th try (from 1): the name, then
    // with ".2", ".3"... A name whose information file would pass NAME_MAX is cut to 245
    // bytes at a UTF-8 character boundary, keeping a short extension, with the number before
    // the extension.
    static std::string TrashName(std::string_view strName, int nTry);
};
