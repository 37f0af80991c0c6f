// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "files/importfailure.h"
#include "model/entrystat.h"
#include "model/kepttree.h"
#include "model/scanresult.h"

// Reads an export in the JSON format of the common terminal viewers (major version 1, any
// minor one; what ncdu -o, gdu -o and brask --export write) into a kept tree, as a scan of
// its folder would have left it: every file with its sizes, time and, for those of several
// names, identity; folders with their own blocks; folders marked read_error as not read in
// full; excluded items named, without figures. Folders' own apparent sizes are left out, as
// Brask counts files only. The input is bounded: its length, its nesting (of every value,
// read or passed over), each string and number, and the folder's path; names are bounded by
// what a file system here holds, and are each once in their folder. Anything else than the
// format gives its reason and no tree.
class CNcduImport {
public:
    struct CLimits {
        std::uint64_t m_nMaxBytes = std::uint64_t{16} << 30;  // of the JSON text
        // Folders within folders, and the levels of a value passed over on top of its folders.
        std::size_t m_nMaxDepth = 100'000;
        std::size_t m_nMaxPath = 65'536;                 // bytes of the folder's path
        std::size_t m_nMaxToken = std::size_t{1} << 20;  // of the text of a string or number
    };
    struct CExport {
        std::unique_ptr<CKeptTree> m_pTree;  // its root named by the folder's path
        std::string m_strProgram;            // progname and progver of the metadata, if given
        std::string m_strHost;               // where it was made, if it says
        std::int64_t m_nTimestamp = 0;
        std::uint64_t m_nItems = 0;  // files and folders below the folder
        // The folder's device and inode where it was made, when the export gives both.
        std::optional<CFolderIdentity> m_folderIdentity;

        const CKeptFolder& GetFolder() const { return *m_pTree->GetRoot(); }
        // The folder's children and their figures, as a scan of it would give them.
        CScanResult ListFolder() const;
    };

    // Whether in begins as an export does (the top array and version 1) or as gzip does, so
    // that it is read as one rather than as a result file; in is left at its start.
    static bool LooksLikeExport(std::istream& in);
    // The export in, compressed with gzip or not, or nothing with failure saying what is
    // wrong and where. The limit on length is of the JSON text, so that a small compressed
    // file cannot unfold without end.
    static std::optional<CExport> Read(std::istream& in, const CLimits& limits,
                                       CImportFailure& failure);

private:
    static std::optional<CExport> ReadJson(std::istream& in, const CLimits& limits,
                                           CImportFailure& failure);
};
