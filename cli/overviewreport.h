// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "overview/filekindtotals.h"
#include "overview/largestfiles.h"

// What the whole tree below a folder holds, for --report --top and --types: its largest
// files and the kinds of files that fill it, as text for a terminal or as JSON.
class COverviewReport {
public:
    struct COverview {
        std::string m_strFolder;
        ByteCount m_nTotal = 0;  // of the folder, by the measure chosen
        const std::vector<CLargeFile>* m_pLargest = nullptr;  // with --top
        const CFileKindTotals* m_pKinds = nullptr;            // with --types
    };

    // The folder and its total, then each part asked for: a line a file (bytes, share,
    // path below the folder), then a line a kind and a line an extension (bytes, files).
    static void WriteText(const COverview& overview, std::ostream& out);
    // {"folder": ..., "files": [{"path": ..., "bytes": ...}, ...]} largest first with --top,
    // and "kinds": [{"kind", "bytes", "files"}] and "extensions": [{"extension", "bytes",
    // "files"}] with --types.
    static void WriteJson(const COverview& overview, std::ostream& out);
    // The name of a kind in the report: "pictures", "video" ...
    static const char* KindName(EFileKind eKind);
};
