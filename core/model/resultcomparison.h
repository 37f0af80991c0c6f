// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/bytechange.h"
#include "model/usageentrylist.h"

// What changed in a folder since a result file of it was saved: the file's children matched
// by name to those of a fresh scan. All in apparent bytes, the figures the file holds.
class CResultComparison {
public:
    enum class EKind { kKept, kNew, kGone };
    // One child's change. A new child counts as grown by its bytes and a gone one as shrunk
    // by its stored bytes, so that sorting by m_change puts both among the others by how
    // much they changed the folder.
    struct CChange {
        EKind m_eKind = EKind::kKept;
        CByteChange m_change;
        ByteCount m_nStoredBytes = 0;  // 0 for a new child
    };

    // Compares from now on with stored, the children of strFolder as a result file holds
    // them; nothing is matched until Match.
    void Start(const std::string& strFolder, const CUsageEntryList& stored);
    // Compares no more: Find answers nothing and the gone children are forgotten.
    void End();
    bool IsActive() const { return m_bActive; }
    // The folder compared; empty when not active.
    const std::string& GetFolder() const { return m_strFolder; }
    // The result file compared with and when it was last written, for telling the user;
    // End forgets them.
    void SetFile(std::string strPath, std::time_t tSaved) {
        m_strFile = std::move(strPath);
        m_tFileSaved = tSaved;
    }
    const std::string& GetFile() const { return m_strFile; }
    std::time_t GetFileSaved() const { return m_tFileSaved; }

    // Matches the children of a fresh scan of the folder with the stored ones, replacing the
    // last match.
    void Match(const CUsageEntryList& fresh);
    // The change of the child strPath (a fresh one or a gone one), or nullptr when it is
    // neither or nothing is compared.
    const CChange* Find(std::string_view strPath) const;
    // The stored children that no fresh one matched, in the file's order, with 0 bytes and
    // shares.
    const CUsageEntryList& GetGone() const { return m_gone; }

private:
    // A child's name within its folder: what matches a stored child to a fresh one.
    static std::string_view NameOf(std::string_view strPath);

    bool m_bActive = false;
    std::string m_strFolder;
    std::string m_strFile;
    std::time_t m_tFileSaved = 0;
    std::vector<CUsageEntry> m_stored;  // in the file's order
    // Each name's first stored child, and the changes of the last match by name.
    std::unordered_map<std::string, std::size_t> m_storedByName;
    std::unordered_map<std::string, CChange> m_changes;
    CUsageEntryList m_gone;
};
