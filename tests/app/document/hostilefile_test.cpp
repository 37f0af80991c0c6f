// SPDX-License-Identifier: MIT
// Files that are no result file, or a hostile one, opened through File > Open: each is
// refused at once without costing memory or the document shown, or shown within bounds. A
// FIFO is read as it comes, while the window waits for it and Esc leaves it.
#include <fcntl.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "base/filedescriptor.h"
#include "files/resultfile.h"
#include "fw/resstring.h"

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

// A line "Name:   1234 kB" of /proc/self/status, in bytes.
std::int64_t ReadStatusBytes(const char* pszName) {
    std::ifstream status("/proc/self/status");
    std::string strField;
    std::int64_t nKiB = -1;
    while (status >> strField) {
        if (strField == pszName && status >> nKiB) {
            break;
        }
    }
    return nKiB * 1024;
}

// The most memory that the process held while fn ran, above what it held before.
template <typename Fn>
std::int64_t PeakGrowth(Fn fn) {
    // Writing 5 sets the high-water mark back to the memory held now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t nBefore = ReadStatusBytes("VmRSS:");
    const std::int64_t nPeakBefore = ReadStatusBytes("VmHWM:");
    fn();
    const std::int64_t nPeak = ReadStatusBytes("VmHWM:");
    if (nBefore <= 0 || nPeakBefore > nBefore + kMiB) {
        return -1;  // the mark was not set back: no figure
    }
    return nPeak - nBefore;
}

// Calls step each 20 ms while the test waits for a file that the window reads, once the
// status bar says that it reads it; step returns true when it has done its part.
class CWhileReading : public QObject {
public:
    explicit CWhileReading(std::function<bool()> step) : m_step(std::move(step)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            CMainFrame* pFrame = CAppHarness::Frame();
            if (!m_bDone && pFrame != nullptr &&
                pFrame->GetStatusBar().GetPaneText(0).contains(QStringLiteral("を読み込み中"))) {
                m_bDone = m_step();
            }
        });
        m_timer.start(20);
    }
    bool IsDone() const { return m_bDone; }

private:
    std::function<bool()> m_step;
    QTimer m_timer;
    bool m_bDone = false;
};

// Esc, with the window shown.
bool PressEsc() {
    if (!CAppHarness::Frame()->isVisible()) {
        return false;
    }
    QTest::keyClick(CAppHarness::Frame(), Qt::Key_Escape);
    return true;
}

}  // namespace

class HostileFileTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    std::string Folder(const char* pszRelative = "") const {
        return (m_tree.path() + QLatin1String(pszRelative)).toStdString();
    }
    std::string FilePath(const char* pszName) const {
        return m_files.filePath(QString::fromLatin1(pszName)).toStdString();
    }
    bool Start(std::vector<std::string> args) {
        theApp.SetArguments(std::move(args));
        return theApp.InitInstance();
    }
    // The list's rows as "name bytes"; a row whose entry is gone says so.
    static QStringList ShownRows() {
        QStringList rows;
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            const bool bLive = Document()->GetEntries().Find(List().GetItemData(nRow)) != nullptr;
            rows << List().GetItemText(nRow, 0) + (bLive ? " " : " (gone) ") +
                        List().GetItemText(nRow, 1);
        }
        return rows;
    }
    // A result file of no entries whose folder is the tree's "sub" behind 17 MB of slashes:
    // a real folder whose path is far beyond what a window title can take.
    std::string HugeFolder() const { return Folder() + std::string(17'000'000, '/') + "sub"; }
    std::string WriteHugeFolderFile() const {
        CScanResult result;
        result.m_strFolder = HugeFolder();
        const std::string strPath = FilePath("huge-folder.bsk");
        std::ofstream(strPath, std::ios::binary) << CResultFile::Store(result);
        return strPath;
    }

    QTemporaryDir m_tree;
    QTemporaryDir m_files;
    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        QDir(m_tree.path()).mkpath(QStringLiteral("sub/deeper"));
        WriteSparseFile(m_tree.filePath(QStringLiteral("a.txt")), 10);
        WriteSparseFile(m_tree.filePath(QStringLiteral("sub/b")), 30);
        WriteSparseFile(m_tree.filePath(QStringLiteral("sub/deeper/c")), 1234560);
        QCOMPARE(::mkfifo(FilePath("fifo.bsk").c_str(), 0600), 0);
        WriteSparseFile(m_files.filePath(QStringLiteral("sparse.bsk")), 2048 * kMiB);
        QDir(m_files.path()).mkpath(QStringLiteral("folder.bsk"));
    }

    void init() { m_dialogs = CFakeDialogs(); }

    void cleanup() { theApp.ExitInstance(); }

    // Each file is opened over a document of the tree's folder. A file that is no result
    // file is refused at once, without reading it, and leaves that document as it was; the
    // result file of a huge folder opens, and its folder is kept whole but shown elided.
    void eachFileIsRefusedOrShownWithinBounds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("titleEnd");
        // Refused files are never read; an opened one takes a small multiple of its size.
        QTest::addColumn<int>("maxPeakMiB");
        const QStringList refused{CResString::Load(AFX_IDP_FAILED_TO_OPEN_DOC)};
        const QByteArray tree = QByteArray::fromStdString(Folder());
        const QStringList treeRows{QStringLiteral("a.txt 10"), QStringLiteral("sub 1,234,590")};
        const QString strTreeTitle =
            QDir(m_tree.path()).dirName() + QStringLiteral(" - 1,234,600 Bytes - BRASK");
        QTest::newRow("/dev/zero")
            << QStringLiteral("/dev/zero") << refused << tree << treeRows << strTreeTitle << 64;
        QTest::newRow("folder") << m_files.filePath(QStringLiteral("folder.bsk")) << refused << tree
                                << treeRows << strTreeTitle << 64;
        QTest::newRow("2 GiB sparse file") << m_files.filePath(QStringLiteral("sparse.bsk"))
                                           << refused << tree << treeRows << strTreeTitle << 64;
        QTest::newRow("17 MB folder")
            << QString::fromStdString(WriteHugeFolderFile()) << QStringList()
            << QByteArray::fromStdString(HugeFolder())
            << QStringList{QStringLiteral("b 30"), QStringLiteral("deeper 1,234,560")}
            << QStringLiteral("/sub - 1,234,590 Bytes - BRASK") << 17 * 16;
    }
    void eachFileIsRefusedOrShownWithinBounds() {
        QFETCH(QString, path);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, folder);
        QFETCH(QStringList, rows);
        QFETCH(QString, titleEnd);
        QFETCH(int, maxPeakMiB);
        QVERIFY(Start({Folder()}));

        m_dialogs.m_openFiles = {path.toStdString()};
        const std::int64_t nPeak = PeakGrowth([] { Frame()->RouteCommand(ID_FILE_OPEN); });
        QVERIFY(nPeak >= 0);
        QVERIFY(nPeak < maxPeakMiB * kMiB);
        QCOMPARE(m_dialogs.m_messages, messages);

        QVERIFY(Frame()->isVisible());
        QVERIFY(Document()->GetFolder() == folder.toStdString());
        QStringList shownRows = ShownRows();
        shownRows.sort();
        QCOMPARE(shownRows, rows);
        const QString strTitle = Frame()->windowTitle();
        QVERIFY(strTitle.startsWith(m_tree.path()));
        QVERIFY2(strTitle.endsWith(titleEnd), qPrintable(strTitle.right(100)));
        QVERIFY(strTitle.toUtf8().size() <= 2048);
    }

    // A FIFO that no writer feeds holds nothing up: the window waits for it, showing what it
    // showed, and Esc leaves that as it was, without a word.
    void aFifoIsWaitedOnAndEscLeavesTheDocument() {
        QVERIFY(Start({Folder()}));
        const QStringList before = ShownRows();
        const QString strTitle = Frame()->windowTitle();
        CWhileReading esc(PressEsc);
        m_dialogs.m_openFiles = {FilePath("fifo.bsk")};
        const std::int64_t nPeak = PeakGrowth([] { Frame()->RouteCommand(ID_FILE_OPEN); });
        QVERIFY(esc.IsDone());
        QVERIFY(nPeak >= 0);
        QVERIFY(nPeak < 64 * kMiB);
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QVERIFY(Document()->GetFolder() == Folder());
        QCOMPARE(ShownRows(), before);
        QCOMPARE(Frame()->windowTitle(), strTitle);
    }

    // The window shows before its file is read, and Esc ends the program as a cancelled first
    // folder picker does.
    void aFifoOnTheCommandLineShowsTheWindowUntilEsc() {
        CWhileReading esc(PressEsc);
        QVERIFY(!Start({FilePath("fifo.bsk")}));
        QVERIFY(esc.IsDone());
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QVERIFY(theApp.m_pMainWnd == nullptr);
    }

    // A reading stopped by the user says nothing against the file: the list keeps offering it.
    void aRecentFileWhoseReadingIsStoppedStaysInTheList() {
        QVERIFY(Start({Folder()}));
        const std::string strPath = FilePath("stopped.bsk");
        QCOMPARE(::mkfifo(strPath.c_str(), 0600), 0);
        theApp.AddToRecentFileList(strPath);
        const QStringList before = ShownRows();
        CWhileReading esc(PressEsc);
        Frame()->RouteCommand(ID_FILE_MRU_FILE1);
        QVERIFY(esc.IsDone());
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QCOMPARE(ShownRows(), before);
        QCOMPARE(theApp.GetRecentFileList()[0], strPath);
    }

    // The file was a result file when it was opened; it became a FIFO that feeds what is not
    // a whole export: it is refused, and the list offers it no more.
    void aRecentFileThatBecameAFifoOfNoExportIsRefusedAndDropped() {
        QVERIFY(Start({Folder()}));
        const std::string strPath = FilePath("was-a-result.bsk");
        {
            CScanResult result;
            result.m_strFolder = Folder("/sub");
            std::ofstream(strPath, std::ios::binary) << CResultFile::Store(result);
        }
        QVERIFY(theApp.OpenDocumentFile(strPath) != nullptr);
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Document()->GetFolder(), Folder());
        const QStringList before = ShownRows();
        QCOMPARE(theApp.GetRecentFileList()[0], strPath);
        QVERIFY(QFile::remove(QString::fromStdString(strPath)));
        QCOMPARE(::mkfifo(strPath.c_str(), 0600), 0);

        CWhileReading feed([&strPath] {
            const CFileDescriptor fifo(::open(strPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            return fifo.IsOpen() &&
                   fifo.WriteAll("[1,0,{\"progname\":\"cut\"},[{\"name\":\"/x\"}") == 0;
        });
        Frame()->RouteCommand(ID_FILE_MRU_FILE1);
        QVERIFY(feed.IsDone());
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY2(
            m_dialogs.m_messages[0].contains(QStringLiteral("エクスポートとして読めませんでした")),
            qPrintable(m_dialogs.m_messages[0]));
        QCOMPARE(Document()->GetFolder(), Folder());
        QCOMPARE(ShownRows(), before);
        const CRecentFileList& recent = theApp.GetRecentFileList();
        for (int i = 0; i < recent.GetSize(); ++i) {
            QVERIFY(recent[i] != strPath);
        }
    }
};

QTEST_MAIN(HostileFileTest)
#include "hostilefile_test.moc"
