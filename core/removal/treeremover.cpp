// SPDX-License-Identifier: MIT
#include "removal/treeremover.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "removal/removalsystem.h"

namespace {

// getdents64's record, as the kernel lays it out.
struct CDirent64 {
    std::uint64_t m_nInode;
    std::int64_t m_nOffset;
    unsigned short m_nLength;
    unsigned char m_nType;
    char m_szName[1];
};

constexpr std::size_t kListingBuffer = 64 * 1024;

}  // namespace

// One removal of a folder: the folders on the way down from the item, each with its listing
// read whole before anything in it is removed (a listing read while it shrinks may pass
// entries by).
class CTreeRemover::CWalk {
public:
    CWalk(CTreeRemover& remover, CRemoval& result)
        : m_remover(remover), m_system(remover.m_system), m_result(result) {}
    ~CWalk() {
        for (CLevel& level : m_levels) {
            Close(level);
        }
    }
    CWalk(const CWalk&) = delete;
    CWalk& operator=(const CWalk&) = delete;

    // Removes the folder item, open as nFolder (this takes it) with its status stat.
    void Run(const CRemovalItem& item, int nFolder, const CRemovalStat& stat) {
        m_nParent = item.m_nParent;
        m_nDevice = stat.m_identity.m_nDevice;
        m_nMount = stat.m_nMount;
        Push(nFolder, item.m_strName, stat);
        while (!m_levels.empty()) {
            if (m_remover.IsStopRequested()) {
                Abandon(ERemovalStop::kStopped, 0, PathOf(""));
            } else if (m_levels.back().m_nNext < m_levels.back().m_names.size()) {
                TakeNext();
            } else {
                Pop();
            }
        }
    }

private:
    struct CLevel {
        int m_nFolder = -1;  // -1 while closed to spare descriptors
        std::string m_strName;
        CRemovalStat m_stat;
        std::string m_names;  // its entries, each ended by '\0'
        std::size_t m_nNext = 0;
        bool m_bLeftInside = false;  // something in it stays, so it stays too
    };

    bool OnItemMount(const CRemovalStat& stat) const {
        return stat.m_identity.m_nDevice == m_nDevice &&
               (m_nMount == 0 || stat.m_nMount == 0 || stat.m_nMount == m_nMount);
    }

    void Push(int nFolder, const std::string& strName, const CRemovalStat& stat) {
        if (m_levels.size() - m_nFirstOpen >= m_remover.m_nOpenFolders) {
            Close(m_levels[m_nFirstOpen++]);
        }
        m_levels.push_back({nFolder, strName, stat, {}, 0, false});
        ReadNames(m_levels.back());
    }

    void ReadNames(CLevel& level) {
        m_buffer.resize(kListingBuffer);
        for (;;) {
            const long nRead =
                m_system.ReadEntries(level.m_nFolder, m_buffer.data(), m_buffer.size());
            if (nRead <= 0) {
                if (nRead < 0) {
                    Fail(PathOf(""), static_cast<int>(-nRead), ERemovalStop::kError);
                    level.m_bLeftInside = true;
                }
                return;
            }
            for (long nAt = 0; nAt < nRead;) {
                const auto* pEntry = reinterpret_cast<const CDirent64*>(m_buffer.data() + nAt);
                const std::string_view name(pEntry->m_szName);
                if (name != "." && name != "..") {
                    level.m_names.append(name).push_back('\0');
                }
                nAt += pEntry->m_nLength;
            }
        }
    }

    void TakeNext() {
        CLevel& level = m_levels.back();
        const std::string strName(level.m_names.c_str() + level.m_nNext);
        level.m_nNext += strName.size() + 1;
        CRemovalStat stat;
        if (const int nError = m_system.StatEntry(level.m_nFolder, strName.c_str(), stat)) {
            if (nError != ENOENT) {
                Stay(level, strName, nError, ERemovalStop::kError, 0);
            }
            return;
        }
        if (stat.m_eKind == EEntryKind::kFolder) {
            Enter(level, strName, stat);
            return;
        }
        const int nError = m_system.Unlink(level.m_nFolder, strName.c_str(), false);
        if (nError == 0) {
            Removed(stat, false);
        } else if (nError != ENOENT) {
            Stay(level, strName, nError, ERemovalStop::kError, stat.m_nAllocated);
        }
    }

    void Enter(CLevel& level, const std::string& strName, const CRemovalStat& stat) {
        if (!OnItemMount(stat)) {
            Stay(level, strName, 0, ERemovalStop::kMountInside, 0);
            return;
        }
        const int nFolder = m_system.OpenFolder(level.m_nFolder, strName.c_str());
        if (nFolder < 0) {
            Stay(level, strName, -nFolder, ERemovalStop::kError, stat.m_nAllocated);
            return;
        }
        // The name may have been given to another folder since it was looked at.
        CRemovalStat opened;
        const int nError = m_system.StatEntry(nFolder, "", opened);
        if (nError != 0 || opened.m_identity != stat.m_identity || !OnItemMount(opened)) {
            m_system.CloseFolder(nFolder);
            Stay(level, strName, nError != 0 ? nError : ESTALE, ERemovalStop::kError,
                 stat.m_nAllocated);
            return;
        }
        Push(nFolder, strName, opened);
    }

    // The folder on top is done with: it goes from its parent unless something in it stays.
    void Pop() {
        const std::size_t nTop = m_levels.size() - 1;
        if (nTop > 0 && nTop == m_nFirstOpen && !Reopen(nTop - 1)) {
            return;
        }
        CLevel& level = m_levels[nTop];
        const int nParent = nTop == 0 ? m_nParent : m_levels[nTop - 1].m_nFolder;
        Close(level);
        int nError = 0;
        if (!level.m_bLeftInside &&
            (nError = m_system.Unlink(nParent, level.m_strName.c_str(), true)) == 0) {
            Removed(level.m_stat, true);
        } else {
            if (!level.m_bLeftInside) {
                Fail(PathOf(""), nError, ERemovalStop::kError);
            }
            ++m_result.m_nLeftEntries;
            m_result.m_nLeftDiskBytes += level.m_stat.m_nAllocated;
        }
        const bool bStays = level.m_bLeftInside || nError != 0;
        m_levels.pop_back();
        if (!m_levels.empty()) {
            m_levels.back().m_bLeftInside = m_levels.back().m_bLeftInside || bStays;
        } else {
            m_result.m_bItemRemoved = !bStays;
        }
    }

    // Opens the closed folder nLevel again from its open child, as the same folder.
    bool Reopen(std::size_t nLevel) {
        CLevel& level = m_levels[nLevel];
        const int nFolder = m_system.OpenFolder(m_levels[nLevel + 1].m_nFolder, "..");
        CRemovalStat stat;
        const int nError = nFolder < 0 ? -nFolder : m_system.StatEntry(nFolder, "", stat);
        if (nError != 0 || stat.m_identity != level.m_stat.m_identity) {
            if (nFolder >= 0) {
                m_system.CloseFolder(nFolder);
            }
            // Moved away while its sub-folder was removed: nothing above is known any more.
            Abandon(ERemovalStop::kError, nError != 0 ? nError : ESTALE, PathOf(".."));
            return false;
        }
        level.m_nFolder = nFolder;
        m_nFirstOpen = nLevel;
        return true;
    }

    // Leaves everything not yet removed where it is.
    void Abandon(ERemovalStop eStop, int nError, const std::string& strPath) {
        Fail(strPath, nError, eStop);
        for (CLevel& level : m_levels) {
            const std::size_t nRest =
                std::count(level.m_names.begin() + static_cast<std::ptrdiff_t>(level.m_nNext),
                           level.m_names.end(), '\0');
            m_result.m_nLeftEntries += nRest + 1;
            m_result.m_nLeftDiskBytes += level.m_stat.m_nAllocated;
            Close(level);
        }
        m_levels.clear();
        m_result.m_bItemRemoved = false;
    }

    void Stay(CLevel& level, const std::string& strName, int nError, ERemovalStop eStop,
              std::uint64_t nAllocated) {
        Fail(PathOf(strName), nError, eStop);
        level.m_bLeftInside = true;
        ++m_result.m_nLeftEntries;
        m_result.m_nLeftDiskBytes += nAllocated;
    }

    void Removed(const CRemovalStat& stat, bool bFolder) {
        ++(bFolder ? m_result.m_nFolders : m_result.m_nFiles);
        // Another name keeps the inode's space until the last of them goes.
        const std::uint64_t nFreed = bFolder || stat.m_nLinks <= 1 ? stat.m_nAllocated : 0;
        m_result.m_nDiskBytes += nFreed;
        m_remover.m_nRemoved.fetch_add(1, std::memory_order_relaxed);
        m_remover.m_nRemovedBytes.fetch_add(nFreed, std::memory_order_relaxed);
    }

    void Fail(const std::string& strPath, int nError, ERemovalStop eStop) {
        if (m_result.m_failures.size() < CRemoval::kKeptFailures) {
            m_result.m_failures.push_back({strPath, nError, eStop});
        }
        ++m_result.m_nFailures;
    }

    // The path below the item of the entry strName of the folder on top ("" for that folder).
    std::string PathOf(std::string_view strName) const {
        std::string strPath;
        for (std::size_t i = 1; i < m_levels.size(); ++i) {
            strPath.append(strPath.empty() ? "" : "/").append(m_levels[i].m_strName);
        }
        if (!strName.empty()) {
            strPath.append(strPath.empty() ? "" : "/").append(strName);
        }
        return strPath;
    }

    void Close(CLevel& level) {
        if (level.m_nFolder >= 0) {
            m_system.CloseFolder(level.m_nFolder);
            level.m_nFolder = -1;
        }
    }

    CTreeRemover& m_remover;
    CRemovalSystem& m_system;
    CRemoval& m_result;
    int m_nParent = -1;
    std::uint64_t m_nDevice = 0;
    std::uint64_t m_nMount = 0;
    std::vector<CLevel> m_levels;
    std::size_t m_nFirstOpen = 0;  // the levels from here up are open
    std::vector<char> m_buffer;
};

CTreeRemover::CTreeRemover(CRemovalSystem& system, std::size_t nOpenFolders)
    : m_system(system), m_nOpenFolders(std::max<std::size_t>(nOpenFolders, 1)) {}

CRemoval CTreeRemover::Remove(const CRemovalItem& item) {
    CRemoval result;
    CRemovalStat stat, parent;
    // Nothing was removed; the item stays, unless it could not even be looked at.
    const auto fail = [&](int nError, ERemovalStop eStop, bool bStays = true) {
        result.m_failures.push_back({"", nError, eStop});
        result.m_nFailures = 1;
        result.m_nLeftEntries = bStays ? 1 : 0;
        result.m_nLeftDiskBytes = bStays ? stat.m_nAllocated : 0;
        return result;
    };
    if (const int nError = m_system.StatEntry(item.m_nParent, item.m_strName.c_str(), stat)) {
        return fail(nError, ERemovalStop::kError, false);
    }
    // Whatever is at the name now, it is not what the user was asked about.
    if (stat.m_identity != item.m_identity) {
        return fail(ESTALE, ERemovalStop::kError);
    }
    if (IsStopRequested()) {
        return fail(0, ERemovalStop::kStopped);
    }
    if (stat.m_eKind != EEntryKind::kFolder) {
        if (const int nError = m_system.Unlink(item.m_nParent, item.m_strName.c_str(), false)) {
            return fail(nError, ERemovalStop::kError);
        }
        result.m_nFiles = 1;
        result.m_nDiskBytes = stat.m_nLinks <= 1 ? stat.m_nAllocated : 0;
        result.m_bItemRemoved = true;
        m_nRemoved.fetch_add(1, std::memory_order_relaxed);
        m_nRemovedBytes.fetch_add(result.m_nDiskBytes, std::memory_order_relaxed);
        return result;
    }
    if (const int nError = m_system.StatEntry(item.m_nParent, "", parent)) {
        return fail(nError, ERemovalStop::kError);
    }
    // A mount point as the item: what it holds is another file system's.
    if (parent.m_identity.m_nDevice != stat.m_identity.m_nDevice ||
        (parent.m_nMount != 0 && stat.m_nMount != 0 && parent.m_nMount != stat.m_nMount)) {
        return fail(0, ERemovalStop::kMountInside);
    }
    const int nFolder = m_system.OpenFolder(item.m_nParent, item.m_strName.c_str());
    if (nFolder < 0) {
        return fail(-nFolder, ERemovalStop::kError);
    }
    CRemovalStat opened;
    const int nError = m_system.StatEntry(nFolder, "", opened);
    if (nError != 0 || opened.m_identity != item.m_identity) {
        m_system.CloseFolder(nFolder);
        return fail(nError != 0 ? nError : ESTALE, ERemovalStop::kError);
    }
    CWalk(*this, result).Run(item, nFolder, opened);
    return result;
}
