// SPDX-License-Identifier: MIT
#include "files/resultfile.h"

#include <new>

#include "base/path.h"
#include "files/archivewriter.h"

// The field order is the file format: it must stay stable.
std::string CResultFile::Store(const CScanResult& result) {
    CArchiveWriter writer;
    writer.WriteInt32(result.m_entries.GetCount());
    writer.WriteString(result.m_strFolder);
    writer.WriteUInt64(SaturatedUInt64(result.m_nTotalBytes));
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = result.m_entries.GetNext(pos);
        StoreEntry(writer, result.PathOf(entry), entry);
    }
    return writer.TakeBytes();
}

void CResultFile::StoreEntry(CArchiveWriter& writer, const std::string& strPath,
                             const CUsageEntry& entry) {
    writer.WriteString(strPath);
    writer.WriteUInt64(SaturatedUInt64(entry.m_nBytes));
    writer.WriteDouble(entry.m_dPermille);
    writer.WriteInt32(entry.m_bFolder);
}

// The stored count is never used to reserve anything: a made-up count of billions just
// runs into the end of the data after as many entries as the data holds.
CResultFile::EFailure CResultFile::Load(std::string_view bytes, CScanResult& result) {
    result.m_entries.RemoveAll();
    CArchiveReader reader(bytes);
    try {
        std::int32_t nCount = 0;
        std::uint64_t nTotal = 0;
        if (!reader.ReadInt32(nCount) || !reader.ReadString(result.m_strFolder) ||
            !reader.ReadUInt64(nTotal)) {
            return reader.GetFailure();
        }
        result.m_nTotalBytes = nTotal;
        const std::string strPrefix = FolderPrefix(result.m_strFolder);
        CUsageEntry entry;
        for (std::int32_t i = 0; i < nCount && LoadEntry(reader, strPrefix, entry); ++i) {
            result.m_entries.AddTail(entry);
        }
    } catch (const std::bad_alloc&) {
        return EFailure::kTooLarge;
    }
    return reader.GetFailure();
}

bool CResultFile::LoadEntry(CArchiveReader& reader, const std::string& strPrefix,
                            CUsageEntry& entry) {
    std::string strPath;
    std::uint64_t nBytes = 0;
    if (!reader.ReadString(strPath) || !reader.ReadUInt64(nBytes) ||
        !reader.ReadDouble(entry.m_dPermille) || !reader.ReadInt32(entry.m_bFolder)) {
        return false;
    }
    entry.m_nBytes = nBytes;
    SetName(entry, strPrefix, std::move(strPath));
    return true;
}

// Only a name that joins back to the very record is cut out of it: anything else (another
// folder's path, a relative one, "FOLDER/" or "FOLDER/a/b") is kept whole, so that it is
// shown and saved again as it was stored.
void CResultFile::SetName(CUsageEntry& entry, const std::string& strPrefix, std::string&& strPath) {
    const std::string_view name = std::string_view(strPath).substr(
        strPath.starts_with(strPrefix) ? strPrefix.size() : strPath.size());
    entry.m_bWholePath = name.empty() || name.find('/') != std::string_view::npos;
    entry.m_strName = entry.m_bWholePath ? std::move(strPath) : std::string(name);
}
