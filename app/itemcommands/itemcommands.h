// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "fw/propertiesprovider.h"
#include "items/itemresolver.h"
#include "model/usageentry.h"

class CBraskDoc;
class QPoint;
class QString;
class QWidget;

// What the item menu does to one entry below the shown folder, for every view that lists
// entries (the list and the largest files): the desktop's verbs, the properties and the
// trash. The entry acted on is the one the menu was last shown for. Before any of them acts,
// the item is resolved from the root that the rows were read from, without following a link
// below it (see CItemResolver), and checked against what the rows know of it: its kind, and
// the device and inode of it and of the folders on the way where they are known. An item
// that is not what its row shows is refused with the reason, and nothing is done to it.
// A helper program is handed the item's own path, and only when that path names the
// resolved object: another program cannot use this one's descriptors, and a
// /proc/self/fd path would name the helper's own descriptors, not these.
// While it lives it shows the application's properties (the "properties" verb) too.
class CItemCommands : public CPropertiesProvider {
public:
    // The commands act on document's entries; their messages and dialogs belong to pOwner.
    CItemCommands(const CBraskDoc& document, QWidget& owner);
    ~CItemCommands() override;
    CItemCommands(const CItemCommands&) = delete;
    CItemCommands& operator=(const CItemCommands&) = delete;

    // The item menu for entry at ptScreen: the command chosen, or 0. The commands then act
    // on entry.
    unsigned TrackMenu(const CUsageEntry& entry, const QPoint& ptScreen);
    // The entry that the commands act on from now on.
    void SetEntry(const CUsageEntry& entry);
    const CUsageEntry& GetEntry() const { return m_entry; }
    const std::string& GetEntryPath() const { return m_strEntryPath; }

    // The desktop's verbs on a path; a failure is shown with the system's text.
    void ShellOpen(const std::string& strPath);
    void ShellEdit(const std::string& strPath);
    void ShellExplore(const std::string& strPath);
    void ShellPrint(const std::string& strPath);
    void ShellProperties(const std::string& strPath);
    // "エラーです", the error number as eight hexadecimal digits and the system's text for it,
    // on three lines.
    static QString ShellErrorText(int nError);
    // The properties dialog (CPropertiesDialog), run through CDialogService; a folder's
    // figures are the document's (see CBraskDoc::ContentsBelow): a kept folder's from the
    // kept tree, any other's walked off the window's thread.
    void ShowProperties(const std::string& strPath, const struct stat& status, QWidget* pOwner,
                        int nItem) override;

    // Whether strPath may go to the trash: an item on this disk below the folder shown, not
    // the folder itself nor one above it. None of the commands act on an export's entries
    // unless they are on this disk (see CBraskDoc::AreItemsOnDisk).
    bool CanTrash(const std::string& strPath) const;
    // Whether entry is a child that the result file had and that is gone now: nothing can
    // be done with it.
    bool IsGone(const CUsageEntry& entry) const;
    // After a confirmation, the entry to the trash; true when it went there.
    bool Trash();

private:
    bool ConfirmTrash(const CUsageEntry& entry) const;
    void RunShellVerb(const char* pszVerb, const std::string& strPath, QWidget* pOwner);
    // strPath resolved from the rows' root; eRow is set to what the rows say it is.
    CResolvedItem ResolveItem(const std::string& strPath, EItemKind& eRow) const;
    // Whether strPath may go to a helper: it resolves, and names the object resolved. Says
    // why not when it may not.
    bool ResolveForHelper(const std::string& strPath) const;
    // Says why item was refused: a gone item with the system's text, as a verb's failure.
    void ShowRefusal(const CResolvedItem& item, const std::string& strPath, EItemKind eRow) const;

    const CBraskDoc& m_document;
    QWidget& m_owner;
    CUsageEntry m_entry;
    // Taken with the entry: the folder shown may change while it stands (its row opened).
    std::string m_strEntryPath;
};
