// SPDX-License-Identifier: MIT
#include "scanresult.h"

#include "formatbytecount.h"

void CScanResult::ComputeFigures() {
    m_nTotalBytes = 0;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = m_entries.GetNext(pos);
        m_nTotalBytes += entry.m_nBytes;
        m_nUnreadableFolders += entry.m_nUnreadable;
    }
    const double dTotal = static_cast<double>(m_nTotalBytes);
    m_dMaxPermille = 0.0;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != 0;) {
        CUsageEntry& entry = m_entries.GetNext(pos);
        const double dShare =
            m_nTotalBytes == 0 ? 0.0 : static_cast<double>(entry.m_nBytes) / dTotal * 1000.0;
        if (m_dMaxPermille < dShare) {
            m_dMaxPermille = dShare;
        }
        entry.m_dPermille = dShare;
    }
    m_nEntryCount = m_entries.GetCount();
}

std::string CScanResult::MakeTitle() const {
    return m_strFolder + " - " + FormatByteCount(m_nTotalBytes) + " Bytes";
}
