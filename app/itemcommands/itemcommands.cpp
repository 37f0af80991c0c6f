// SPDX-License-Identifier: MIT
#include "itemcommands/itemcommands.h"

#include <QMenu>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/path.h"
#include "document/braskdoc.h"
#include "fw/dialogservice.h"
#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "fw/shellexecute.h"
#include "fw/winapp.h"
#include "itemcommands/propertiesdialog.h"
#include "model/kepttree.h"
#include "res/menus.h"
#include "res/stringtable.h"
#include "text/formatbytecount.h"
#include "texts/entrytext.h"
#include "texts/itemrefusaltext.h"
#include "texts/trashtext.h"
#include "trash/trashcan.h"

namespace {

// An identity with inode 0 is one the rows never knew.
std::optional<CFolderIdentity> Known(const CFolderIdentity& identity) {
    return identity.m_nInode != 0 ? std::optional(identity) : std::nullopt;
}

const CKeptFolder* ChildNamed(const CKeptFolder& folder, std::string_view name) {
    for (const CKeptFolder* pChild : folder.Children()) {
        if (pChild->GetName() == name) {
            return pChild;
        }
    }
    return nullptr;
}

EItemKind KindOf(EEntryKind eKind) {
    switch (eKind) {
        case EEntryKind::kFolder:
            return EItemKind::kFolder;
        case EEntryKind::kFile:
            return EItemKind::kFile;
        case EEntryKind::kLink:
            return EItemKind::kLink;
        case EEntryKind::kOther:
            break;
    }
    return EItemKind::kOther;
}

// The last step, the item itself, as the records of its folder (pFolder, when kept) tell it;
// eRow stays the row's own word when they do not.
CItemStep ItemStep(const std::string& strName, const CKeptFolder* pFolder, EItemKind& eRow) {
    CItemStep step{strName, eRow, std::nullopt};
    if (pFolder == nullptr) {
        return step;
    }
    CKeptTree::ForEachEntry(*pFolder, [&](const CKeptEntry& entry) {
        if (entry.m_name != strName || entry.m_bUnstatable) {
            return;
        }
        step.m_eKind = KindOf(entry.m_eKind);
        if (entry.m_nLinks > 1) {
            step.m_identity = Known(entry.m_identity);
        }
    });
    if (step.m_eKind == EItemKind::kFolder) {
        const CKeptFolder* pChild = ChildNamed(*pFolder, strName);
        step.m_identity = pChild != nullptr ? Known(pChild->m_identity) : std::nullopt;
    }
    eRow = step.m_eKind;
    return step;
}

}  // namespace

CItemCommands::CItemCommands(const CBraskDoc& document, QWidget& owner)
    : m_document(document), m_owner(owner) {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->SetPropertiesProvider(this);
    }
}

CItemCommands::~CItemCommands() {
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->GetPropertiesProvider() == this) {
        pApp->SetPropertiesProvider(nullptr);
    }
}

// Nothing can be done with a gone child: its whole menu is greyed.
unsigned CItemCommands::TrackMenu(const CUsageEntry& entry, const QPoint& ptScreen) {
    const bool bFolder = entry.m_bFolder != 0;
    const bool bGone = IsGone(entry);
    SetEntry(entry);

    QMenu menu(&m_owner);
    for (const CMenuItemDef& item : LoadMenuResource(IDR_POPUP_ITEM)[0].m_items) {
        QAction* pAction = menu.addAction(QString::fromUtf8(item.m_pszText));
        pAction->setData(item.m_nID);
        pAction->setStatusTip(CResString::Prompt(item.m_nID));
        const bool bEnabled = item.m_nID == ID_ITEM_TRASH
                                  ? CanTrash(m_strEntryPath)
                                  : item.m_nID == ID_ITEM_OPEN ||
                                        item.m_nID == ID_ITEM_PROPERTIES ||
                                        item.m_nID == ID_ITEM_EXPLORE || !bFolder;
        pAction->setEnabled(bEnabled && !bGone && m_document.AreItemsOnDisk());
    }
    const QAction* pChosen = CDialogService::Get().TrackPopupMenu(menu, ptScreen);
    return pChosen != nullptr && pChosen->isEnabled() ? pChosen->data().toUInt() : 0;
}

void CItemCommands::SetEntry(const CUsageEntry& entry) {
    m_entry = entry;
    m_strEntryPath = m_document.GetResult().PathOf(entry);
}

void CItemCommands::ShellOpen(const std::string& strPath) {
    RunShellVerb("Open", strPath, nullptr);
}

void CItemCommands::ShellEdit(const std::string& strPath) {
    RunShellVerb("Edit", strPath, nullptr);
}

void CItemCommands::ShellExplore(const std::string& strPath) {
    RunShellVerb("explore", strPath, nullptr);
}

void CItemCommands::ShellPrint(const std::string& strPath) {
    RunShellVerb("print", strPath, nullptr);
}

// The dialog reads the item through the resolved descriptor, so a path of any length will do.
void CItemCommands::ShellProperties(const std::string& strPath) {
    if (!m_document.AreItemsOnDisk()) {
        return;
    }
    EItemKind eRow = EItemKind::kNotFolder;
    const CResolvedItem item = ResolveItem(strPath, eRow);
    if (!item.IsResolved()) {
        ShowRefusal(item, strPath, eRow);
        return;
    }
    const CShellResult result = CShellExecute::Properties(item.m_item.Get(), strPath, &m_owner);
    if (!result.m_bStarted) {
        AfxMessageBox(ShellErrorText(result.m_nError));
    }
}

// A folder's figures are the engine's, by the rules of the scan, as its row's are.
void CItemCommands::ShowProperties(const std::string& strPath, const struct stat& status,
                                   QWidget* pOwner, int nItem) {
    CPropertiesDialog dialog(strPath, status, pOwner, [&](const CContentsWalk::CDone& done) {
        return m_document.ContentsBelow(strPath, nItem, done);
    });
    CDialogService::Get().RunModal(dialog);
}

// A failure to start the verb is shown in the message box; nothing else is waited for.
// A helper program that could not be started is named, lest the user think the item gone.
void CItemCommands::RunShellVerb(const char* pszVerb, const std::string& strPath, QWidget* pOwner) {
    if (!m_document.AreItemsOnDisk()) {
        return;  // an export from elsewhere: its paths name other files here, if any
    }
    if (!ResolveForHelper(strPath)) {
        return;
    }
    const CShellResult result = CShellExecute::Execute(strPath, pszVerb, pOwner);
    if (!result.m_bStarted) {
        const QString strProgramError = CShellExecute::ProgramErrorText(result);
        AfxMessageBox(strProgramError.isEmpty() ? ShellErrorText(result.m_nError)
                                                : strProgramError);
    }
}

// The root is the tree's: a kept root at or above the folder shown, or an export's folder,
// both with the identity they were read with. Without a tree that holds the item (a scan
// under way) it is the folder shown, taken as its path gives it; an export's rows never
// leave its tree.
CResolvedItem CItemCommands::ResolveItem(const std::string& strPath, EItemKind& eRow) const {
    eRow =
        m_entry.m_bFolder && strPath == m_strEntryPath ? EItemKind::kFolder : EItemKind::kNotFolder;
    const CKeptTree* pTree = m_document.GetRowsTree();
    const CKeptFolder* pRoot = pTree != nullptr ? pTree->GetRoot() : nullptr;
    CItemResolver resolver =
        pRoot != nullptr ? CItemResolver(std::string(pRoot->GetName()), Known(pRoot->m_identity))
                         : CItemResolver(m_document.GetFolder(), std::nullopt);
    auto components = resolver.ComponentsOf(strPath);
    if (!components && pRoot != nullptr && m_document.GetShownExport() == nullptr) {
        pRoot = nullptr;
        resolver = CItemResolver(m_document.GetFolder(), std::nullopt);
        components = resolver.ComponentsOf(strPath);
    }
    if (!components) {
        CResolvedItem refused;
        refused.m_eRefusal = EItemRefusal::kOutsideRoot;
        refused.m_strAt = resolver.Root();
        return refused;
    }
    std::vector<CItemStep> steps;
    const CKeptFolder* pFolder = pRoot;
    for (std::size_t i = 0; i + 1 < components->size(); ++i) {
        const std::string& strName = (*components)[i];
        pFolder = pFolder != nullptr ? ChildNamed(*pFolder, strName) : nullptr;
        steps.push_back({strName, EItemKind::kFolder,
                         pFolder != nullptr ? Known(pFolder->m_identity) : std::nullopt});
    }
    steps.push_back(ItemStep(components->back(), pFolder, eRow));
    return resolver.Resolve(strPath, steps);
}

// The path goes to another program, which opens it later by itself: it must name the object
// resolved now, and fit the system's limit.
bool CItemCommands::ResolveForHelper(const std::string& strPath) const {
    EItemKind eRow = EItemKind::kNotFolder;
    CResolvedItem item = ResolveItem(strPath, eRow);
    if (!item.IsResolved()) {
        ShowRefusal(item, strPath, eRow);
        return false;
    }
    const int nError = CItemResolver::CheckPath(strPath, item);
    if (nError == ENAMETOOLONG) {
        AfxMessageBox(PathTooLongText(strPath));
    } else if (nError == ESTALE) {
        item.m_eRefusal = EItemRefusal::kObjectDiffers;
        item.m_strAt = strPath;
        ShowRefusal(item, strPath, eRow);
    } else if (nError != 0) {
        AfxMessageBox(ShellErrorText(nError));
    }
    return nError == 0;
}

void CItemCommands::ShowRefusal(const CResolvedItem& item, const std::string& strPath,
                                EItemKind eRow) const {
    if (item.m_eRefusal == EItemRefusal::kMissing && item.m_strAt == strPath) {
        AfxMessageBox(ShellErrorText(item.m_nError));
    } else {
        AfxMessageBox(ItemRefusalText(item, strPath, eRow));
    }
}

QString CItemCommands::ShellErrorText(int nError) {
    const QByteArray systemText = CShellExecute::ErrorText(nError).toUtf8();
    const char* pszFormat = LoadResString(IDS_SHELL_ERROR);
    const int nLength =
        std::snprintf(nullptr, 0, pszFormat, static_cast<unsigned>(nError), systemText.constData());
    std::string strMessage(static_cast<std::size_t>(std::max(nLength, 0)) + 1, '\0');
    std::snprintf(strMessage.data(), strMessage.size(), pszFormat, static_cast<unsigned>(nError),
                  systemText.constData());
    strMessage.pop_back();
    return QString::fromUtf8(strMessage);
}

bool CItemCommands::CanTrash(const std::string& strPath) const {
    if (!m_document.AreItemsOnDisk()) {
        return false;
    }
    const std::string& strFolder = m_document.GetFolder();
    const bool bAbove = IsBelowOrSame(strFolder, strPath);
    return !strPath.empty() && !strFolder.empty() && !bAbove;
}

bool CItemCommands::IsGone(const CUsageEntry& entry) const {
    const CResultComparison::CChange* pChange = m_document.GetComparison().Find(entry.m_strName);
    return pChange != nullptr && pChange->m_eKind == CResultComparison::EKind::kGone;
}

// Nothing is ever deleted: a failure leaves the item where it was and says why. The item is
// resolved before the question, so that it never names another object than the one on
// disk, and again after it, which may have stood open for long; the move is a rename from
// the resolved folder's descriptor, which no link swapped in on the way can redirect.
bool CItemCommands::Trash() {
    const CUsageEntry entry = m_entry;
    if (entry.m_strName.empty() || IsGone(entry) || !m_document.AreItemsOnDisk()) {
        return false;
    }
    const std::string strPath = m_strEntryPath;
    if (!CanTrash(strPath)) {
        AfxMessageBox(IDS_TRASH_SHOWN_FOLDER);
        return false;
    }
    EItemKind eRow = EItemKind::kNotFolder;
    // A gone item is asked about all the same: the move then says that it is gone.
    if (const CResolvedItem item = ResolveItem(strPath, eRow);
        !item.IsResolved() && item.m_eRefusal != EItemRefusal::kMissing) {
        AfxMessageBox(ItemRefusalText(item, strPath, eRow));
        return false;
    }
    if (!ConfirmTrash(entry)) {
        return false;
    }
    const CResolvedItem item = ResolveItem(strPath, eRow);
    if (!item.IsResolved()) {
        CTrashResult gone;
        gone.m_nError = item.m_nError;
        AfxMessageBox(item.m_eRefusal == EItemRefusal::kMissing
                          ? TrashFailureText(gone, strPath)
                          : ItemRefusalText(item, strPath, eRow));
        return false;
    }
    // The trash keeps a folder's size; a figure that lacks part of the folder is not given.
    const CTrashItem source{item.m_parent.Get(), item.m_strName, strPath,
                            CFolderIdentity{static_cast<std::uint64_t>(item.m_status.st_dev),
                                            static_cast<std::uint64_t>(item.m_status.st_ino)}};
    const CTrashResult result = CTrashCan::MoveToTrash(
        source, entry.m_bFolder != 0 && !IsIncomplete(entry, m_document.IsScanStopped())
                    ? std::optional(SaturatedUInt64(entry.m_nBytes))
                    : std::nullopt);
    if (result.m_nError == ESTALE) {
        CResolvedItem replaced;
        replaced.m_eRefusal = EItemRefusal::kObjectDiffers;
        replaced.m_strAt = strPath;
        AfxMessageBox(ItemRefusalText(replaced, strPath, eRow));
        return false;
    }
    if (result.m_nError != 0) {
        AfxMessageBox(TrashFailureText(result, strPath));
        return false;
    }
    return true;
}

bool CItemCommands::ConfirmTrash(const CUsageEntry& entry) const {
    const QString strText =
        CResString::Load(entry.m_bFolder != 0 ? IDS_TRASH_ASK_FOLDER : IDS_TRASH_ASK_FILE)
            .arg(ShownPath(m_strEntryPath),
                 QString::fromLatin1(
                     FormatByteCount(entry.GetBytes(m_document.GetMeasure())).c_str()));
    return CDialogService::Get().ShowMessage(&m_owner, strText, QMessageBox::Question,
                                             QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
