// SPDX-License-Identifier: MIT
// A scan made slow on purpose: the window shows its progress, Esc stops it, and everything
// goes on working with the partial result.
#include <sys/resource.h>
#include <unistd.h>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "core/support/fakefolderlisting.h"
#include "panes/overviewpane.h"
#include "scan/folderscanner.h"
#include "text/formatbytecount.h"
#include "window/scanwatch.h"

// AddressSanitizer ends the program when an allocation fails, instead of failing it.
#if defined(__SANITIZE_ADDRESS__)
#define BRASK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRASK_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

const QString kStopped = QStringLiteral("走査を中止しました。表示は途中までの集計です。");
const QString kIdle = QStringLiteral("ヘルプを表示するには F1 キーを押してください。");

// 40 folders of 25 files each; every batch of 5 entries takes 30 ms to read: a second or so.
void AddSlowTree(CFakeFolderListing& listing, std::atomic<int>& nReads) {
    for (int nFolder = 0; nFolder < 40; ++nFolder) {
        for (int nFile = 0; nFile < 25; ++nFile) {
            listing.AddFile(QStringLiteral("/slow/d%1/f%2").arg(nFolder).arg(nFile).toStdString(),
                            1000);
        }
    }
    listing.SetEntriesPerBatch(5);
    listing.SetReadHook([&nReads](const std::string&) {
        ++nReads;
        // Slow enough that the scan outlasts the progress's delay whatever the cores.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    });
}

// The pixel lines of image that cross a bar: at least 100 pixels of yellow.
int BarLines(const QImage& image) {
    int nLines = 0;
    for (int y = 0; y < image.height(); ++y) {
        int nYellow = 0;
        for (int x = 0; x < image.width(); ++x) {
            nYellow += image.pixelColor(x, y).rgb() == QColor(255, 255, 0).rgb() ? 1 : 0;
        }
        nLines += nYellow >= 100 ? 1 : 0;
    }
    return nLines;
}

// Lowers the soft limit of address space to what is mapped now and nBytes more while it
// lives; the limit before comes back however the test ends.
class CAddressSpaceLimit {
public:
    explicit CAddressSpaceLimit(std::size_t nBytes) {
        getrlimit(RLIMIT_AS, &m_before);
        long nPages = 0;
        std::FILE* pStatm = std::fopen("/proc/self/statm", "r");
        if (pStatm != nullptr && std::fscanf(pStatm, "%ld", &nPages) == 1) {
            const rlimit limit{static_cast<rlim_t>(nPages * sysconf(_SC_PAGESIZE)) + nBytes,
                               m_before.rlim_max};
            m_bSet = setrlimit(RLIMIT_AS, &limit) == 0;
        }
        if (pStatm != nullptr) {
            std::fclose(pStatm);
        }
    }
    ~CAddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }
    CAddressSpaceLimit(const CAddressSpaceLimit&) = delete;
    CAddressSpaceLimit& operator=(const CAddressSpaceLimit&) = delete;

    bool IsSet() const { return m_bSet; }

private:
    rlimit m_before{};
    bool m_bSet = false;
};

}  // namespace

class ScanWatchTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString StatusText() const { return Frame()->GetStatusBar().GetPaneText(0); }

    QTemporaryDir m_tree;
    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;
    CFakeFolderListing m_listing;
    std::atomic<int> m_nReads{0};

    // Presses Esc once the workers have read a few batches, whenever that is: on a loaded
    // machine the scan may start later than any fixed delay. nReadsAtEsc gets the count then.
    std::unique_ptr<QTimer> PressEscOnceReading(int& nReadsAtEsc) {
        auto pTimer = std::make_unique<QTimer>();
        QTimer* pRaw = pTimer.get();
        connect(pRaw, &QTimer::timeout, this, [this, pRaw, &nReadsAtEsc] {
            if (m_nReads < 3) {
                return;
            }
            pRaw->stop();
            nReadsAtEsc = m_nReads;
            QTest::keyClick(Frame(), Qt::Key_Escape);
        });
        pRaw->start(20);
        return pTimer;
    }

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        AddSlowTree(m_listing, m_nReads);
        for (int nFolder = 0; nFolder < 40; ++nFolder) {
            for (int nFile = 0; nFile < 25; ++nFile) {
                m_listing.SetAllocated(
                    QStringLiteral("/slow/d%1/f%2").arg(nFolder).arg(nFile).toStdString(), 4096);
            }
        }
    }

    void init() {
        theApp.SetArguments({m_tree.path().toStdString()});
        QVERIFY(theApp.InitInstance());
        // The fake tree has no watches: following it would read it again on a timer.
        Frame()->RouteCommand(ID_VIEW_FOLLOW_DISK);
        QVERIFY(!theApp.GetSettings().value("View/FollowDisk", true).toBool());
        Document()->SetListing(m_listing);
        Document()->SetFolder("/slow");
        m_nReads = 0;
        // The overview of the first folder is made on a thread of its own, whose memory must
        // be taken before a test limits the address space.
        QTRY_VERIFY(!Frame()->GetOverview()->IsBuilding());
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("View/FollowDisk");
    }

    void aSlowScanShowsItsProgressThenTheIdleText() {
        QStringList seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { seen << StatusText(); });
        watch.start(50);
        Document()->UpdateAllViews(nullptr);
        watch.stop();

        const QStringList progress = seen.filter(QStringLiteral("/slow を走査中: "));
        QVERIFY2(progress.size() >= 3, qPrintable(seen.join('|')));
        QVERIFY(progress.last().endsWith(QStringLiteral(" Bytes (Esc で中止)")));
        QCOMPARE(StatusText(), kIdle);
        QCOMPARE(Document()->GetResult().m_nTotalBytes, std::uint64_t(40 * 25 * 1000));
        QCOMPARE(List().GetItemCount(), 40);
    }

    // Shown by disk usage, the progress counts the space taken, not the files' sizes.
    void aDiskUsageScanCountsTheSpaceTaken() {
        Document()->SetMeasure(EMeasure::kDiskUsage);
        QStringList seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { seen << StatusText(); });
        watch.start(50);
        Document()->UpdateAllViews(nullptr);
        watch.stop();

        const QStringList progress = seen.filter(QStringLiteral("/slow を走査中: "));
        QVERIFY2(!progress.isEmpty(), qPrintable(seen.join('|')));
        const QRegularExpression figures(
            QStringLiteral("([0-9,]+) 個のファイル、ディスク使用量 ([0-9,]+) Bytes"));
        const QRegularExpressionMatch match = figures.match(progress.last());
        QVERIFY2(match.hasMatch(), qPrintable(progress.last()));
        // Files and bytes are counted apart, so a figure may run a batch ahead of the other.
        const qulonglong nDiskBytes = match.captured(2).remove(',').toULongLong();
        QVERIFY(nDiskBytes > 0);
        QCOMPARE(nDiskBytes % 4096, 0ULL);
    }

    // The folder of a result file may be megabytes long: the status bar gets its ends.
    void theProgressShowsAHugeFolderElided() {
        const std::string strHuge = "/huge" + std::string(17'000'000, 'x') + "/end";
        QStringList seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { seen << StatusText(); });
        watch.start(50);
        CFolderScanner scanner(m_listing);
        CUsageEntryList entries;
        QVERIFY(scanner.BeginScanChildren("/slow", entries));
        CScanWatch(scanner, strHuge, &Frame()->GetStatusBar()).Run();
        watch.stop();

        const QStringList progress = seen.filter(QStringLiteral(" を走査中: "));
        QVERIFY2(!progress.isEmpty(), qPrintable(seen.join('|')));
        for (const QString& strText : progress) {
            QVERIFY(strText.startsWith(QStringLiteral("/hugexxx")));
            QVERIFY(strText.contains(QStringLiteral("xxx…xxx")));
            QVERIFY(strText.contains(QStringLiteral("xxx/end を走査中: ")));
            QVERIFY(strText.toUtf8().size() < 2048);
        }
    }

    // A scan that leaves the window too little address space to paint in is stopped, and
    // the want of memory is thrown for the application to report; with room it runs on.
    void tooLittleAddressSpaceToPaintStopsTheScan_data() {
        QTest::addColumn<qulonglong>("room");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("half of what painting takes")
            << qulonglong(CScanWatch::kPaintingBytes / 2) << true;
        QTest::newRow("room to spare") << qulonglong(CScanWatch::kPaintingBytes * 4) << false;
    }
    void tooLittleAddressSpaceToPaintStopsTheScan() {
#ifdef BRASK_ADDRESS_SANITIZER
        QSKIP("the sanitizer ends the program when an allocation fails");
#endif
        QFETCH(qulonglong, room);
        QFETCH(bool, stopped);
        CFolderScanner scanner(m_listing);
        CUsageEntryList entries;
        // A first scan unlimited: each worker's first allocation takes an arena of the C
        // library's, 64 MiB of address space, which is not what the limit is about.
        QVERIFY(scanner.BeginScanChildren("/slow", entries));
        CScanWatch(scanner, "/slow", &Frame()->GetStatusBar()).Run();
        QVERIFY(scanner.BeginScanChildren("/slow", entries));
        bool bThrown = false;
        {
            const CAddressSpaceLimit limit(room);
            QVERIFY(limit.IsSet());
            try {
                CScanWatch(scanner, "/slow", &Frame()->GetStatusBar()).Run();
            } catch (const std::bad_alloc&) {
                bThrown = true;
            }
        }
        QCOMPARE(bThrown, stopped);
        QCOMPARE(scanner.GetProgress().IsAbortRequested(), stopped);
        QCOMPARE(scanner.GetProgress().GetBytes() < 40 * 25 * 1000, stopped);
    }

    void escStopsTheScanAndThePartialResultIsShown() {
        int nReadsAtEsc = -1;
        const auto pressEsc = PressEscOnceReading(nReadsAtEsc);
        Document()->UpdateAllViews(nullptr);

        QVERIFY(nReadsAtEsc > 0);
        // Each worker finishes at most the read it was in.
        QVERIFY(m_nReads - nReadsAtEsc <= 32);
        QCOMPARE(StatusText(), kStopped);
        const std::uint64_t nPartial = Document()->GetResult().m_nTotalBytes;
        QVERIFY(nPartial < std::uint64_t(40 * 25 * 1000));
        QVERIFY(Frame()->windowTitle().startsWith(
            QStringLiteral("/slow - %1 Bytes")
                .arg(QString::fromStdString(FormatByteCount(nPartial)))));
        QCOMPARE(List().GetItemCount(), Document()->GetEntries().GetCount());

        // Every flow works on the stopped result: Save, Up, and a fresh scan.
        QTemporaryDir files;
        m_dialogs.m_saveFiles = {files.filePath("stopped.bsk").toStdString()};
        Frame()->RouteCommand(ID_FILE_SAVE);
        QVERIFY(QFile::exists(files.filePath("stopped.bsk")));
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Document()->GetFolder(), std::string("/"));
        Document()->SetFolder("/slow");
        Document()->UpdateAllViews(nullptr);
        QCOMPARE(Document()->GetResult().m_nTotalBytes, std::uint64_t(40 * 25 * 1000));
        QCOMPARE(StatusText(), kIdle);
    }

    // Any folder the stop cut short may lack files; its note stays until the next scan.
    void aStoppedScanMarksEveryFolderAndItsNoteLasts() {
        int nReadsAtEsc = -1;
        const auto pressEsc = PressEscOnceReading(nReadsAtEsc);
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
        QVERIFY(Document()->IsScanStopped());
        QVERIFY(List().GetItemCount() > 0);
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            QVERIFY(List().GetItemText(nRow, 0).startsWith(QStringLiteral("⚠ d")));
            QCOMPARE(
                List().model()->index(nRow, 0).data(Qt::ToolTipRole).toString().section('\n', -1),
                QStringLiteral("走査を中止したため、この数値は途中までの集計です。"));
        }
        QCOMPARE(StatusText(), kStopped);

        // Prompts of buttons and menu items pass over it and leave it as it was.
        QWidget* pButton = Frame()->GetToolBar().widgetForAction(Frame()->GetAction(ID_FILE_OPEN));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(pButton, &enter);
        QCOMPARE(StatusText(), QStringLiteral("既存のファイルを開く"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pButton, &leave);
        QCOMPARE(StatusText(), kStopped);
        QMenu* pFileMenu = Frame()->menuBar()->actions().at(0)->menu();
        pFileMenu->popup(QPoint(0, 0));
        pFileMenu->setActiveAction(Frame()->GetAction(ID_FILE_NEW));
        QCOMPARE(StatusText(), QStringLiteral("新規にファイルを作成"));
        pFileMenu->hide();
        QStatusTipEvent cleared{QString()};
        QApplication::sendEvent(Frame(), &cleared);
        QCOMPARE(StatusText(), kStopped);
        // Saving renames the document but is no new scan.
        QTemporaryDir files;
        m_dialogs.m_saveFiles = {files.filePath("stopped.bsk").toStdString()};
        Frame()->RouteCommand(ID_FILE_SAVE);
        QCOMPARE(StatusText(), kStopped);

        Document()->UpdateAllViews(nullptr);  // to its end: nothing is marked
        QVERIFY(!Document()->IsScanStopped());
        QCOMPARE(StatusText(), kIdle);
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            QVERIFY(List().GetItemText(nRow, 0).startsWith(QStringLiteral("d")));
        }
    }

    // The rows of the last scan stay whole, colours and bars, until the new one ends.
    void aRescanKeepsTheRowsWholeAndTheTitleNamesItsFolder() {
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
        const QImage before = List().viewport()->grab().toImage();
        const int nBarLines = BarLines(before);
        QVERIFY(nBarLines > 0);
        QString strTitle;
        QImage during;
        int nLiveRows = 0;
        QTimer::singleShot(400, this, [&] {
            strTitle = Frame()->windowTitle();
            during = List().viewport()->grab().toImage();
            for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
                nLiveRows += Document()->GetEntries().Find(List().GetItemData(nRow)) ? 1 : 0;
            }
        });
        Document()->UpdateAllViews(nullptr);
        QVERIFY(!during.isNull());
        QCOMPARE(strTitle, QStringLiteral("/slow を走査中 - BRASK"));
        QCOMPARE(nLiveRows, 40);
        // The same rows with their bars (the scroll bar may have narrowed the window since).
        QCOMPARE(BarLines(during), nBarLines);
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("/slow - 1,000,000 Bytes - BRASK"));
    }

    // The parts made by hand as the application makes them, so that the first scan is slow.
    void theFirstScanShowsItsFolderAndTheColumnHeaders() {
        CBraskDoc document(theApp.GetBraskSettings());
        document.SetListing(m_listing);
        document.SetFolder("/slow");
        CMainFrame frame(theApp.GetBraskSettings());
        QVERIFY(frame.LoadFrame(IDR_MAINFRAME));
        frame.CreateView(std::make_unique<CBraskView>(theApp.GetBraskSettings()), &document);
        frame.show();
        QString strTitle;
        int nColumns = -1;
        bool bHeaderShown = false;
        QTimer::singleShot(300, this, [&] {
            strTitle = frame.windowTitle();
            auto& list = static_cast<CBraskView*>(frame.GetActiveView())->GetListCtrl();
            nColumns = list.GetColumnCount();
            bHeaderShown = list.header()->isVisible() && list.header()->height() > 0;
        });
        frame.OnUpdateFrameTitle(true);
        QCOMPARE(frame.windowTitle(), QStringLiteral("/slow - 0 Bytes - BRASK"));
        document.SetFolder(std::string());
        frame.OnUpdateFrameTitle(true);
        QCOMPARE(frame.windowTitle(), QStringLiteral("BRASK"));  // never " - 0 Bytes"
        document.SetFolder("/slow");
        frame.GetActiveView()->OnInitialUpdate();
        QCOMPARE(strTitle, QStringLiteral("/slow を走査中 - BRASK"));
        QCOMPARE(nColumns, 4);
        QVERIFY(bHeaderShown);
    }

    void inputOtherThanEscWaitsAndClosingStopsAndCloses() {
        Frame()->show();
        QTimer::singleShot(300, this, [&] {
            QTest::keyClick(Frame(), Qt::Key_U, Qt::ControlModifier);  // held back
            Frame()->close();
        });
        Document()->UpdateAllViews(nullptr);
        QCOMPARE(Document()->GetFolder(), std::string("/slow"));
        QCOMPARE(StatusText(), kStopped);
        QTRY_VERIFY(!Frame()->isVisible());
    }
};

QTEST_MAIN(ScanWatchTest)
#include "scanwatch_test.moc"
