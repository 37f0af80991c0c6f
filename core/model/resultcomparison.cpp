// SPDX-License-Identifier: MIT
#include "model/resultcomparison.h"

#include "base/path.h"

// Holds the stored children in file order with an index from name to slot, and turns a fresh
// listing into a map of changes by name and a list of the children that are gone. Start calls End
// first, so SetFile has to come after it or the file is forgotten. Find reads only the map left by
// the last Match, so between Start and Match it gives nullptr for every path.
void CResultComparison::Start(const std::string& strFolder, const CUsageEntryList& stored) {
    End();
    m_bActive = true;
    m_strFolder = strFolder;
    for (POSITION pos = stored.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = stored.GetNext(pos);
        // The size before the push is the slot this entry will take. A repeated name is not
        // inserted and is not pushed either, which keeps index and vector in step.
        if (m_storedByName.try_emplace(std::string(NameOf(entry.m_strName)), m_stored.size())
                .second) {
            m_stored.push_back(entry);
        }
    }
}

void CResultComparison::End() {
    m_bActive = false;
    m_strFolder.clear();
    m_strFile.clear();
    m_tFileSaved = 0;
    m_stored.clear();
    m_storedByName.clear();
    m_changes.clear();
    m_gone.RemoveAll();
}

void CResultComparison::Match(const CUsageEntryList& fresh) {
    m_changes.clear();
    m_gone.RemoveAll();
    if (!m_bActive) {
        return;
    }
    for (POSITION pos = fresh.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = fresh.GetNext(pos);
        const std::string strName(NameOf(entry.m_strName));
        const auto found = m_storedByName.find(strName);
        CChange change;
        if (found == m_storedByName.end()) {
            change = {EKind::kNew, CByteChange::Between(0, entry.m_nBytes), 0};
        } else {
            const ByteCount nStored = m_stored[found->second].m_nBytes;
            change = {EKind::kKept, CByteChange::Between(nStored, entry.m_nBytes), nStored};
        }
        m_changes.try_emplace(strName, change);
    }
    for (const CUsageEntry& stored : m_stored) {
        const CChange change{EKind::kGone, CByteChange::Between(stored.m_nBytes, 0),
                             stored.m_nBytes};
        // The insert is also the test, as the loop above has put every fresh name in the map.
        // Stored a, b against fresh b, c ends with b kept, c new and a gone, and only a goes to
        // m_gone.
        if (!m_changes.try_emplace(std::string(NameOf(stored.m_strName)), change).second) {
            continue;  // a fresh child has its name
        }
        CUsageEntry gone;
        gone.m_strName = stored.m_strName;
        gone.m_bWholePath = stored.m_bWholePath;
        gone.m_bFolder = stored.m_bFolder;
        m_gone.AddTail(std::move(gone));
    }
}

const CResultComparison::CChange* CResultComparison::Find(std::string_view strPath) const {
    const auto found = m_changes.find(std::string(NameOf(strPath)));
    return found == m_changes.end() ? nullptr : &found->second;
}

std::string_view CResultComparison::NameOf(std::string_view strPath) {
    return LastComponent(strPath);
}
