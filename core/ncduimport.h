// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "scanresult.h"

// Reads an export in the JSON format of the common terminal viewers (major version 1, any
// minor one; what ncdu -o, gdu -o and brask --export write) into the figures of its folder's
// children, as a scan of that folder would give them: apparent sizes of every name, space on
// disk with each inode of several names once (for the first child that holds it), folders
// marked read_error counted as unreadable, excluded items as nothing. Folders' own apparent
// sizes are left out, as Brask counts files only; their own blocks count on disk, the shown
// folder's excepted, as in a scan. The input is bounded: its length, its nesting and each
// name's length; anything else than the format gives a message and no figures.
class CNcduImport {
public:
    struct CLimits {
        std::uint64_t m_nMaxBytes = std::uint64_t{16} << 30;  // of the JSON text
        std::size_t m_nMaxDepth = 100'000;                    // folders within folders
        std::size_t m_nMaxName = 65'536;                      // bytes of one name
    };
    struct CExport {
        CScanResult m_result;      // m_strFolder, the children and their figures
        std::string m_strProgram;  // progname and progver of the metadata, if given
        std::int64_t m_nTimestamp = 0;
        std::uint64_t m_nItems = 0;    // files and folders below the folder
        bool m_bFolderUnread = false;  // the folder itself was marked read_error
    };

    // The export in, compressed with gzip or not, or nothing with strError saying what is
    // wrong and where. The limit on length is of the JSON text, so that a small compressed
    // file cannot unfold without end.
    static std::optional<CExport> Read(std::istream& in, const CLimits& limits,
                                       std::string& strError);

private:
    static std::optional<CExport> ReadJson(std::istream& in, const CLimits& limits,
                                           std::string& strError);
};
