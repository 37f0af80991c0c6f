// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "files/archivereader.h"
#include "model/scanresult.h"

class CArchiveWriter;

// The result file: one scan result as the document saves and opens it, with no header,
// version or checksum (layout in resultfile.md). The caller does the file I/O.
class CResultFile {
public:
    using EFailure = CArchiveReader::EFailure;

    // The file's bytes for the entries, folder and total of result, in list order.
    [[nodiscard]] static std::string Store(const CScanResult& result);
    // Empties result's entries, then reads the folder, the total and the entries into it
    // as they are stored, unchecked; bytes after the last entry are ignored. On failure
    // result keeps what was read before it: the entries read whole, and the folder and
    // total if they were read (a field cut short is left as it was). The entry count and
    // largest share are never touched.
    [[nodiscard]] static EFailure Load(std::string_view bytes, CScanResult& result);

private:
    static void StoreEntry(CArchiveWriter& writer, const std::string& strPath,
                           const CUsageEntry& entry);
    static bool LoadEntry(CArchiveReader& reader, const std::string& strPrefix, CUsageEntry& entry);
    static void SetName(CUsageEntry& entry, const std::string& strPrefix, std::string&& strPath);
};
