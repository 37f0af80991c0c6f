// SPDX-License-Identifier: MIT
#include "itemcommands.h"

#include <QMenu>
#include <algorithm>
#include <cstdio>

#include "braskdoc.h"
#include "dialogservice.h"
#include "elidemiddle.h"
#include "entrytext.h"
#include "formatbytecount.h"
#include "menus.h"
#include "resstring.h"
#include "shellexecute.h"
#include "stringtable.h"
#include "trashcan.h"
#include "trashtext.h"

CItemCommands::CItemCommands(const CBraskDoc& document, QWidget& owner)
    : m_document(document), m_owner(owner) {}

// Nothing can be done with a gone child: its whole menu is greyed.
unsigned CItemCommands::TrackMenu(const CUsageEntry& entry, const QPoint& ptScreen) {
    const bool bFolder = entry.m_bFolder != 0;
    const bool bGone = IsGone(entry);
    m_entry = entry;

    QMenu menu(&m_owner);
    for (const CMenuItemDef& item : LoadMenuResource(IDR_POPUP_ITEM)[0].m_items) {
        QAction* pAction = menu.addAction(QString::fromUtf8(item.m_pszText));
        pAction->setData(item.m_nID);
        pAction->setStatusTip(CResString::Prompt(item.m_nID));
        const bool bEnabled = item.m_nID == ID_ITEM_TRASH
                                  ? CanTrash(entry.m_strName)
                                  : item.m_nID == ID_ITEM_OPEN ||
                                        item.m_nID == ID_ITEM_PROPERTIES ||
                                        item.m_nID == ID_ITEM_EXPLORE || !bFolder;
        pAction->setEnabled(bEnabled && !bGone && m_document.AreItemsOnDisk());
    }
    const QAction* pChosen = CDialogService::Get().TrackPopupMenu(menu, ptScreen);
    return pChosen != nullptr && pChosen->isEnabled() ? pChosen->data().toUInt() : 0;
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

// A kept folder's figures are at hand: the dialog need not walk it on the window's thread.
void CItemCommands::ShellProperties(const std::string& strPath) {
    if (!m_document.AreItemsOnDisk()) {
        return;
    }
    const auto kept = m_document.KeptContents(strPath);
    if (!kept) {
        RunShellVerb("properties", strPath, &m_owner);
        return;
    }
    const CFolderContents contents{.m_nBytes = kept->m_nBytes,
                                   .m_nFiles = kept->m_nFiles,
                                   .m_nFolders = kept->m_nFolders,
                                   .m_nUnreadable = kept->m_nUnreadable};
    const CShellResult result = CShellExecute::Properties(strPath, &m_owner, contents);
    if (!result.m_bStarted) {
        AfxMessageBox(ShellErrorText(result.m_nError));
    }
}

// A failure to start the verb is shown in the message box; nothing else is waited for.
// A helper program that could not be started is named, lest the user think the item gone.
void CItemCommands::RunShellVerb(const char* pszVerb, const std::string& strPath, QWidget* pOwner) {
    if (!m_document.AreItemsOnDisk()) {
        return;  // an export from elsewhere: its paths name other files here, if any
    }
    const CShellResult result = CShellExecute::Execute(strPath, pszVerb, pOwner);
    if (!result.m_bStarted) {
        const QString strProgramError = CShellExecute::ProgramErrorText(result);
        AfxMessageBox(strProgramError.isEmpty() ? ShellErrorText(result.m_nError)
                                                : strProgramError);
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
    const std::string& strFolder = m_document.m_strFolder;
    const bool bAbove = strPath == "/" ||
                        (strFolder.starts_with(strPath) &&
                         (strFolder.size() == strPath.size() || strFolder[strPath.size()] == '/'));
    return !strPath.empty() && !strFolder.empty() && !bAbove;
}

bool CItemCommands::IsGone(const CUsageEntry& entry) const {
    const CResultComparison::CChange* pChange = m_document.m_comparison.Find(entry.m_strName);
    return pChange != nullptr && pChange->m_eKind == CResultComparison::EKind::kGone;
}

// Nothing is ever deleted: a failure leaves the item where it was and says why.
bool CItemCommands::Trash() {
    const CUsageEntry entry = m_entry;
    if (entry.m_strName.empty() || IsGone(entry) || !m_document.AreItemsOnDisk()) {
        return false;
    }
    if (!CanTrash(entry.m_strName)) {
        AfxMessageBox(IDS_TRASH_SHOWN_FOLDER);
        return false;
    }
    if (!ConfirmTrash(entry)) {
        return false;
    }
    // The trash keeps a folder's size; a figure that lacks part of the folder is not given.
    const CTrashResult result = CTrashCan::MoveToTrash(
        entry.m_strName, entry.m_bFolder != 0 && !IsIncomplete(entry, m_document.m_bScanStopped)
                             ? std::optional(SaturatedUInt64(entry.m_nBytes))
                             : std::nullopt);
    if (result.m_nError != 0) {
        AfxMessageBox(TrashFailureText(result, entry.m_strName));
        return false;
    }
    return true;
}

bool CItemCommands::ConfirmTrash(const CUsageEntry& entry) const {
    const QString strText =
        CResString::Load(entry.m_bFolder != 0 ? IDS_TRASH_ASK_FOLDER : IDS_TRASH_ASK_FILE)
            .arg(ShownPath(entry.m_strName),
                 QString::fromLatin1(
                     FormatByteCount(entry.GetBytes(m_document.m_eMeasure)).c_str()));
    return CDialogService::Get().ShowMessage(&m_owner, strText, QMessageBox::Question,
                                             QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
