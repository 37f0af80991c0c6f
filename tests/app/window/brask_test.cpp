// SPDX-License-Identifier: MIT
// The application's flows, headless, with every dialog answered by a script.
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWhatsThis>
#include <QtTest>
#include <fstream>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/fakelauncher.h"
#include "app/support/testfiles.h"
#include "base/braskinfo.h"
#include "files/resultfile.h"
#include "fw/doctemplate.h"
#include "fw/processlauncher.h"
#include "fw/resstring.h"

namespace {

// Reads through stream buffer iterators, which skip no white space and keep NUL bytes. A file that
// cannot be opened gives an empty string, not a failure.
std::string ReadBytes(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes can be read back by the very next line. Errors are not reported here; a test notices
// them by what it reads later.
void WriteBytes(const std::string& strPath, const std::string& bytes) {
    std::ofstream(strPath, std::ios::binary) << bytes;
}

}  // namespace

// Runs the real application object against fake dialogs and small folders. A test queues answers
// in m_dialogs, calls Start, sends commands or keys to Frame(), then reads the outcome from
// Document(), List() and what the dialogs recorded. The dialogs are reset before each test and the
// instance is ended after it, but the settings and the files in m_files last for the whole run, so
// a test that needs a clean recent file list or default widths has to see to that itself.
class BraskAppTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    // The arguments are set before InitInstance runs. The result is false when there is no window
    // to go on with: the first picker was cancelled, or -Unregister did its work.
    bool Start(std::vector<std::string> args) {
        theApp.SetArguments(std::move(args));
        return theApp.InitInstance();
    }
    // Keys reach the shortcuts of the active window only.
    void Activate() const {
        // A failed check in this helper returns from the helper only; the calling test is marked
        // as failed but runs on.
        QApplication::setActiveWindow(Frame());
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
    }
    // The parts are joined without a separator, so pszRelative starts with a slash:
    // Folder("/sub"). Without an argument it is the top folder, with no slash at the end.
    std::string Folder(const char* pszRelative = "") const {
        return (m_tree.path() + QLatin1String(pszRelative)).toStdString();
    }
    // Gives the path only and creates nothing.
    std::string ResultFile(const char* pszName) const {
        return m_files.filePath(QString::fromLatin1(pszName)).toStdString();
    }
    // A result file whose folder is strFolder and whose entries are long out of date.
    std::string StaleResultFile(const char* pszName, const std::string& strFolder) {
        // The total of 12345 and the entry "gone" match nothing on the disk, so a test that still
        // finds them knows that the folder was not scanned again. A file of the same name is
        // overwritten.
        CScanResult stale;
        stale.m_strFolder = strFolder;
        stale.m_nTotalBytes = 12345;
        stale.m_entries.AddTail(CUsageEntry{strFolder + "/gone", 12345, 1000.0, 0});
        const std::string strPath = ResultFile(pszName);
        WriteBytes(strPath, CResultFile::Store(stale));
        return strPath;
    }
    // Every row's item data names a live entry, and the rows are the entries in reverse,
    // then the children that a result file opened had and that are gone.
    void VerifyRowsMatchDocument() const {
        // The live entries fill the first rows and the gone ones the rest, so the entry count is
        // also the first row of the gone part.
        const CUsageEntryList& entries = Document()->GetEntries();
        const CUsageEntryList& gone = Document()->GetComparison().GetGone();
        QCOMPARE(List().GetItemCount(), entries.GetCount() + gone.GetCount());
        for (int nRow = entries.GetCount(); nRow < List().GetItemCount(); ++nRow) {
            QCOMPARE(List().GetItemText(nRow, CColumnLayout::kChangeColumn),
                     QStringLiteral("削除"));
        }
        // Starts one past the last live row and steps down before each comparison: with two
        // entries the head is expected in row 1 and the tail in row 0.
        int nRow = entries.GetCount();
        for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
            // GetNext moves pos on, so the position of the entry at hand is copied first.
            const POSITION posEntry = pos;
            entries.GetNext(pos);
            QCOMPARE(List().GetItemData(--nRow), posEntry);
        }
    }

    // Holds a.txt (10 bytes), sub/b (30) and sub/deeper/c (1,234,560). Tests expect these totals
    // as literals, so none of them may change the files.
    QTemporaryDir m_tree;
    QTemporaryDir m_elsewhere;  // three files, outside m_tree
    // For result files, kept apart from m_tree so that writing one does not change a total that
    // the tests expect.
    QTemporaryDir m_files;
    // Handed to Isolate as the place for the settings. It lives as long as the test object, so
    // what one start stores the next one reads, also across tests.
    QTemporaryDir m_settings;
    // Plays the user: answers are taken from its queues, and an empty queue counts as a cancel.
    // Titles, messages and proposed names are recorded for the checks.
    CFakeDialogs m_dialogs;

private slots:
    // Runs once, before the first test. Isolate comes first, ahead of any start of the
    // application.
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        QDir(m_tree.path()).mkpath(QStringLiteral("sub/deeper"));
        // The sizes add up to 30 + 1,234,560 = 1,234,590 for sub and 1,234,600 for the whole tree.
        // The files are holes, so these figures are lengths, not space taken on the disk.
        WriteSparseFile(m_tree.filePath(QStringLiteral("a.txt")), 10);
        WriteSparseFile(m_tree.filePath(QStringLiteral("sub/b")), 30);
        WriteSparseFile(m_tree.filePath(QStringLiteral("sub/deeper/c")), 1234560);
        for (const char* pszName : {"x", "y", "z"}) {
            WriteSparseFile(m_elsewhere.filePath(QLatin1String(pszName)), 5);
        }
    }

    // Runs before each test and each data row. Assigning in place empties the queues and records
    // and drops any m_onDialog handler, while the object that Isolate was given stays the same
    // one.
    void init() { m_dialogs = CFakeDialogs(); }

    // Runs after each test, a failed one too, and also after a start that returned false.
    void cleanup() { theApp.ExitInstance(); }

    // The plain start: a folder argument is scanned without asking, and title, rows and column
    // widths follow from the result.
    void aFolderOnTheCommandLineIsShownWithItsTotalInTheTitle() {
        QVERIFY(Start({Folder()}));
        QVERIFY(m_dialogs.m_folderTitles.isEmpty());
        QCOMPARE(Frame()->windowTitle(),
                 QString::fromStdString(Folder()) + " - 1,234,600 Bytes - BRASK");
        QCOMPARE(List().GetItemCount(), 2);
        VerifyRowsMatchDocument();
        QCOMPARE(List().GetColumnCount(), 4);
        Activate();
        // The first widths, the figures' columns at least as wide as their texts need, the
        // graph its first 400 pixels where the window has the room (else what the Name
        // column's 250 leave) and the Name column filling the rest of the window.
        const QFontMetrics metrics(List().font());
        QVERIFY(List().GetColumnWidth(1) >= std::max(120, metrics.horizontalAdvance("1,234,590")));
        QVERIFY(List().GetColumnWidth(2) >= std::max(60, metrics.horizontalAdvance("100.0 %")));
        // What the two figures' columns leave for the graph and the names.
        const int cxRoom =
            List().viewport()->width() - List().GetColumnWidth(1) - List().GetColumnWidth(2);
        // With 700 pixels of room the graph gets its 400 and the names 300. With 500 each gets
        // 250. With 300 the graph stops at 100 and the names at 250, which together are wider than
        // the window.
        QCOMPARE(List().GetColumnWidth(3), std::clamp(cxRoom - 250, 100, 400));
        QCOMPARE(List().GetColumnWidth(0), std::max(250, cxRoom - List().GetColumnWidth(3)));
        // A width the user dragged stays through later updates.
        List().header()->resizeSection(3, 200);
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
        QCOMPARE(List().GetColumnWidth(3), 200);
        // Looks the row up by its text, so that these checks do not depend on the order of the
        // rows.
        const int nSub = List().GetItemText(0, 0) == "sub" ? 0 : 1;
        QCOMPARE(List().GetItemText(nSub, 1), QStringLiteral("1,234,590"));
        // 1,234,590 of 1,234,600 bytes is 99.999 %, which one decimal place rounds up to 100.0.
        QCOMPARE(List().GetItemText(nSub, 2), QStringLiteral("100.0 %"));
    }

    // Three starts share one settings file: the first stores, the second must restore, and the
    // third gets widths too small to use.
    void columnWidthsAndTheWindowsPlaceAreRemembered() {
        QVERIFY(Start({Folder()}));
        Frame()->show();
        // Wide enough for every column: a narrower window narrows the graph.
        Frame()->setGeometry(QRect(QPoint(30, 40), QSize(1000, 450)));
        List().header()->resizeSection(3, 321);
        List().header()->resizeSection(1, 150);
        // Read back instead of assumed, since the window system may place the window differently
        // from what was asked.
        const QRect placement = Frame()->geometry();
        // This column was not resized and its width depends on the font, so the expected value is
        // taken from the list.
        const QString strShare = QString::number(List().GetColumnWidth(2));
        QVERIFY(Frame()->close());
        theApp.ExitInstance();
        // Opens the application's own settings file; format, scope and both names have to match
        // the ones it uses.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Brask Project/brask",
                           "Brask");
        QVERIFY(settings.contains("Window/Geometry"));
        // The Name column's width is left out, because that column takes whatever room remains.
        QCOMPARE(settings.value("Columns/Widths").toStringList().mid(1),
                 (QStringList{"150", strShare, "321"}));

        QVERIFY(Start({Folder("/sub")}));
        QCOMPARE(Frame()->geometry(), placement);
        QCOMPARE(List().GetColumnWidth(1), 150);
        QCOMPARE(List().GetColumnWidth(3), 321);
        // Widths the texts do not fit in are widened.
        settings.setValue("Columns/Widths", QStringList{"250", "3", "3", "400"});
        // Writes the planted widths to the file before the next start reads them.
        settings.sync();
        theApp.ExitInstance();
        QVERIFY(Start({Folder()}));
        const QFontMetrics metrics(List().font());
        // Fitting means the text's own width plus 12 pixels, far above the planted 3.
        QVERIFY(List().GetColumnWidth(1) >= metrics.horizontalAdvance("1,234,590") + 12);
        QVERIFY(List().GetColumnWidth(2) >= metrics.horizontalAdvance("100.0 %") + 12);
        Frame()->close();  // leaves the first widths for the tests that follow
        // Removed after the close and not before, so that nothing the close stores is left for the
        // next test.
        settings.remove("Columns");
        settings.remove("Window");
    }

    // Going up is tried by key from sub/deeper to sub, then at the root, where it must do nothing.
    void upFollowsTheTitleAndIsDisabledAtTheRoot() {
        QVERIFY(Start({Folder("/sub/deeper")}));
        Activate();
        QTest::keyClick(Frame(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(Document()->GetFolder(), Folder("/sub"));
        QVERIFY(Frame()->windowTitle().startsWith(QString::fromStdString(Folder("/sub")) +
                                                  " - 1,234,590 Bytes"));
        VerifyRowsMatchDocument();

        // The document is told its folder directly instead of climbing there, so the views have to
        // be updated by hand.
        Document()->SetFolder(std::string(1, '/'));
        Document()->UpdateAllViews(nullptr);
        QVERIFY(!Frame()->GetAction(ID_GO_UP)->isEnabled());
        // The greyed action alone is not enough: neither the command routed directly nor its key
        // may leave the root.
        Frame()->RouteCommand(ID_GO_UP);
        QTest::keyClick(Frame(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(Document()->GetFolder(), std::string("/"));
    }

    // No folder is queued, so the picker returns a cancel; InitInstance then fails and leaves no
    // main window behind.
    void cancellingTheFirstPickerEndsTheProgram() {
        QVERIFY(!Start({}));
        QCOMPARE(m_dialogs.m_folderTitles, QStringList{QStringLiteral("フォルダを選んでください")});
        QVERIFY(theApp.m_pMainWnd == nullptr);
    }

    void aNewFolderIsScannedOnceAndACancelChangesNothing() {
        m_dialogs.m_folders = {Folder("/sub")};
        QVERIFY(Start({}));
        QCOMPARE(Document()->GetFolder(), Folder("/sub"));
        // The reference is taken before ID_FILE_NEW and read after it, which relies on the
        // document object staying the same when a new folder is chosen.
        CScanProgress& progress = Document()->GetScanProgress();
        VerifyRowsMatchDocument();

        // A folder that nothing kept holds: one walk counts its three files; a second scan
        // would come from what was kept and count none.
        const std::string strElsewhere = m_elsewhere.path().toStdString();
        m_dialogs.m_folders = {strElsewhere};
        Frame()->RouteCommand(ID_FILE_NEW);
        QCOMPARE(progress.GetFiles(), std::uint64_t(3));
        // The queue's single answer was used by the command above, so this picker is cancelled;
        // folder and rows must stay as they were.
        Frame()->RouteCommand(ID_FILE_NEW);  // cancelled
        QCOMPARE(Document()->GetFolder(), strElsewhere);
        QCOMPARE(List().GetItemCount(), 3);
    }

    // A result file supplies the folder, while the figures come from a fresh scan: 1,234,590 has
    // to replace the stored 12345. Saving then writes the fresh result over the file.
    void openingAResultFileRescansItsFolderAndSaveRewritesIt() {
        QVERIFY(Start({Folder()}));
        const std::string strFile = StaleResultFile("stale.bsk", Folder("/sub"));
        QVERIFY(theApp.OpenDocumentFile(strFile) != nullptr);
        QCOMPARE(Document()->GetFolder(), Folder("/sub"));
        QCOMPARE(Document()->GetResult().m_nTotalBytes, std::uint64_t(1234590));
        QVERIFY(Frame()->windowTitle().startsWith(QString::fromStdString(Folder("/sub")) +
                                                  " - 1,234,590"));
        VerifyRowsMatchDocument();

        Frame()->RouteCommand(ID_FILE_SAVE);
        QVERIFY(m_dialogs.m_proposedNames.empty());  // saved where it came from
        QCOMPARE(ReadBytes(strFile), CResultFile::Store(Document()->GetResult()));
        // The count takes 4 bytes, the folder a length byte and its text, the total 8; each entry
        // adds a length byte, its path and 8 + 8 + 4. A folder "/d" with the one entry "/d/a"
        // would make 15 + 25 = 40 bytes. One length byte holds only for short paths, as these are.
        std::size_t nExpected = 4 + 1 + Folder("/sub").size() + 8;
        for (POSITION pos = Document()->GetEntries().GetHeadPosition(); pos != 0;) {
            nExpected +=
                1 + Document()->GetResult().PathOf(Document()->GetEntries().GetNext(pos)).size() +
                8 + 8 + 4;
        }
        QCOMPARE(ReadBytes(strFile).size(), nExpected);
    }

    // Save As opens in the folder of the last result file, or in the home folder; never in
    // the working folder.
    void saveAsProposesTheFolderNameAndAddsTheExtension() {
        // Wipes the list that earlier tests filled, since a recent file would decide the proposed
        // folder. The start ends with a message, which is cleared so as not to mix with this
        // test's own.
        QVERIFY(!Start({"-Unregister"}));  // no recent files
        theApp.ExitInstance();
        m_dialogs.m_messages.clear();
        const std::string strHome = QDir::homePath().toStdString();
        const QString strOld = QDir::currentPath();
        // The working folder is moved away from home so that a proposal based on it would show.
        QDir::setCurrent(m_tree.path());
        QVERIFY(Start({Folder("/sub")}));
        // Given without an extension on purpose; the document's path must end up as chosen.bsk.
        m_dialogs.m_saveFiles = {ResultFile("chosen")};
        Frame()->RouteCommand(ID_FILE_SAVE);  // no file yet: asks for a name
        // Put back before the comparisons below, because a failed one returns from the test at
        // once.
        QDir::setCurrent(strOld);
        QCOMPARE(m_dialogs.m_proposedNames, std::vector<std::string>{strHome + "/sub.bsk"});
        const std::string strSaved = ResultFile("chosen.bsk");
        QCOMPARE(Document()->GetPathName(), strSaved);
        // Opening it again shows that the file was really written, under the name with the
        // extension.
        QVERIFY(theApp.OpenDocumentFile(strSaved) != nullptr);
        QCOMPARE(Document()->GetFolder(), Folder("/sub"));

        Document()->SetFolder(std::string(1, '/'));
        // An empty optional is a cancel; the name proposed before it is still recorded.
        m_dialogs.m_saveFiles = {std::nullopt};
        Frame()->RouteCommand(ID_FILE_SAVE_AS);
        // The root has no last path component to serve as a name, so "root" is used. The folder is
        // that of the document's current file.
        QCOMPARE(m_dialogs.m_proposedNames.back(), ResultFile("root.bsk"));

        // A new document has no file: the most recent one shows the way.
        m_dialogs.m_folders = {Folder()};
        Frame()->RouteCommand(ID_FILE_NEW);
        QVERIFY(Document()->GetPathName().empty());
        m_dialogs.m_saveFiles = {std::nullopt};
        Frame()->RouteCommand(ID_FILE_SAVE_AS);
        QCOMPARE(m_dialogs.m_proposedNames.back(),
                 m_files.path().toStdString() + "/" + m_tree.path().section('/', -1).toStdString() +
                     ".bsk");
    }

    void theFolderPickerOpensInTheFolderShown() {
        m_dialogs.m_folders = {Folder("/sub")};
        QVERIFY(Start({}));
        // The starting folder is recorded even when it is empty, so the list holds one empty
        // string and is not itself empty.
        QCOMPARE(m_dialogs.m_folderStarts, std::vector<std::string>{""});  // nothing shown yet
        m_dialogs.m_folders = {std::nullopt};
        Frame()->RouteCommand(ID_FILE_NEW);
        QCOMPARE(m_dialogs.m_folderStarts.back(), Folder("/sub"));
    }

    // The message names the kind of failure: a file cut short is not one of ours, a length
    // beyond what a string may hold could not be opened.
    void aFailedLoadReportsItsKindAndNeverKeepsStaleRows_data() {
        QTest::addColumn<int>("cut");         // bytes cut off the end of a result file
        QTest::addColumn<QByteArray>("hex");  // or, when given, the whole file
        QTest::addColumn<QString>("message");
        const QByteArray tooLong = "ff ffffffffffff 00000080 00000000";  // a 64-bit length
        // An entry ends in a 4-byte field, so taking 3 bytes off stops the reading inside the last
        // record.
        QTest::newRow("cut in a record")
            << 3 << QByteArray() << CResString::Load(AFX_IDP_FAILED_INVALID_FORMAT);
        // More than the file holds, which makes the test keep just 2 bytes, fewer than the 4 of
        // the count.
        QTest::newRow("cut in the count")
            << 10000 << QByteArray() << CResString::Load(AFX_IDP_FAILED_INVALID_FORMAT);
        QTest::newRow("64-bit length of the folder")
            << 0 << "01000000 " + tooLong << CResString::Load(AFX_IDP_FAILED_TO_OPEN_DOC);
        QTest::newRow("64-bit length of an entry")
            << 0
            << "02000000 022f64 0900000000000000"
               " 042f642f61 0900000000000000 0000000000408f40 00000000 " +
                   tooLong
            << CResString::Load(AFX_IDP_FAILED_TO_OPEN_DOC);
    }
    // The application first shows a good folder, then is given the damaged file. The load has to
    // fail with the one expected message and must not leave rows that point to entries already
    // deleted.
    void aFailedLoadReportsItsKindAndNeverKeepsStaleRows() {
        QFETCH(int, cut);
        QFETCH(QByteArray, hex);
        QFETCH(QString, message);
        QVERIFY(Start({Folder()}));
        std::string bytes = ReadBytes(StaleResultFile("broken.bsk", Folder("/sub")));
        if (!hex.isEmpty()) {
            // fromHex skips the blanks, which are there only to keep the data readable.
            bytes = QByteArray::fromHex(hex).toStdString();
        } else {
            // The sizes are compared before subtracting because they are unsigned: 10000 taken
            // from a smaller size would wrap round to a huge length.
            bytes.resize(bytes.size() > static_cast<std::size_t>(cut)
                             ? bytes.size() - static_cast<std::size_t>(cut)
                             : 2);
        }
        WriteBytes(ResultFile("broken.bsk"), bytes);

        QVERIFY(theApp.OpenDocumentFile(ResultFile("broken.bsk")) == nullptr);
        QCOMPARE(m_dialogs.m_messages, QStringList{message});
        QCOMPARE(m_dialogs.m_folderTitles.size(), 1);  // the picker follows, and was cancelled
        VerifyRowsMatchDocument();
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            // Looks each row's position up in the document's list, so a row kept from before the
            // load is found out. With no rows at all this holds as well.
            QVERIFY(Document()->GetEntries().Find(List().GetItemData(nRow)) != nullptr);
        }
    }

    // An empty file is neither an error nor an empty result: opening it succeeds, says nothing and
    // leaves the folder as it was.
    void anEmptyFileChangesNothing() {
        QVERIFY(Start({Folder("/sub")}));
        WriteBytes(ResultFile("empty.bsk"), std::string());
        QVERIFY(theApp.OpenDocumentFile(ResultFile("empty.bsk")) != nullptr);
        QCOMPARE(Document()->GetFolder(), Folder("/sub"));
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // Five files are opened for four places. The newest goes to the front, so r5 comes first, r2
    // last, and r1 drops out.
    void theRecentFileListKeepsTheLastFourAndUnregisterRemovesIt() {
        QVERIFY(Start({Folder()}));
        for (const char* pszName : {"r1.bsk", "r2.bsk", "r3.bsk", "r4.bsk", "r5.bsk"}) {
            QVERIFY(theApp.OpenDocumentFile(StaleResultFile(pszName, Folder())) != nullptr);
        }
        QMenu* pFileMenu = Frame()->menuBar()->actions().at(0)->menu();
        // Stands in for opening the menu, so that its entries are brought up to date before they
        // are read.
        emit pFileMenu->aboutToShow();
        QStringList shown;
        for (UINT nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_FILE4; ++nID) {
            QVERIFY(pFileMenu->actions().contains(Frame()->GetAction(nID)));
            shown << Frame()->GetAction(nID)->text();
        }
        QVERIFY(shown[0].startsWith("&1 ") && shown[0].endsWith("r5.bsk"));
        QVERIFY(shown[3].startsWith("&4 ") && shown[3].endsWith("r2.bsk"));
        // The instance is ended before the settings are read, so that the list has been stored by
        // then.
        theApp.ExitInstance();

        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Brask Project/brask",
                           "Brask");
        QCOMPARE(settings.value("Recent File List/File1").toString().toStdString(),
                 ResultFile("r5.bsk"));
        QCOMPARE(settings.value("Recent File List/File4").toString().toStdString(),
                 ResultFile("r2.bsk"));

        // Unregistering reports false although it succeeded, since no window is to follow.
        QVERIFY(!Start({"-Unregister"}));
        QCOMPARE(m_dialogs.m_messages.back(), CResString::Load(AFX_IDS_UNREGISTERED));
        theApp.ExitInstance();
        // The whole file must be gone, not just its keys. The settings object above has only read,
        // so it does not write the file again when it is destroyed.
        QVERIFY(!QFile::exists(settings.fileName()));

        QVERIFY(Start({Folder()}));
        emit Frame()->menuBar()->actions().at(0)->menu()->aboutToShow();
        QCOMPARE(Frame()->GetAction(ID_FILE_MRU_FILE1)->text(),
                 QStringLiteral("最近使ったファイル"));
        // With no recent files the first entry stays in the menu as a disabled placeholder.
        QVERIFY(!Frame()->GetAction(ID_FILE_MRU_FILE1)->isEnabled());
    }

    void menusToolBarAndStatusBarCarryTheirTexts() {
        QVERIFY(Start({Folder()}));
        QStringList titles;
        for (QAction* pMenu : Frame()->menuBar()->actions()) {
            titles << pMenu->text();
        }
        QCOMPARE(titles, (QStringList{"ファイル(&F)", "表示(&V)", "ヘルプ(&H)"}));
        QCOMPARE(Frame()->GetAction(ID_FILE_NEW)->text(), QStringLiteral("新規作成(&N)\tCtrl+N"));
        QCOMPARE(Frame()->GetAction(ID_APP_EXIT)->statusTip(),
                 QStringLiteral("アプリケーションを終了し、ファイルの保存を指示\\終了"));
        QCOMPARE(Frame()->GetAction(ID_GO_UP)->statusTip(), QStringLiteral("1つ上のﾃﾞｨﾚｸﾄﾘへ"));
        QCOMPARE(Frame()->GetAction(ID_FILE_SAVE)->toolTip(), QStringLiteral("保存"));

        QList<UINT> buttons;
        for (QAction* pAction : Frame()->GetToolBar().actions()) {
            // An action carries its command ID as data; separators have none of their own and are
            // entered as ID_SEPARATOR to check the grouping too.
            buttons << (pAction->isSeparator() ? ID_SEPARATOR : pAction->data().toUInt());
        }
        QCOMPARE(buttons, (QList<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
                                       ID_GO_BACK, ID_GO_FORWARD, ID_GO_UP, ID_SEPARATOR,
                                       ID_APP_ABOUT, ID_CONTEXT_HELP}));

        CStatusBar& status = Frame()->GetStatusBar();
        QCOMPARE(status.GetPaneCount(), 8);
        QCOMPARE(status.GetPaneText(0),
                 QStringLiteral("ヘルプを表示するには F1 キーを押してください。"));
        QWidget* pButton = Frame()->GetToolBar().widgetForAction(Frame()->GetAction(ID_FILE_OPEN));
        // No real pointer moves in a headless run, so the button is sent the enter event itself.
        // Its status tip then replaces the idle text in the first pane.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(pButton, &enter);
        QCOMPARE(status.GetPaneText(0), QStringLiteral("既存のファイルを開く"));
    }

    // What a screen reader calls them (see also the AT-SPI test of the window).
    void theListBarsButtonsAndPanesHaveAccessibleNames() {
        QVERIFY(Start({Folder()}));
        QCOMPARE(List().accessibleName(), QStringLiteral("フォルダの中身の一覧"));
        QCOMPARE(Frame()->GetToolBar().accessibleName(), QStringLiteral("ツール バー"));
        QStringList buttons;
        for (QAction* pAction : Frame()->GetToolBar().actions()) {
            if (!pAction->isSeparator()) {
                buttons << Frame()->GetToolBar().widgetForAction(pAction)->accessibleName();
            }
        }
        QCOMPARE(buttons, (QStringList{"新規作成", "開く", "上書き保存", "戻る", "進む",
                                       "1つ上のディレクトリへ", "バージョン情報", "ヘルプ"}));
        CStatusBar& status = Frame()->GetStatusBar();
        QCOMPARE(status.accessibleName(), QStringLiteral("ステータス バー"));
        QStringList panes;
        for (const QLabel* pPane : status.findChildren<QLabel*>()) {
            // Some panes have no accessible name and give their meaning as the description
            // instead, so the description stands in when the name is empty.
            panes << (pPane->accessibleName().isEmpty() ? pPane->accessibleDescription()
                                                        : pPane->accessibleName());
        }
        QCOMPARE(panes,
                 (QStringList{"メッセージ", "比較している結果ファイル", "集計方法", "空き領域",
                              "ゴミ箱の中身", "Caps Lock", "Num Lock", "Scroll Lock"}));
        // The menus keep their texts with the keys.
        QCOMPARE(Frame()->GetAction(ID_FILE_NEW)->text(), QStringLiteral("新規作成(&N)\tCtrl+N"));
        // Each row says folder or file in words.
        const QAbstractItemModel& model = *List().model();
        // Rows are committed before the model is read directly, past the list's own accessors.
        List().CommitRows();
        QStringList rows;
        for (int nRow = 0; nRow < model.rowCount(); ++nRow) {
            rows << model.index(nRow, 0).data(Qt::AccessibleTextRole).toString();
        }
        // Sorted so that the order of the rows does not matter here.
        rows.sort();
        QCOMPARE(rows, (QStringList{"ファイル a.txt、10 バイト、0.0 %",
                                    "フォルダ sub、1,234,590 バイト、100.0 %"}));
    }

    void commandsReachViewDocumentFrameAndApplication() {
        QVERIFY(Start({Folder("/sub")}));
        Activate();
        QStringList aboutTexts;
        // Called with each dialog while it is open, the only time its labels can be read. It
        // refers to the local aboutTexts and stays set until init replaces m_dialogs.
        m_dialogs.m_onDialog = [&aboutTexts](QDialog& dialog) {
            for (const QLabel* pLabel : dialog.findChildren<QLabel*>()) {
                aboutTexts << pLabel->text();
            }
        };
        Frame()->RouteCommand(ID_APP_ABOUT);  // application
        QCOMPARE(m_dialogs.m_dialogTitles, QStringList{QStringLiteral("バージョン情報 Brask")});
        QVERIFY(aboutTexts.contains(QStringLiteral("BRASK Version " BRASK_VERSION ".")));
        QVERIFY(aboutTexts.contains(QStringLiteral("Copyright (C) " BRASK_COPYRIGHT)));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(BRASK_APP_ID));
        Frame()->RouteCommand(ID_VIEW_STATUS_BAR);  // frame
        QVERIFY(!Frame()->GetStatusBar().isVisible());
        QVERIFY(!Frame()->GetAction(ID_VIEW_STATUS_BAR)->isChecked());
        Frame()->RouteCommand(ID_VIEW_STATUS_BAR);
        QVERIFY(Frame()->GetAction(ID_VIEW_STATUS_BAR)->isChecked());
        // Cancelled at once: a proposed name is proof enough that the command reached the
        // document.
        m_dialogs.m_saveFiles = {std::nullopt};
        Frame()->RouteCommand(ID_FILE_SAVE_AS);  // document
        QCOMPARE(m_dialogs.m_proposedNames.size(), std::size_t(1));
        Frame()->RouteCommand(ID_GO_UP);  // view
        QCOMPARE(Document()->GetFolder(), Folder());

        // Keys of commands that nobody handles are taken and change nothing.
        for (QKeySequence::StandardKey key :
             {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo}) {
            QTest::keySequence(Frame(), key);
        }
        QTest::keyClick(Frame(), Qt::Key_F6);
        QCOMPARE(Document()->GetFolder(), Folder());
        // Also with the list focused: Ctrl+C copies nothing.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The list gets the focus and a selected row, the state in which an item view would copy
        // the row's text by itself.
        List().setFocus();
        List().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        QTest::keySequence(&List(), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(List().GetItemCount(), 2);
    }

    void helpOpensThePageAndShiftF1EntersWhatsThis() {
        // Takes the place of the process launcher: it keeps each argument list and returns 0 as if
        // the program had started, so no browser opens.
        struct CRecordingLauncher : CProcessLauncher {
            int Start(const std::vector<std::string>& argv,
                      CProgramWatch::FailureHandler) override {
                m_started.push_back(argv);
                return 0;
            }
            // No desktop names an application for the page.
            std::optional<std::string> Capture(const std::vector<std::string>&) override {
                return std::nullopt;
            }
            std::vector<std::vector<std::string>> m_started;
        } launcher;
        {
            // In force only inside this block. The launcher is declared outside, so it outlives
            // its use and its records can be checked afterwards.
            const CScopedLauncher recording(&launcher);
            QVERIFY(Start({Folder()}));
            Activate();
            QTest::keyClick(Frame(), Qt::Key_F1);
            Frame()->RouteCommand(ID_HELP_FINDER);
        }
        // F1 and the menu's command each start one program, with the page as the only argument.
        QCOMPARE(launcher.m_started.size(), std::size_t(2));
        QCOMPARE(launcher.m_started[0].size(), std::size_t(2));
        QCOMPARE(launcher.m_started[0][0], std::string("xdg-open"));
        QVERIFY(QFile::exists(QString::fromStdString(launcher.m_started[0][1])));
        QVERIFY(launcher.m_started[0][1].ends_with("/help/index.html"));
        QVERIFY(m_dialogs.m_messages.isEmpty());

        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        // The mode belongs to the whole application, so it is left here before the test goes on.
        QWhatsThis::leaveWhatsThisMode();
        QVERIFY(!List().whatsThis().isEmpty());
        QVERIFY(!Frame()->GetStatusBar().whatsThis().isEmpty());
        for (QAction* pAction : Frame()->GetToolBar().actions()) {
            QVERIFY(pAction->isSeparator() || !pAction->whatsThis().isEmpty());
        }
    }

    void whatsThisModeSaysToPickAnObject() {
        QVERIFY(Start({Folder()}));
        Activate();
        CStatusBar& status = Frame()->GetStatusBar();
        // Taken before the mode begins, to compare with once it ends.
        const QString strIdle = status.GetPaneText(0);
        const QString strPick = QStringLiteral("ヘルプを使用するオブジェクトを選択");
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QCOMPARE(status.GetPaneText(0), strPick);
        QWhatsThis::leaveWhatsThisMode();  // as a click on an object does
        QCOMPARE(status.GetPaneText(0), strIdle);
        Frame()->RouteCommand(ID_CONTEXT_HELP);  // the tool bar's button
        QCOMPARE(status.GetPaneText(0), strPick);
        // Second way out of the mode; the idle text must come back here just as after the click.
        QTest::keyClick(Frame(), Qt::Key_Escape);
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QCOMPARE(status.GetPaneText(0), strIdle);
    }

    // Qt's own texts come from qt6-translations-l10n, whatever the locale says.
    void qtsOwnButtonsAndDialogsSpeakJapanese() {
        // The C locale rules out that Japanese texts come from the locale. The system's own is put
        // back at the end for the tests that follow.
        QLocale::setDefault(QLocale::c());
        QVERIFY(Start({Folder()}));
        // Made after the start, because the buttons take their texts when they are created and the
        // translations must be loaded by then.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
                 QStringLiteral("アドレス:"));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("印刷"));
        QCOMPARE(QCoreApplication::translate("QWhatsThisAction", "What's This?"),
                 QStringLiteral("ヒント"));
        QLocale::setDefault(QLocale::system());
    }

    void aMissingHelpPageIsReportedWithItsPath() {
        QVERIFY(Start({Folder()}));
        // Both candidates are missing, and the message names the first.
        theApp.SetHelpFileCandidates({"/nonexistent/help.html", "/nonexistent/other.html"});
        Frame()->RouteCommand(ID_HELP);
        QCOMPARE(m_dialogs.m_messages, QStringList{CResString::Load(AFX_IDP_FAILED_TO_LAUNCH_HELP) +
                                                   "\n/nonexistent/help.html"});
    }

    void aMissingBrowserIsNamedBesideTheHelpPage() {
        QVERIFY(Start({Folder()}));
        CFakeLauncher launcher;
        // Starting xdg-open fails with ENOENT, the error for a program that does not exist.
        launcher.m_errors = {{"xdg-open", ENOENT}};
        const std::string strPage = ResultFile("help.html");
        // The page does exist, so the browser is the only thing missing and the message has to say
        // so.
        WriteBytes(strPage, "<html></html>");
        theApp.SetHelpFileCandidates({strPage});
        Frame()->RouteCommand(ID_HELP);
        QCOMPARE(m_dialogs.m_messages,
                 QStringList{
                     CResString::Load(AFX_IDP_FAILED_TO_LAUNCH_HELP) + "\n" +
                     QString::fromStdString(strPage) +
                     "\nプログラム xdg-open が見つからないため、起動できませんでした。\n"
                     "xdg-open は xdg-utils パッケージに入っています。インストールしてください。"});
    }

    // The message keeps its text and names the file; the program ends with status 1.
    void aResultFileOnTheCommandLineThatCannotBeOpenedIsNamedAndExits1_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no such file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << CResString::Load(AFX_IDP_FAILED_TO_OPEN_DOC);
        // The length is given because the data holds NUL bytes; without it the array would end at
        // the first of them.
        QTest::newRow("broken") << QByteArray("\x05\0\0\0", 4)
                                << CResString::Load(AFX_IDP_FAILED_INVALID_FORMAT);
    }
    void aResultFileOnTheCommandLineThatCannotBeOpenedIsNamedAndExits1() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        if (!content.isEmpty()) {
            WriteBytes(ResultFile("named.bsk"), content.toStdString());
        }
        const QString strOld = QDir::currentPath();
        // The argument is a bare name, yet the message is expected to give the full path.
        QDir::setCurrent(m_files.path());  // named as the user typed it, relative
        theApp.SetArguments({content.isEmpty() ? "missing.bsk" : "named.bsk"});
        // Run instead of Start, as the exit status is what matters here. It returns because the
        // start fails before there is a window.
        const int nStatus = theApp.Run();
        QDir::setCurrent(strOld);
        QCOMPARE(nStatus, 1);
        const std::string strPath = ResultFile(content.isEmpty() ? "missing.bsk" : "named.bsk");
        QCOMPARE(m_dialogs.m_messages,
                 QStringList{message + "\n" + QString::fromStdString(strPath)});
        QVERIFY(theApp.m_pMainWnd == nullptr);
        // The note was for that start only.
        QVERIFY(Start({Folder()}));
        // A later message must appear exactly as given, without the file name that was added to
        // the failed start's message.
        AfxMessageBox(QStringLiteral("later"));
        QCOMPARE(m_dialogs.m_messages.last(), QStringLiteral("later"));
    }

    void theRecentFileListHoldsAbsolutePaths() {
        StaleResultFile("relative.bsk", Folder());
        QDir(m_files.path()).mkpath("sub");
        const QString strOld = QDir::currentPath();
        QDir::setCurrent(m_files.path());
        // Results are kept in variables and checked only after the working folder is back, since a
        // failed check would return before restoring it.
        const bool bStarted = Start({"relative.bsk"});
        // Leads to the same file by a detour through sub, which is why that folder was made above.
        // It is tried only if the start succeeded.
        const bool bOpened = bStarted && theApp.OpenDocumentFile("./sub/../relative.bsk");
        QDir::setCurrent(strOld);
        QVERIFY(bStarted && bOpened);
        // Both ways of naming it are one entry, and no entry is relative.
        const CRecentFileList& recent = theApp.GetRecentFileList();
        QCOMPARE(recent[0], ResultFile("relative.bsk"));
        // Earlier tests may have left other files in the list; each must be absolute and none may
        // be the same file again.
        for (int i = 1; i < recent.GetSize(); ++i) {
            QVERIFY(recent[i].starts_with('/'));
            QVERIFY(recent[i] != recent[0]);
        }
        // It opens from any folder.
        emit Frame()->menuBar()->actions().at(0)->menu()->aboutToShow();
        // By now the working folder is a different one, so a relative entry would not be found.
        Frame()->RouteCommand(ID_FILE_MRU_FILE1);
        QVERIFY(m_dialogs.m_messages.isEmpty());
        QCOMPARE(theApp.GetRecentFileList()[0], ResultFile("relative.bsk"));
    }
};

// Qt Test runs the slots in the order they are declared, which matters here because the tests
// share one settings file.
QTEST_MAIN(BraskAppTest)
#include "brask_test.moc"
