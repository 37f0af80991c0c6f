// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/entrystat.h"

// One item Brask moved to a trash, as the move left it.
struct CTrashedItem {
    std::string m_strTrash;      // the trash folder's path (files/ and info/ inside)
    std::string m_strName;       // its name in files/
    CFolderIdentity m_identity;  // its device and inode there
    std::uint64_t m_nDiskBytes = 0;

    bool operator==(const CTrashedItem&) const = default;
};

// What Brask put in which trash, so that emptying can take Brask's items alone and leave
// another program's. Kept in one file, each line "TRASH NAME DEVICE INODE DISKBYTES" with the
// two paths percent-encoded, rewritten whole on every change so that a crash leaves the old
// file or the new one. Lines are only a memory: an item whose files/ entry is gone, or is
// another inode (the user emptied the trash and a new item took the name), is dropped on
// reading, so the ledger never makes a stranger's file look like ours.
class CTrashLedger {
public:
    // $XDG_STATE_HOME/brask/trashed, or ~/.local/state/brask/trashed without it.
    static std::string DefaultPath();

    explicit CTrashLedger(std::string strPath = DefaultPath());

    const std::string& Path() const { return m_strPath; }
    // The items still in their trash as the ledger left them.
    std::vector<CTrashedItem> Read() const;
    // The items of one trash (its path as recorded).
    std::vector<CTrashedItem> ReadTrash(std::string_view strTrash) const;
    // Records a move; the lines no longer true go at the same time. 0 or the errno value.
    int Add(const CTrashedItem& item) const;
    // Rewrites the ledger with only the lines still true. 0 or the errno value.
    int Prune() const;

    static std::string Format(const std::vector<CTrashedItem>& items);
    // The well-formed lines of strText; a malformed line is skipped.
    static std::vector<CTrashedItem> Parse(std::string_view strText);
    // Whether item's files/ entry is still there and still the same inode.
    static bool IsStillThere(const CTrashedItem& item);

private:
    int Write(const std::vector<CTrashedItem>& items) const;

    std::string m_strPath;
};
