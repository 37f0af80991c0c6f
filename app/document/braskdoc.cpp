// SPDX-License-Identifier: MIT
#include "document/braskdoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include <QElapsedTimer>

#include "base/path.h"
#include "dialogs/scanrulesdialog.h"
#include "document/diskfollower.h"
#include "files/ncduexport.h"
#include "files/resultfile.h"
#include "fw/dialogservice.h"
#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "fw/startresources.h"
#include "fw/view.h"
#include "model/kepttree.h"
#include "res/menus.h"
#include "settings/brasksettings.h"
#include "settings/scanrulessettings.h"
#include "texts/importtext.h"

namespace {

// Title of the folder picker.
const char* const s_pszPickerTitle = "フォルダを選んでください";

// The message that tells the user why a result file could not be loaded; 0 when it was.
UINT LoadFailurePrompt(CResultFile::EFailure eFailure) {
    switch (eFailure) {
        case CResultFile::EFailure::kEndOfData:
            return AFX_IDP_FAILED_INVALID_FORMAT;
        case CResultFile::EFailure::kTooLarge:
            return AFX_IDP_FAILED_TO_OPEN_DOC;
        case CResultFile::EFailure::kNone:
            break;
    }
    return 0;
}

}  // namespace

// The window keeps what it scanned and follows the disk's changes, so that going into a
// folder, Up and reopening give the figures of a full walk without walking again.
CBraskDoc::CBraskDoc(CBraskSettings& settings) : m_settings(settings) {
    {
        const CShownTrees::CChange change(m_trees);  // before any reader: the engine is set up
        // The toolkit must not find every descriptor taken by a scan: it would hang or abort.
        change.Usage().SetDescriptorReserve(CStartResources::kToolkitReserve);
        // Unless the user set a budget, a share of the watches the user's other programs leave.
        change.Usage().KeepScannedTree(m_settings.GetWatchBudget());
    }
    ApplyScanRules();
    OnCommand(ID_FILE_EXPORT, [this] { OnFileExport(); });
    OnCommand(ID_VIEW_SCAN_RULES, [this] { OnViewScanRules(); });
    OnUpdateCommand(ID_FILE_EXPORT,
                    [this](CCmdUI* pCmdUI) { pCmdUI->Enable(KeptFolder(m_strFolder) != nullptr); });
}

// The tree as the last update left it; a file that cannot be written is said with why, and
// whatever was there before stays.
void CBraskDoc::OnFileExport() {
    const CKeptFolder* pFolder = KeptFolder(m_strFolder);
    if (pFolder == nullptr) {
        return;
    }
    QWidget* pOwner = GetFirstView() != nullptr ? GetFirstView()->GetWnd() : nullptr;
    const auto chosen = CDialogService::Get().ChooseSaveFile(
        pOwner, CResString::Load(IDS_EXPORT_TITLE), {CResString::Load(IDS_EXPORT_FILTER)},
        JoinPath(SaveFolder(), GetDefaultSaveName() + ".json"));
    if (!chosen) {
        return;
    }
    const std::string strError =
        CNcduExport::WriteFile(*pFolder, m_strFolder, CNcduExport::CMade::Now(), *chosen);
    if (!strError.empty()) {
        AfxMessageBox(CResString::Load(IDS_EXPORT_FAILED)
                          .arg(ShownPath(*chosen), QString::fromLocal8Bit(strError.c_str())));
    }
}

void CBraskDoc::OnViewScanRules() {
    const CScanRulesSettings before = m_settings.GetScanRules();
    CScanRulesDialog dialog(before, GetFirstView() != nullptr ? GetFirstView()->GetWnd() : nullptr);
    if (CDialogService::Get().RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    const CScanRulesSettings chosen = dialog.GetSettings();
    if (chosen == before) {
        return;
    }
    m_settings.SetScanRules(chosen);
    ApplyScanRules();
    if (!m_strFolder.empty()) {
        UpdateAllViews(nullptr, kHintRescan);
    }
}

void CBraskDoc::ApplyScanRules() {
    const CScanRulesSettings settings = m_settings.GetScanRules();
    std::string strError;
    const CScanRules rules = settings.MakeRules(strError);
    if (!strError.empty()) {
        AfxMessageBox(
            CResString::Load(IDS_RULES_FILE_UNREADABLE)
                .arg(settings.m_strPatternFile, QString::fromLocal8Bit(strError.c_str())));
    }
    const CShownTrees::CChange change(m_trees);  // other rules drop what was kept
    change.Usage().SetScanRules(rules);
}

// The scan fills a result of its own: while it runs, the window goes on drawing the rows of
// the entries shown so far, which stay as they are until it ends.
void CBraskDoc::ScanFolder() {
    const CShownTrees::CChange change(m_trees);
    CScanResult fresh;
    fresh.m_strFolder = m_strFolder;
    if (change.Export()) {
        ListExportFolder(*change.Export(), fresh);
        TakeScan(std::move(fresh), 0);
        return;
    }
    m_eScanState = EScanState::kScanning;
    QElapsedTimer took;
    took.start();
    change.Usage().Scan(fresh, m_pScanWaiter);
    TakeScan(std::move(fresh), took.elapsed());
}

// An export is what it was when it was made: nothing is walked again.
void CBraskDoc::RescanFolder() {
    if (m_trees.GetExport()) {
        ScanFolder();
        return;
    }
    const CShownTrees::CChange change(m_trees);
    CScanResult fresh;
    fresh.m_strFolder = m_strFolder;
    m_eScanState = EScanState::kScanning;
    QElapsedTimer took;
    took.start();
    change.Usage().Rescan(fresh, m_pScanWaiter);
    TakeScan(std::move(fresh), took.elapsed());
}

const CKeptFolder* CBraskDoc::KeptFolder(const std::string& strFolder) const {
    const CShownExport* pExport = m_trees.GetExport();
    const CKeptTree* pTree = pExport        ? pExport->m_export.m_pTree.get()
                             : IsScanning() ? nullptr
                                            : m_trees.GetUsage().GetKeptTree();
    return pTree != nullptr ? pTree->Find(strFolder) : nullptr;
}

void CBraskDoc::ListExportFolder(CShownExport& shown, CScanResult& result) {
    const CKeptTree& tree = *shown.m_export.m_pTree;
    if (const CKeptFolder* pFolder = tree.Find(m_strFolder)) {
        shown.m_rows.List(tree, *pFolder, result);
    } else {
        result.m_nScanError = ENOENT;
        result.ComputeFigures();
    }
}

// The result is taken whole, so that no figure of the last scan can stay beside the new ones.
void CBraskDoc::TakeScan(CScanResult&& fresh, qint64 nTookMs) {
    m_eScanState = EScanState::kIdle;
    const bool bExport = m_trees.GetExport() != nullptr;
    m_unfollowed =
        bExport ? CFolderUsage::CUnfollowed() : m_trees.GetUsage().KeptUnfollowed(m_strFolder);
    // A folder gone from its path, or that cannot be read, is looked for again, as what no
    // change reaches is: nothing may be left to tell when it comes back or opens up.
    const bool bRecheck = !bExport && (m_unfollowed.m_nAll > 0 || fresh.m_nScanError != 0);
    m_nRecheckMs = bRecheck ? CDiskFollower::RecheckIntervalMs(nTookMs) : 0;
    m_bScanStopped = !bExport && GetScanProgress().IsAbortRequested();
    m_result = std::move(fresh);  // voids the positions of the old rows
    if (m_comparison.GetFolder() != m_strFolder) {
        m_comparison.End();
    }
    m_comparison.Match(m_result.m_entries);
    SetTitle(m_result.MakeTitle(m_eMeasure));
}

void CBraskDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.Write(CResultFile::Store(m_result));
        m_fileFolder = KeyOf(m_strFolder);
        return;
    }
    m_comparison.End();
    // What a load that fails part-way read stays shown, as the framework expects.
    const CResultFile::EFailure eFailure = CResultFile::Load(ar.GetLoadBytes(), m_result);
    m_strFolder = m_result.m_strFolder;
    if (const UINT nPrompt = LoadFailurePrompt(eFailure)) {
        ar.ReportFailure(nPrompt);
        return;
    }
    m_fileFolder = KeyOf(m_strFolder);
    m_comparison.Start(m_strFolder, m_result.m_entries);
}

namespace {

// What the reading's thread made of a file: an export read whole, or a result file's bytes.
struct COpenedFile {
    bool m_bExport = false;
    std::optional<CNcduImport::CExport> m_export;
    CImportFailure m_failure;  // why it is no whole export
    std::optional<std::string> m_bytes;
};

}  // namespace

// The file is read and, when it is an export, parsed on a thread of its own: a large export
// takes long, and the window goes on showing what it showed until the whole of it is read.
// An empty file holds no folder: it is read without Serialize.
bool CBraskDoc::OnOpenDocument(const std::string& strPathName) {
    auto pOpened = std::make_shared<COpenedFile>();
    const EReadOutcome eOutcome = ReadInBackground(
        strPathName, [pOpened](std::istream& in, std::optional<std::uint64_t> nSize) {
            pOpened->m_bExport = CNcduImport::LooksLikeExport(in);
            if (pOpened->m_bExport) {
                pOpened->m_export =
                    CNcduImport::Read(in, CNcduImport::CLimits(), pOpened->m_failure);
            } else {
                pOpened->m_bytes = ReadDocumentBytes(in, nSize);
            }
        });
    if (eOutcome == EReadOutcome::kStopped) {
        return false;
    }
    if (eOutcome == EReadOutcome::kFailed || (!pOpened->m_bExport && !pOpened->m_bytes)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);  // the document is left as it was
        return false;
    }
    if (pOpened->m_bExport) {
        return OpenExport(std::move(pOpened->m_export), pOpened->m_failure, strPathName);
    }
    const CShownTrees::CChange change(m_trees);  // the export shown goes with the load
    const std::optional<CFolderKey> fileFolder = std::exchange(m_fileFolder, std::nullopt);
    if (!LoadDocument(*pOpened->m_bytes)) {
        m_fileFolder = fileFolder;
        return false;
    }
    CloseExport();
    m_bFileIsExport = false;
    m_history.Clear();
    struct stat st;
    if (m_comparison.IsActive() && ::stat(strPathName.c_str(), &st) == 0) {
        m_comparison.SetFile(NormalizeFolder(strPathName), st.st_mtime);
    }
    return true;
}

// Nothing shown changes before the whole export is read. The same folder shown before, from
// the disk or from another export, is what the export's figures are compared with.
bool CBraskDoc::OpenExport(std::optional<CNcduImport::CExport>&& exported,
                           const CImportFailure& failure, const std::string& strPathName) {
    if (!exported) {
        AfxMessageBox(CResString::Load(IDS_EXPORT_UNREADABLE)
                          .arg(ShownPath(strPathName), ImportFailureText(failure)));
        return false;
    }
    const CShownTrees::CChange change(m_trees);
    auto pShown = std::make_unique<CShownExport>();
    pShown->m_strFile = NormalizeFolder(strPathName);
    const std::optional<CFolderIdentity>& identity = exported->m_folderIdentity;
    struct stat st;
    const std::string strFolder(exported->GetFolder().GetName());
    pShown->m_bOnDisk = identity && ::stat(strFolder.c_str(), &st) == 0 &&
                        *identity == CFolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                                                     static_cast<std::uint64_t>(st.st_ino)};
    pShown->m_export = std::move(*exported);
    m_comparison.End();
    if (strFolder == m_strFolder && !m_bScanStopped && m_result.m_nScanError == 0) {
        m_comparison.Start(m_strFolder, m_result.m_entries);
        if (const CShownExport* pBefore = m_trees.GetExport()) {
            m_comparison.SetFile(pBefore->m_strFile, pBefore->m_export.m_nTimestamp);
        }
    }
    change.Export() = std::move(pShown);
    m_strFolder = strFolder;
    m_history.Clear();
    m_fileFolder = std::nullopt;
    m_bFileIsExport = true;
    SetModifiedFlag(false);
    return true;
}

void CBraskDoc::CloseExport() {
    const CShownTrees::CChange change(m_trees);
    change.Export().reset();
}

bool CBraskDoc::CanSaveInPlace() const {
    return !m_bFileIsExport && (!m_fileFolder || *m_fileFolder == KeyOf(m_strFolder));
}

CBraskDoc::CFolderKey CBraskDoc::KeyOf(const std::string& strFolder) {
    return {strFolder.size(), std::hash<std::string>()(strFolder)};
}

// What is saved is what the window shows now, so there is nothing left to compare it with.
bool CBraskDoc::OnSaveDocument(const std::string& strPathName) {
    if (!CDocument::OnSaveDocument(strPathName)) {
        return false;
    }
    m_bFileIsExport = false;
    if (m_comparison.IsActive()) {
        m_comparison.End();
        UpdateAllViews(nullptr, kHintComparisonEnded);
    }
    return true;
}

bool CBraskDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) {
        return false;
    }
    std::string strFolder;
    if (!m_strStartFolder.empty()) {
        strFolder = std::exchange(m_strStartFolder, std::string());
    } else {
        // The picker starts where the user is: the folder shown.
        const auto chosen =
            CDialogService::Get().ChooseFolder(GetFirstView() ? GetFirstView()->GetWnd() : nullptr,
                                               QString::fromUtf8(s_pszPickerTitle), m_strFolder);
        if (!chosen) {
            return false;
        }
        strFolder = *chosen;
    }
    CloseExport();
    m_strFolder = NormalizeFolder(strFolder);
    m_comparison.End();
    m_history.Clear();
    return true;
}

std::string CBraskDoc::NormalizeFolder(const std::string& strFolder) {
    return std::string(WithoutTrailingSlashes(AbsolutePath(strFolder)));
}

std::string CBraskDoc::GetDefaultSaveName() const {
    if (m_strFolder == "/") {
        return "root";
    }
    if (m_strFolder.empty()) {
        return CDocument::GetDefaultSaveName();
    }
    return std::string(LastComponent(m_strFolder));
}

void CBraskDoc::ShowFolder(std::string strFolder, CHistoryPlace left) {
    if (strFolder == m_strFolder) {
        return;
    }
    m_history.Record(std::move(left));
    m_strFolder = std::move(strFolder);
}

CFolderHistory::CStep CBraskDoc::GoBack(CHistoryPlace current) {
    CFolderHistory::CStep step =
        m_history.Back(std::move(current),
                       [this](const std::string& strFolder) { return IsFolderThere(strFolder); });
    if (step.m_place) {
        m_strFolder = step.m_place->m_strFolder;
    }
    return step;
}

CFolderHistory::CStep CBraskDoc::GoForward(CHistoryPlace current) {
    CFolderHistory::CStep step = m_history.Forward(
        std::move(current),
        [this](const std::string& strFolder) { return IsFolderThere(strFolder); });
    if (step.m_place) {
        m_strFolder = step.m_place->m_strFolder;
    }
    return step;
}

bool CBraskDoc::IsFolderThere(const std::string& strFolder) const {
    if (const CShownExport* pExport = m_trees.GetExport()) {
        return pExport->m_export.m_pTree->Find(strFolder) != nullptr;
    }
    struct stat st;
    return ::stat(strFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CBraskDoc::GoUp(CHistoryPlace left) {
    if (!CanGoUp()) {
        return;
    }
    ShowFolder(std::string(ParentPath(m_strFolder)), std::move(left));
}

bool CBraskDoc::CanGoUp() const {
    if (const CShownExport* pExport = m_trees.GetExport()) {
        return m_strFolder != pExport->m_export.GetFolder().GetName();
    }
    return !ParentPath(m_strFolder).empty() && m_strFolder != "/";
}
