// SPDX-License-Identifier: MIT
#include "trash/trashemptier.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "trash/trashdirectorysizes.h"

namespace {

// Deletes trashed items for good, either those of a given list or everything in the trash, and
// tallies what went and what stayed. Both ways pass each item through EmptyItem, which removes the
// item first and its information file only once the item is wholly gone. Emptying everything then
// also clears information files whose item no longer exists. Each run ends by cutting
// directorysizes down to the names still in the files folder. One tally is handed through all the
// steps, and a stop request to the shared remover ends the work between items.
constexpr std::string_view kInfoSuffix = ".trashinfo";

// The names in the open folder nFolder (O_PATH will do), "." and ".." left out.
std::vector<std::string> NamesIn(int nFolder) {
    std::vector<std::string> names;
    // An O_PATH descriptor cannot be read, so the folder is opened again through it for listing.
    const int nList = ::openat(nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* pDir = nList >= 0 ? ::fdopendir(nList) : nullptr;
    if (pDir == nullptr) {
        if (nList >= 0) {
            ::close(nList);
        }
        // A folder that cannot be listed looks the same to callers as an empty one.
        return names;
    }
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string_view name = pEntry->d_name;
        if (name != "." && name != "..") {
            // Names are copied out before anything is removed, so no folder is changed while it is
            // being read.
            names.emplace_back(name);
        }
    }
    ::closedir(pDir);
    return names;
}

// Gone only when the system says so: an item that merely cannot be looked at keeps its
// information file.
bool IsGone(int nFolder, const std::string& strName) {
    struct stat st;
    // The entry itself is looked at, so a link whose target is missing still counts as present.
    return ::fstatat(nFolder, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

}  // namespace

CTrashEmptied CTrashEmptier::EmptyOurs(const CTrashFolder& trash,
                                       const std::vector<CTrashedItem>& items) {
    CTrashEmptied emptied;
    for (const CTrashedItem& item : items) {
        // The list may span several trashes; an item of another one is passed over without
        // touching the tally.
        if (item.m_strTrash == trash.Path()) {
            EmptyItem(trash, item.m_strName, item.m_identity, emptied);
        }
    }
    // Runs after a stop too, so the lines of the items already removed are dropped.
    KeepLinesOfWhatIsLeft(trash, emptied);
    return emptied;
}

CTrashEmptied CTrashEmptier::EmptyAll(const CTrashFolder& trash) {
    CTrashEmptied emptied;
    for (const std::string& strName : NamesIn(trash.Files())) {
        struct stat st;
        // The identity is taken just before the removal and passed along with the name. An entry
        // that cannot be looked at is skipped and not counted.
        if (::fstatat(trash.Files(), strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            EmptyItem(
                trash, strName,
                {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                emptied);
        }
    }
    // A stopped emptying leaves orphans alone.
    if (!m_remover.IsStopRequested()) {
        RemoveOrphans(trash, emptied);
    }
    KeepLinesOfWhatIsLeft(trash, emptied);
    return emptied;
}

void CTrashEmptier::EmptyItem(const CTrashFolder& trash, const std::string& strName,
                              const CFolderIdentity& identity, CTrashEmptied& emptied) {
    if (m_remover.IsStopRequested()) {
        // Items not reached before the stop are counted neither as removed nor as left.
        return;
    }
    // The item goes before its information file: the other way round, a removal cut short would
    // leave an item without its original path.
    const CRemoval removal = m_remover.Remove({trash.Files(), strName, identity});
    emptied.m_nDiskBytes += removal.m_nDiskBytes;
    for (const CRemovalFailure& failure : removal.m_failures) {
        // Each noted failure adds one to the count, so only the remainder is added below: with 150
        // failures of which 100 were kept, 100 are noted here and 50 added.
        NoteFailure(strName, failure, emptied);
    }
    // Failures past the remover's kept ones still count.
    emptied.m_nFailures += removal.m_nFailures - removal.m_failures.size();
    if (!removal.IsWhole()) {
        // What is left keeps its information file, as the return comes before the unlink.
        ++emptied.m_nLeftItems;
        emptied.m_nLeftDiskBytes += removal.m_nLeftDiskBytes;
        return;
    }
    const std::string strInfo = strName + std::string(kInfoSuffix);
    // An information file that is already missing is no failure. With any other error the item
    // still counts as removed, because its contents are gone.
    if (::unlinkat(trash.Info(), strInfo.c_str(), 0) != 0 && errno != ENOENT) {
        NoteFailure(strName, {"../info/" + strInfo, errno, ERemovalStop::kError}, emptied);
    }
    ++emptied.m_nItems;
}

void CTrashEmptier::NoteFailure(const std::string& strName, const CRemovalFailure& failure,
                                CTrashEmptied& emptied) const {
    // The cap bounds the kept details across the whole emptying, while the count below goes on
    // past it.
    if (emptied.m_failures.size() < CRemoval::kKeptFailures) {
        CRemovalFailure named = failure;
        // Paths become relative to the files folder: "a.jpg" failing inside "photos" is kept as
        // "photos/a.jpg", and a failure of the item itself as "photos".
        named.m_strPath = failure.m_strPath.empty() ? strName : strName + '/' + failure.m_strPath;
        emptied.m_failures.push_back(std::move(named));
    }
    ++emptied.m_nFailures;
}

void CTrashEmptier::RemoveOrphans(const CTrashFolder& trash, CTrashEmptied& emptied) {
    for (const std::string& strInfo : NamesIn(trash.Info())) {
        // The size test also rejects a file called just ".trashinfo", which would leave an empty
        // item name.
        if (strInfo.size() <= kInfoSuffix.size() || !strInfo.ends_with(kInfoSuffix)) {
            continue;  // not the trash's: left to whoever put it there
        }
        // "a b.trashinfo" has 13 characters, and without the 10 of the suffix it names the item "a
        // b".
        const std::string strName = strInfo.substr(0, strInfo.size() - kInfoSuffix.size());
        if (!IsGone(trash.Files(), strName)) {
            continue;
        }
        if (::unlinkat(trash.Info(), strInfo.c_str(), 0) == 0) {
            // A file that vanished in the meantime is neither an orphan removed nor a failure.
            ++emptied.m_nOrphans;
        } else if (errno != ENOENT) {
            NoteFailure(strName, {"../info/" + strInfo, errno, ERemovalStop::kError}, emptied);
        }
    }
}

// One rewrite of directorysizes for the whole emptying, after the items: a line left for a
// moment without its folder is a stale cache entry, which readers already tell by its time.
void CTrashEmptier::KeepLinesOfWhatIsLeft(const CTrashFolder& trash, CTrashEmptied& emptied) {
    // The folder is listed afresh rather than worked out from the tally, so items left behind or
    // newly arrived keep their lines.
    const std::vector<std::string> left = NamesIn(trash.Files());
    const int nError = CTrashDirectorySizes::KeepOnly(
        trash.Trash(), std::unordered_set<std::string>(left.begin(), left.end()));
    if (nError != 0) {
        // The empty path makes NoteFailure keep the name as it stands, which leads from the files
        // folder up to directorysizes.
        NoteFailure("../directorysizes", {"", nError, ERemovalStop::kError}, emptied);
    }
}
