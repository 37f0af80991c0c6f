// SPDX-License-Identifier: MIT
#include "window/mainfrm.h"

#include <cerrno>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMouseEvent>
#include <QSplitter>

#include "base/path.h"
#include "document/braskdoc.h"
#include "follow/watchbudget.h"
#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "list/braskview.h"
#include "panes/overviewpane.h"
#include "res/menus.h"
#include "res/stringtable.h"
#include "settings/brasksettings.h"
#include "text/formatbytecount.h"
#include "window/scanwatch.h"
#include "window/spacepanes.h"

namespace {

// When a file the status bar names was saved or made, to the minute.
QString MinuteText(qint64 nSecondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(nSecondsSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Why the folder shown has no figures: nothing at its path, or a way to it that is closed to
// the user (the folder or one above it); 0 when it has them.
UINT NoFiguresTitle(int nScanError) {
    switch (nScanError) {
        case ENOENT:
        case ENOTDIR:
            return IDS_FOLDER_GONE_TITLE;
        case EACCES:
        case EPERM:
            return IDS_FOLDER_UNREADABLE_TITLE;
        default:
            return 0;
    }
}

// A file named by its last component; the tooltip has its whole path.
QString LastNameText(const std::string& strFile) {
    return ShownPath(LastComponent(strFile));
}

}  // namespace

CMainFrame::CMainFrame(CBraskSettings& settings) : m_settings(settings) {
    OnCommand(ID_HELP_FINDER, [this] { OnHelpFinder(); });
    OnCommand(ID_HELP, [this] { OnHelp(); });
    OnCommand(ID_CONTEXT_HELP, [this] { OnContextHelp(); });
    OnCommand(ID_DEFAULT_HELP, [this] { OnHelpFinder(); });
    AddOverviewCommands();
}

// The overview reads the list through its view: both go before the view itself.
CMainFrame::~CMainFrame() {
    m_pSpacePanes.reset();  // its timer reads the list
    qApp->removeEventFilter(this);
    delete takeCentralWidget();
    m_pOverview.reset();
}

void CMainFrame::AddOverviewCommands() {
    static constexpr std::pair<UINT, COverviewPane::EPart> s_partCommands[] = {
        {ID_VIEW_TREEMAP, COverviewPane::EPart::kTreemap},
        {ID_VIEW_LARGEST_FILES, COverviewPane::EPart::kLargestFiles},
        {ID_VIEW_FILE_KINDS, COverviewPane::EPart::kFileKinds},
    };
    for (const auto& [nID, ePart] : s_partCommands) {
        OnCommand(nID, [this, ePart = ePart] {
            if (m_pOverview) {
                m_pOverview->ShowPart(ePart, !m_pOverview->IsPartShown(ePart));
            }
        });
        OnUpdateCommand(nID, [this, ePart = ePart](CCmdUI* pCmdUI) {
            pCmdUI->Enable(m_pOverview != nullptr);
            pCmdUI->SetCheck(m_pOverview && m_pOverview->IsPartShown(ePart) ? 1 : 0);
        });
    }
}

CBraskView* CMainFrame::ListView() const {
    return dynamic_cast<CBraskView*>(GetActiveView());
}

// The list's window is made first, so that it comes first when the keys go round.
QWidget* CMainFrame::OnCreateClient(CView& view, CDocument* pDocument) {
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->addWidget(view.Create(m_pSplitter));
    m_pOverview = std::make_unique<COverviewPane>(
        m_settings,
        COverviewPane::CEvents{
            .m_selectChild =
                [this](const std::string& strChild) { ListView()->FocusRowOf(strChild); },
            .m_enterChild =
                [this](const std::string& strChild) { ListView()->EnterChild(strChild); },
            .m_showFile = [this](const std::string& strPath) { ListView()->ShowItem(strPath); },
            .m_showItemMenu =
                [this](const CUsageEntry& entry, const QPoint& ptScreen) {
                    ListView()->TrackItemMenu(entry, ptScreen);
                },
            .m_units = [this] { return ListView()->GetUnits(); },
        });
    m_pSplitter->addWidget(m_pOverview->Create(m_pSplitter));
    pDocument->AddView(m_pOverview.get());
    // The list stays the main view: it keeps the larger part of the height.
    m_pSplitter->setStretchFactor(0, 3);
    m_pSplitter->setStretchFactor(1, 2);
    m_pSplitter->restoreState(m_settings.GetOverviewSplit());
    if (auto* pView = ListView()) {
        const QItemSelectionModel* pSelection = pView->GetListCtrl().selectionModel();
        connect(pSelection, &QItemSelectionModel::selectionChanged, this, [this] {
            if (m_pOverview && ListView() != nullptr) {
                m_pOverview->SetSelectedChild(ListView()->GetSelectedPath());
            }
        });
    }
    return m_pSplitter;
}

int CMainFrame::OnCreate() {
    if (!m_toolBar.CreateEx(this, ID_VIEW_TOOLBAR) || !m_toolBar.LoadToolBar(IDR_MAINFRAME)) {
        qWarning("ツールバーの作成に失敗しました。");
        return -1;
    }
    if (!m_statusBar.Create(this, ID_VIEW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(StatusBarIndicators())) {
        qWarning("ステータス バーの作成に失敗しました。");
        return -1;
    }
    m_statusBar.setWhatsThis(QString::fromUtf8(LoadWhatsThisString(ID_VIEW_STATUS_BAR)));
    m_statusBar.SetEvents(
        {.m_paneClicked = [this](UINT nIndicator) { OnPaneClicked(nIndicator); }});
    m_pSpacePanes = std::make_unique<CSpacePanes>(
        m_statusBar, *this, [this] { return ListView() != nullptr && ListView()->GetUnits(); });
    m_bAutoMenuEnable = false;
    RestoreWindowPlacement(m_settings.GetStore());
    // On the application: the buttons reach whichever widget is under the mouse, and no
    // widget of the window passes them on.
    qApp->installEventFilter(this);
    return 0;
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() != QEvent::MouseButtonPress || !pWatched->isWidgetType() ||
        static_cast<QWidget*>(pWatched)->window() != this) {
        return CFrameWnd::eventFilter(pWatched, pEvent);
    }
    const Qt::MouseButton eButton = static_cast<QMouseEvent*>(pEvent)->button();
    if (eButton != Qt::BackButton && eButton != Qt::ForwardButton) {
        return CFrameWnd::eventFilter(pWatched, pEvent);
    }
    RouteCommand(eButton == Qt::BackButton ? ID_GO_BACK : ID_GO_FORWARD);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    CFrameWnd::closeEvent(pEvent);
    if (!pEvent->isAccepted()) {
        return;
    }
    SaveWindowPlacement(m_settings.GetStore());
    if (m_pSplitter != nullptr) {
        m_settings.SetOverviewSplit(m_pSplitter->saveState());
    }
    if (const auto* pView = dynamic_cast<const CBraskView*>(GetActiveView())) {
        pView->SaveColumnWidths();
    }
}

void CMainFrame::WaitForScan(CFolderScanner& scanner, const std::string& strFolder) {
    m_strScanning = strFolder;
    OnUpdateFrameTitle(true);
    const auto* pDocument = dynamic_cast<const CBraskDoc*>(GetActiveDocument());
    CScanWatch(scanner, strFolder, &m_statusBar,
               pDocument != nullptr ? pDocument->GetMeasure() : EMeasure::kApparent)
        .Run();
    m_strScanning.clear();
}

void CMainFrame::WaitForReading(CFileReading& reading, const std::string& strFile) {
    CScanWatch(reading, strFile, &m_statusBar).Run();
}

void CMainFrame::OnUpdateFrameTitle(bool) {
    const auto* pDocument = dynamic_cast<CBraskDoc*>(GetActiveDocument());
    if (!m_strScanning.empty()) {
        UpdateFrameTitleForDocument(
            CResString::Load(IDS_TITLE_SCANNING).arg(ShownPath(m_strScanning)));
        return;
    }
    // Before its first scan the document has no folder, and no total to show.
    if (pDocument == nullptr || pDocument->GetFolder().empty()) {
        UpdateFrameTitleForDocument(QString());
        return;
    }
    // A folder that is not there, or cannot be read, has no figures, not 0 bytes.
    const UINT nNoFigures = NoFiguresTitle(pDocument->GetResult().m_nScanError);
    const QString strFigures =
        nNoFigures != 0
            ? CResString::Load(nNoFigures)
            : QString::fromLatin1(
                  FormatByteCount(pDocument->GetResult().GetTotalBytes(pDocument->GetMeasure()))
                      .c_str()) +
                  QStringLiteral(" Bytes");
    UpdateFrameTitleForDocument(ShownPath(pDocument->GetFolder()) + QStringLiteral(" - ") +
                                strFigures);
    m_statusBar.SetIdleText(ScanOutcomeText(*pDocument));
    ShowDocumentPanes(*pDocument);
}

// The figures' measure is named, so that disk usage is never read as file sizes; the result
// file is named by its last component, its full path in the tooltip.
void CMainFrame::ShowDocumentPanes(const CBraskDoc& document) {
    const UINT nMeasure =
        document.GetMeasure() == EMeasure::kDiskUsage ? ID_VIEW_DISK_USAGE : ID_VIEW_APPARENT_SIZE;
    m_statusBar.SetPaneText(ID_INDICATOR_MEASURE, CResString::Tooltip(nMeasure),
                            CResString::Load(IDS_MEASURE_PANE_TIP));
    // An export's folder is another machine's: the disk here says nothing of it.
    if (m_pSpacePanes) {
        m_pSpacePanes->Show(document.GetShownExport() ? std::string() : document.GetFolder());
    }
    const CResultComparison& comparison = document.GetComparison();
    if (!comparison.IsActive() || comparison.GetFile().empty()) {
        m_statusBar.SetPaneText(ID_INDICATOR_COMPARISON, QString());
        return;
    }
    const QString strSaved = MinuteText(comparison.GetFileSaved());
    const std::string& strFile = comparison.GetFile();
    m_statusBar.SetPaneText(
        ID_INDICATOR_COMPARISON,
        CResString::Load(IDS_COMPARED_FILE).arg(LastNameText(strFile), strSaved),
        ShownPath(strFile));
}

void CMainFrame::OnPaneClicked(UINT nIndicator) {
    const auto* pDocument = dynamic_cast<const CBraskDoc*>(GetActiveDocument());
    if (nIndicator != ID_INDICATOR_MEASURE || pDocument == nullptr) {
        return;
    }
    RouteCommand(pDocument->GetMeasure() == EMeasure::kDiskUsage ? ID_VIEW_APPARENT_SIZE
                                                                 : ID_VIEW_DISK_USAGE);
}

namespace {

QString Count(std::uint64_t nCount) {
    return QString::fromLatin1(FormatByteCount(nCount).c_str());
}

// Two sentences of the status bar, either of which may be empty.
QString Joined(const QString& strFirst, const QString& strSecond) {
    if (strFirst.isEmpty() || strSecond.isEmpty()) {
        return strFirst + strSecond;
    }
    return strFirst + QLatin1Char(' ') + strSecond;
}

QString UnreadableText(const CBraskDoc& document) {
    return document.GetResult().m_nUnreadableFolders > 0
               ? CResString::Load(IDS_UNREADABLE_FOLDERS)
                     .arg(Count(document.GetResult().m_nUnreadableFolders))
               : QString();
}

// The file by its last name, when and where it was made: the host it names, or the program
// that made it when it names none.
QString ExportText(const CBraskDoc::CShownExport& shown) {
    const CNcduImport::CExport& exported = shown.m_export;
    const QString strUnknown = CResString::Load(IDS_EXPORT_MADE_UNKNOWN);
    const QString strWhen =
        exported.m_nTimestamp > 0 ? MinuteText(exported.m_nTimestamp) : strUnknown;
    const std::string& strWhere =
        !exported.m_strHost.empty() ? exported.m_strHost : exported.m_strProgram;
    const std::string& strFile = shown.m_strFile;
    return CResString::Load(IDS_EXPORT_SHOWN)
        .arg(LastNameText(strFile), strWhen, strWhere.empty() ? strUnknown : ShownPath(strWhere));
}

}  // namespace

// After a stop the unreadable count is no guide: the scan counts the folders it broke off in.
// Scan rules in force are always said, with what they left out.
QString CMainFrame::ScanOutcomeText(const CBraskDoc& document) const {
    if (const CBraskDoc::CShownExport* pExport = document.GetShownExport()) {
        return Joined(ExportText(*pExport), UnreadableText(document));
    }
    if (document.IsScanStopped()) {
        return CResString::Load(IDS_SCAN_STOPPED);
    }
    if (const UINT nNoFigures = NoFiguresTitle(document.GetResult().m_nScanError);
        nNoFigures != 0) {
        return CResString::Load(nNoFigures == IDS_FOLDER_GONE_TITLE ? IDS_FOLDER_GONE
                                                                    : IDS_FOLDER_UNREADABLE);
    }
    QString strText = UnreadableText(document);
    if (strText.isEmpty() && document.GetUnfollowed().m_nAll > 0 && m_settings.IsFollowingDisk()) {
        strText = UnfollowedText(document);  // read again only while the window follows the disk
    }
    if (document.HasScanRules()) {
        strText = Joined(
            strText,
            CResString::Load(IDS_RULES_IN_FORCE).arg(Count(document.GetResult().m_nExcludedItems)));
    }
    return strText.isEmpty() ? CResString::Load(AFX_IDS_IDLEMESSAGE) : strText;
}

// Folders that no event reaches are read again on a timer: how many, how often, and how to
// follow those that the watches' limit left out.
QString CMainFrame::UnfollowedText(const CBraskDoc& document) {
    QString strText = CResString::Load(IDS_UNFOLLOWED_FOLDERS)
                          .arg(Count(document.GetUnfollowed().m_nAll))
                          .arg((document.GetRecheckMs() + 999) / 1000);
    if (document.GetUnfollowed().m_nBeyondLimit > 0) {
        // In a container the namespace's own limit may be the one that binds.
        const char* pszLimit = CWatchBudget::SysctlName(CWatchBudget::BindingLimit());
        strText +=
            CResString::Load(IDS_UNFOLLOWED_BEYOND_LIMIT)
                .arg(Count(document.GetUnfollowed().m_nBeyondLimit), QLatin1String(pszLimit));
    }
    return strText;
}
