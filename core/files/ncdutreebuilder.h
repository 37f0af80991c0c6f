// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/ncduimport.h"
#include "model/entryrecords.h"
#include "model/keptfolder.h"

// The kept tree of an export, built as its reader meets the items in the text: each info
// object put where a scan of the folder would have put what it says. The reader checks the
// format; this holds the folders that are open, down from the export's folder.
class CNcduTreeBuilder {
public:
    // What one info object says.
    struct CInfo {
        std::optional<std::string> m_strName;
        std::uint64_t m_nAsize = 0;
        std::uint64_t m_nDsize = 0;
        std::optional<std::uint64_t> m_nDev;
        std::optional<std::uint64_t> m_nIno;
        std::uint64_t m_nLinks = 0;
        std::int64_t m_nModified = 0;
        bool m_bHardLinked = false;
        bool m_bReadError = false;
        bool m_bExcluded = false;
        bool m_bNotRegular = false;
        bool m_bExecutable = false;  // its mode, where it has one, has an x bit
    };

    explicit CNcduTreeBuilder(CNcduImport::CExport& out) : m_out(out) {}

    // Folders open, the export's folder included.
    std::size_t GetDepth() const { return m_folders.size(); }
    // A name that two entries of the innermost open folder have, if any: to ask before it
    // closes, as a second entry of one name would be folded into the first.
    std::optional<std::string> FindRepeatedName();
    // The export's folder, named by its path; then, inside the innermost open folder, a
    // sub-folder that opens in its turn, or a file. Each info has its name.
    void OpenRoot(const CInfo& info);
    void OpenFolder(const CInfo& info);
    void AddFile(const CInfo& info);
    void CloseFolder();

private:
    // A folder open in the text: its node (none for one passed by), the records of its
    // entries so far (of their names alone in one passed by), where the hashes of their names
    // start in m_nameHashes, and the device its items are on unless they say.
    struct CFolder {
        CKeptFolder* m_pNode = nullptr;
        CEntryRecords m_records;
        std::uint64_t m_nDev = 0;
        std::size_t m_nFirstHash = 0;
    };

    void OpenFolder(CKeptFolder* pNode, std::uint64_t nDev);
    void AddName(const std::string& strName);
    bool HasRepeatedHash();

    CNcduImport::CExport& m_out;
    std::vector<CFolder> m_folders;
    // The hashes of the open folders' names, each folder's after its parent's: a folder's are
    // whole once those of the sub-folders read so far are let go at their ends. They are
    // compared once at the folder's end, as a set of the names took a third of the reading.
    std::vector<std::uint64_t> m_nameHashes;
    std::vector<std::string_view> m_sortedNames;  // kept for its capacity
};
