// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "removal/treeremover.h"
#include "trash/trashfolder.h"
#include "trash/trashledger.h"

// How an emptying went.
struct CTrashEmptied {
    std::uint64_t m_nItems = 0;      // items gone with their information file
    std::uint64_t m_nDiskBytes = 0;  // freed, partial items included
    std::uint64_t m_nOrphans = 0;    // information files without their item, removed
    // Items that could not go in full: they keep their information file.
    std::uint64_t m_nLeftItems = 0;
    std::uint64_t m_nLeftDiskBytes = 0;
    // The first failures, their paths below files/ ("NAME/a/b"), and how many there were.
    std::vector<CRemovalFailure> m_failures;
    std::uint64_t m_nFailures = 0;

    bool IsWhole() const { return m_nLeftItems == 0 && m_nFailures == 0; }
};

// Empties one trash, of Brask's items alone or of everything. Each item goes as
// files/NAME first, with the tree remover (no link followed, no other mount entered), then
// its info/NAME.trashinfo, then its directorysizes line: an item that could not be removed in
// full keeps its information file, so that the trash still lists what is left of it and no
// half of an item is ever left without the other. A crash in between leaves at most an
// information file without its item, which the next "all" takes.
class CTrashEmptier {
public:
    explicit CTrashEmptier(CRemovalSystem& system) : m_remover(system) {}

    // The items of items that lie in trash (m_strTrash equal to its path); each is removed
    // only while its files/ entry is still the inode the ledger knows.
    CTrashEmptied EmptyOurs(const CTrashFolder& trash, const std::vector<CTrashedItem>& items);
    // Everything in files/, and the information files whose item is gone.
    CTrashEmptied EmptyAll(const CTrashFolder& trash);

    // From any thread; the items not reached stay whole, with their information files.
    void RequestStop() { m_remover.RequestStop(); }
    std::uint64_t GetRemovedDiskBytes() const { return m_remover.GetRemovedDiskBytes(); }

private:
    void EmptyItem(const CTrashFolder& trash, const std::string& strName,
                   const CFolderIdentity& identity, CTrashEmptied& emptied);
    void NoteFailure(const std::string& strName, const CRemovalFailure& failure,
                     CTrashEmptied& emptied) const;
    void RemoveOrphans(const CTrashFolder& trash, CTrashEmptied& emptied);
    void KeepLinesOfWhatIsLeft(const CTrashFolder& trash, CTrashEmptied& emptied);

    CTreeRemover m_remover;
};
