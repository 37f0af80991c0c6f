// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/filedescriptor.h"
#include "model/entrystat.h"

// What a row says an item is, to be held against what the disk has.
enum class EItemKind : std::uint8_t {
    kFolder,
    kNotFolder,  // a row that says only "not a folder" (a result file's, a scan's without records)
    kFile,       // a regular file
    kLink,       // a symbolic link
    kOther,      // neither folder nor regular file: a device, a pipe, a socket, or a link as an
                 // export's "notreg" calls one
};

// One component of an item's path below the root, with what the rows say of it.
struct CItemStep {
    std::string m_strName;
    EItemKind m_eKind = EItemKind::kFolder;
    std::optional<CFolderIdentity> m_identity;  // device and inode, where the rows know them
};

// Why an item was not acted on.
enum class EItemRefusal : std::uint8_t {
    kNone,
    kRootUnreachable,  // the root cannot be opened (m_nError says why)
    kRootReplaced,     // another folder than the one verified is at the root's path
    kOutsideRoot,      // the path does not lie below the root, or has "", "." or ".." in it
    kNotFolderOnWay,   // a component on the way is no real folder (a link, a file...)
    kMissing,          // a component cannot be opened (m_nError: ENOENT for a gone one)
    kKindDiffers,      // the item is not of the row's kind
    kObjectDiffers,    // the item or a folder on the way is another object (device, inode)
};

// An item resolved below its root, or why it could not be.
struct CResolvedItem {
    EItemRefusal m_eRefusal = EItemRefusal::kNone;
    int m_nError = 0;     // the errno value, for kRootUnreachable and kMissing
    std::string m_strAt;  // the path where the resolution stopped (the root, a folder, the item)
    EItemKind m_eFound = EItemKind::kFile;  // for kKindDiffers: what is there
    CFileDescriptor m_parent;               // O_PATH of the item's folder
    CFileDescriptor m_item;                 // O_PATH of the item itself, a link as itself
    std::string m_strName;                  // the item's name in m_parent
    struct stat m_status {};                // of m_item

    bool IsResolved() const { return m_eRefusal == EItemRefusal::kNone; }
};

// Finds an item below a root that was verified (an export's folder checked by its device
// and inode, a kept tree's root), so that a command acts on the object its row shows and on
// nothing else. Above the root links are followed: that is where the user chose to look.
// Below it no link is ever followed: each component is opened by itself, relative to the
// folder before it, with O_PATH | O_NOFOLLOW, every folder on the way must be a real folder,
// and every device and inode the rows know must still match. This works for paths of any
// length, as the scan does.
class CItemResolver {
public:
    // The root at strRoot (absolute) that must be identity when it is given.
    CItemResolver(std::string strRoot, std::optional<CFolderIdentity> identity);

    const std::string& Root() const { return m_strRoot; }
    // The components of strPath below the root, or nothing when it does not lie below it or
    // names the root itself: "/r" and "/r/a/b" give {"a", "b"}; "/r/../x", "/r//a" and "/rx"
    // give nothing.
    std::optional<std::vector<std::string>> ComponentsOf(std::string_view strPath) const;
    // Resolves the path strPath, whose components below the root are steps (the last one the
    // item); strPath only names the places in a refusal.
    CResolvedItem Resolve(const std::string& strPath, const std::vector<CItemStep>& steps) const;

    // 0 when strPath, as another program would open it, names the object item holds (lstat
    // gives its device and inode); else ENAMETOOLONG for a path too long to hand over (beyond
    // PATH_MAX), ESTALE when it names another object, or lstat's errno value.
    static int CheckPath(const std::string& strPath, const CResolvedItem& item);
    // The folder at strPath (absolute, of any length), links followed, as O_PATH; nothing with
    // nError set on failure.
    static CFileDescriptor OpenPath(const std::string& strPath, int& nError);
    // What the disk's status says an item is, in the terms of the rows.
    static EItemKind KindOf(const struct stat& status);
    // Whether found matches what a row of kind eRow says.
    static bool Matches(EItemKind eRow, const struct stat& found);

private:
    std::string m_strRoot;
    std::optional<CFolderIdentity> m_identity;
};
