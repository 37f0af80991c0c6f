// SPDX-License-Identifier: MIT
#include "model/scanresult.h"

#include "base/path.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"

namespace {

// Sets each entry's share of nTotal by one measure and returns the largest.
double ComputeShares(CUsageEntryList& entries, ByteCount nTotal, ByteCount CUsageEntry::*pBytes,
                     double CUsageEntry::*pPermille) {
    // The member pointers choose the measure, so one loop serves apparent and disk bytes; an empty
    // list gives back 0.0.
    double dMax = 0.0;
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        CUsageEntry& entry = entries.GetNext(pos);
        const double dShare = SharePermille(entry.*pBytes, nTotal);
        if (dMax < dShare) {
            dMax = dShare;
        }
        entry.*pPermille = dShare;
    }
    return dMax;
}

}  // namespace

// A share needs the finished total, so the sums are made in a first pass and the shares written in
// one more pass for each measure. Entries of 300 and 100 bytes make a total of 400, shares of 750
// and 250 permille and a largest share of 750.
void CScanResult::ComputeFigures() {
    m_nTotalBytes = 0;
    m_nTotalDiskBytes = 0;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = m_entries.GetNext(pos);
        m_nTotalBytes += entry.m_nBytes;
        m_nTotalDiskBytes += entry.m_nDiskBytes;
        m_nUnreadableFolders += entry.m_nUnreadable;
    }
    m_dMaxPermille =
        ComputeShares(m_entries, m_nTotalBytes, &CUsageEntry::m_nBytes, &CUsageEntry::m_dPermille);
    m_dMaxDiskPermille = ComputeShares(m_entries, m_nTotalDiskBytes, &CUsageEntry::m_nDiskBytes,
                                       &CUsageEntry::m_dDiskPermille);
    m_nEntryCount = m_entries.GetCount();
}

std::string CScanResult::PathOf(const CUsageEntry& entry) const {
    // A whole path is given back as it is, since it need not lie directly in m_strFolder and
    // joining would name another place.
    return entry.m_bWholePath ? entry.m_strName : JoinPath(m_strFolder, entry.m_strName);
}

std::string CScanResult::MakeTitle(EMeasure eMeasure) const {
    return m_strFolder + " - " + FormatByteCount(GetTotalBytes(eMeasure)) + " Bytes";
}
