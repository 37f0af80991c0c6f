// SPDX-License-Identifier: MIT
#include "files/resultfile.h"

#include <new>

#include "files/archivewriter.h"

// The field order is the file format: it must stay stable.
std::string CResultFile::Store(const CScanResult& result) {
    CArchiveWriter writer;
    writer.WriteInt32(result.m_entries.GetCount());
    writer.WriteString(result.m_strFolder);
    writer.WriteUInt64(SaturatedUInt64(result.m_nTotalBytes));
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        StoreEntry(writer, result.m_entries.GetNext(pos));
    }
    return writer.TakeBytes();
}

void CResultFile::StoreEntry(CArchiveWriter& writer, const CUsageEntry& entry) {
    writer.WriteString(entry.m_strName);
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
        CUsageEntry entry;
        for (std::int32_t i = 0; i < nCount && LoadEntry(reader, entry); ++i) {
            result.m_entries.AddTail(entry);
        }
    } catch (const std::bad_alloc&) {
        return EFailure::kTooLarge;
    }
    return reader.GetFailure();
}

bool CResultFile::LoadEntry(CArchiveReader& reader, CUsageEntry& entry) {
    std::uint64_t nBytes = 0;
    if (!reader.ReadString(entry.m_strName) || !reader.ReadUInt64(nBytes) ||
        !reader.ReadDouble(entry.m_dPermille) || !reader.ReadInt32(entry.m_bFolder)) {
        return false;
    }
    entry.m_nBytes = nBytes;
    return true;
}
