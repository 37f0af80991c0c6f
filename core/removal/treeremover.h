// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/entrystat.h"

class CRemovalSystem;

// An item to remove, as the caller resolved it through descriptors: never a path.
struct CRemovalItem {
    int m_nParent = -1;          // its folder, open (O_PATH will do)
    std::string m_strName;       // its name there
    CFolderIdentity m_identity;  // its device and inode as the caller found them
};

// Why something stayed.
enum class ERemovalStop : std::uint8_t {
    kError,        // the system refused (m_nError says why)
    kMountInside,  // another mount: it is never entered, and stays as it is
    kStopped,      // the removal was asked to stop
};

// One place where the removal stayed short.
struct CRemovalFailure {
    std::string m_strPath;  // below the item, "a/b"; "" for the item itself
    int m_nError = 0;       // the errno value, 0 for kStopped
    ERemovalStop m_eStop = ERemovalStop::kError;
};

// What a removal did, and what it left.
struct CRemoval {
    static constexpr std::size_t kKeptFailures = 8;

    std::uint64_t m_nFiles = 0;      // entries removed that were not folders
    std::uint64_t m_nFolders = 0;    // the item included, when it is one
    std::uint64_t m_nDiskBytes = 0;  // freed: what the last name of each inode removed held
    // Entries that were seen and stayed, with their disk bytes; what lies inside a folder
    // that could not be read, or was never reached after a stop, is not seen.
    std::uint64_t m_nLeftEntries = 0;
    std::uint64_t m_nLeftDiskBytes = 0;
    std::vector<CRemovalFailure> m_failures;  // the first kKeptFailures, in walk order
    std::uint64_t m_nFailures = 0;            // all of them
    bool m_bItemRemoved = false;

    // Nothing stayed: the item is gone with everything in it.
    bool IsWhole() const { return m_bItemRemoved && m_nFailures == 0; }
};

// Removes one item for good: a file or a link by its name, a folder with everything below
// it, depth first on descriptors, so that any depth can be removed. It never follows a
// link, never enters another mount than the item's (a mount inside stays, and so do the
// folders above it), and never leaves the item: the item is the object the caller resolved
// or nothing is removed. A failure in one folder is recorded and the walk goes on with the
// rest, as rm -r does: the user asked for all of it to go. Progress may be read and a stop
// asked from any thread while Remove runs on another.
class CTreeRemover {
public:
    // Folders held open at most, and one more for a moment as a folder is entered: higher
    // ones are closed on the way down and opened again from their child on the way up, by
    // "..", with their identity checked.
    static constexpr std::size_t kOpenFolders = 64;

    explicit CTreeRemover(CRemovalSystem& system, std::size_t nOpenFolders = kOpenFolders);

    CRemoval Remove(const CRemovalItem& item);

    // A stop holds for the rest of this remover's life.
    void RequestStop() { m_bStop.store(true, std::memory_order_relaxed); }
    bool IsStopRequested() const { return m_bStop.load(std::memory_order_relaxed); }
    // Entries removed so far, and the disk bytes that freed.
    std::uint64_t GetRemovedEntries() const { return m_nRemoved.load(std::memory_order_relaxed); }
    std::uint64_t GetRemovedDiskBytes() const {
        return m_nRemovedBytes.load(std::memory_order_relaxed);
    }

private:
    class CWalk;

    CRemovalSystem& m_system;
    std::size_t m_nOpenFolders;
    std::atomic<bool> m_bStop{false};
    std::atomic<std::uint64_t> m_nRemoved{0};
    std::atomic<std::uint64_t> m_nRemovedBytes{0};
};
