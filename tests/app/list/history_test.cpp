// SPDX-License-Identifier: MIT
// Back and Forward in the window: every way into another folder is one Back away, and Back
// brings the folder with its focused row and its scroll as they were.
#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "panes/largestfilestable.h"
#include "panes/overviewpane.h"

// Drives the window with keys, mouse buttons and menu commands on a temporary tree, and checks
// which folder, focused row and scroll Back and Forward bring. A case opens the window on the tree
// that init() has just written, moves with the real input events, and then reads the list and the
// document. Rows are committed after a move and before the list is read, which Key() and
// JumpToTheLargestFile() do themselves. The dialogs are answered from queues in m_dialogs, so an
// answer has to be pushed before the command that asks for it.
class HistoryTest : public QObject, private CAppHarness {
    Q_OBJECT

    static COverviewPane& Pane() { return *Frame()->GetOverview(); }
    // Waits up to ten seconds for three things together: an overview is there, none is being
    // built, and the one there is of the document's folder. Without the last, an overview left
    // from the folder before would end the wait too early.
    static void WaitForOverview() {
        QTRY_VERIFY_WITH_TIMEOUT(Pane().GetOverview() != nullptr && !Pane().IsBuilding() &&
                                     Pane().GetOverview()->GetFolder() == Document()->GetFolder(),
                                 10000);
    }
    QString Folder() const { return QString::fromStdString(Document()->GetFolder()); }
    // The search starts at -1, ahead of row 0, so that the first row can be found too.
    static QString FocusedName() {
        return List().GetItemText(List().GetNextItem(-1, LVNI_FOCUSED), 0);
    }
    static QString SelectedName() {
        return List().GetItemText(List().GetNextItem(-1, LVNI_SELECTED), 0);
    }
    // The row under the viewport's top left pixel, so a row scrolled half out of view still counts
    // as the top one.
    static QString TopName() { return List().GetItemText(List().indexAt(QPoint(0, 0)).row(), 0); }
    // Row strName focused, with row nTop at the top of the list.
    static void Place(const QString& strName, int nTop) {
        const int nRow = RowOf(strName);
        QVERIFY(nRow >= 0);
        List().SetItemState(nRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        // Scrolling comes last, so that the top row is nTop whatever the change of focus did to
        // the scroll.
        List().scrollTo(List().model()->index(nTop, 0), QAbstractItemView::PositionAtTop);
        // Fails when nTop is too near the end: a list can't scroll past its last row, so a
        // viewport of rows has to follow nTop.
        QCOMPARE(TopName(), List().GetItemText(nTop, 0));
    }
    // Alt is the default modifier, so Key(Qt::Key_Left) is Back and Key(Qt::Key_Right) is Forward.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
        QTest::keyClick(&List(), key, modifiers);
        List().CommitRows();
    }
    // Enter on the largest file of all, four levels down, as the largest files' table does.
    void JumpToTheLargestFile() {
        // The table is filled from the overview, so a search before that is there could find no
        // row.
        WaitForOverview();
        CLargestFilesTable& table = Pane().GetLargestFiles();
        // The table names files relative to the window's folder, so this path matches only in a
        // window opened on m_strRoot.
        const QList<QTreeWidgetItem*> rows = table.findItems(
            QStringLiteral("a/b/c/d/big.bin"), Qt::MatchExactly, CLargestFilesTable::kNameColumn);
        QCOMPARE(rows.size(), 1);
        table.setCurrentItem(rows[0]);
        QTest::keyClick(&table, Qt::Key_Return);
        List().CommitRows();
        QCOMPARE(Folder(), m_strDeep);
    }

    QTemporaryDir m_settings;
    // A new tree for each case, since some cases delete folders from theirs.
    std::unique_ptr<QTemporaryDir> m_pTree;
    QString m_strRoot;
    QString m_strDeep;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    // More rows than the window shows, so that the scroll is part of the place.
    void init() {
        // Drops answers and messages left by the case before. The assignment keeps the object
        // itself, the one that Isolate() was given.
        m_dialogs = CFakeDialogs();
        m_pTree = std::make_unique<QTemporaryDir>();
        m_strRoot = m_pTree->path();
        m_strDeep = m_strRoot + "/a/b/c/d";
        WriteFile(m_strDeep + "/big.bin", 200000);
        WriteFile(m_strDeep + "/small.bin", 10);
        WriteFile(m_strRoot + "/a/b/beside.bin", 10);
        // Two digits with a leading zero: "f00" to "f59", of 100 to 159 bytes. With "a" the root
        // has 61 rows.
        for (int i = 0; i < 60; ++i) {
            WriteFile(m_strRoot + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
        }
    }
    // Ends the window while its tree still exists; the next init() is what replaces the tree.
    void cleanup() { theApp.ExitInstance(); }

    // The case: one Alt+Left after the jump, not one Backspace a level.
    void oneBackReturnsFromTheLargestFileToTheRowAndScroll() {
        ShowWindow(m_strRoot);
        QVERIFY(!Document()->CanGoBack());
        // The focused row and the top row differ, so that a Back which restores one of them but
        // not the other fails.
        Place(QStringLiteral("f30"), 25);
        JumpToTheLargestFile();
        QCOMPARE(SelectedName(), QStringLiteral("big.bin"));

        List().setFocus();
        Key(Qt::Key_Left);
        QCOMPARE(Folder(), m_strRoot);
        QCOMPARE(FocusedName(), QStringLiteral("f30"));
        QCOMPARE(SelectedName(), QStringLiteral("f30"));
        QCOMPARE(TopName(), List().GetItemText(25, 0));
        QVERIFY(Document()->CanGoForward());

        Key(Qt::Key_Right);
        QCOMPARE(Folder(), m_strDeep);
        QCOMPARE(FocusedName(), QStringLiteral("big.bin"));
        QVERIFY(!Document()->CanGoForward());
        // Going Forward has to leave a place to go Back to as well, so a second Back works like
        // the first.
        Key(Qt::Key_Left);
        QCOMPARE(Folder(), m_strRoot);
    }

    // Each way into another folder records where the user was; Back undoes it, and Forward
    // Back.
    void everyMoveIsOneBackAway_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("start");
        // Also the row that Back has to focus again.
        QTest::addColumn<QString>("focused");  // where the move starts from
        QTest::addColumn<QString>("reached");
        for (const char* pszUp : {"Backspace", "Alt+Up", "Ctrl+U"}) {
            QTest::newRow(pszUp) << pszUp << "/a/b"
                                 << "beside.bin"
                                 << "/a";
        }
        // An empty start is the root itself: Enter on "a" leads from m_strRoot to m_strRoot +
        // "/a".
        QTest::newRow("Enter") << "Enter"
                               << ""
                               << "a"
                               << "/a";
        QTest::newRow("double-click") << "double-click"
                                      << "/a/b"
                                      << "c"
                                      << "/a/b/c";
    }
    void everyMoveIsOneBackAway() {
        QFETCH(QString, how);
        QFETCH(QString, start);
        QFETCH(QString, focused);
        QFETCH(QString, reached);
        ShowWindow(m_strRoot + start);
        const int nRow = RowOf(focused);
        QVERIFY(nRow >= 0);
        List().SetItemState(nRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        if (how == "double-click") {
            const QRect rect = List().visualRect(List().model()->index(nRow, 0));
            QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, rect.center());
        } else if (how == "Enter") {
            QTest::keyClick(&List(), Qt::Key_Return);
        } else {
            // The row's label is the key sequence too: "Ctrl+U" is parsed into the keys to press.
            QTest::keySequence(&List(), QKeySequence(how));
        }
        List().CommitRows();
        QCOMPARE(Folder(), m_strRoot + reached);

        Key(Qt::Key_Left);
        QCOMPARE(Folder(), m_strRoot + start);
        QCOMPARE(FocusedName(), focused);
        // One Back used up the history, so the move recorded one place and not two.
        QVERIFY(!Document()->CanGoBack());
        Key(Qt::Key_Right);
        QCOMPARE(Folder(), m_strRoot + reached);
    }

    // The mouse's buttons work wherever the mouse is in the window: over the list, over the
    // overview, or over the tool bar.
    void theMousesBackAndForwardButtonsStepAnywhere_data() {
        QTest::addColumn<QString>("over");
        QTest::newRow("list") << "list";
        QTest::newRow("largest files") << "largest files";
        QTest::newRow("tool bar") << "tool bar";
    }
    void theMousesBackAndForwardButtonsStepAnywhere() {
        QFETCH(QString, over);
        ShowWindow(m_strRoot);
        JumpToTheLargestFile();
        // A scroll area gets its mouse events through its viewport, so the click goes there for
        // the list and the table.
        QWidget* pWidget = over == "list" ? List().viewport()
                           : over == "largest files"
                               ? Pane().GetLargestFiles().viewport()
                               : static_cast<QWidget*>(&Frame()->GetToolBar());
        QTest::mouseClick(pWidget, Qt::BackButton);
        List().CommitRows();
        QCOMPARE(Folder(), m_strRoot);
        QTest::mouseClick(pWidget, Qt::ForwardButton);
        List().CommitRows();
        QCOMPARE(Folder(), m_strDeep);
        QCOMPARE(SelectedName(), QStringLiteral("big.bin"));
    }

    // A new way after Back ends the old way forward.
    void aMoveAfterBackEndsForward() {
        ShowWindow(m_strRoot + "/a/b");
        QTest::keyClick(&List(), Qt::Key_Backspace);
        Key(Qt::Key_Left);
        QVERIFY(Document()->CanGoForward());
        // The same step up again, to the very folder that Forward held: "/a/b" to "/a", Back to
        // "/a/b", and up to "/a". It still counts as a new move and ends Forward.
        QTest::keyClick(&List(), Qt::Key_Backspace);
        QVERIFY(!Document()->CanGoForward());
        // With nothing ahead the key does nothing, and the window stays in "/a".
        Key(Qt::Key_Right);
        QCOMPARE(Folder(), m_strRoot + "/a");
    }

    // The folder is said in the status bar; the window stays where it was.
    void aFolderGoneSinceIsSkippedAndSaid() {
        ShowWindow(m_strRoot);
        JumpToTheLargestFile();
        List().setFocus();
        Key(Qt::Key_Left);
        QCOMPARE(Folder(), m_strRoot);
        // Takes "c" and with it m_strDeep, the one place ahead; "a/b" stays on the disk.
        QVERIFY(QDir(m_strRoot + "/a/b/c").removeRecursively());

        Key(Qt::Key_Right);
        QCOMPARE(Folder(), m_strRoot);
        const QString strSaid = Frame()->GetStatusBar().currentMessage();
        QVERIFY2(strSaid.contains(m_strDeep), qPrintable(strSaid));
        // The missing folder is dropped from the history, not kept for another try.
        QVERIFY(!Document()->CanGoForward());
    }

    // An export holds its folders whatever the disk did since: none of them is gone.
    void inAnExportTheFoldersAreThoseItHolds() {
        ShowWindow(m_strRoot);
        // Saved outside the tree, so that the file is not among the rows and outlives the removal
        // of "a".
        const std::string strFile = (m_settings.path() + "/tree.json").toStdString();
        m_dialogs.m_saveFiles.push_back(strFile);
        Frame()->RouteCommand(ID_FILE_EXPORT);
        m_dialogs.m_openFiles.push_back(strFile);
        Frame()->RouteCommand(ID_FILE_OPEN);
        QVERIFY(Document()->GetShownExport() != nullptr);
        List().CommitRows();
        List().SetItemState(RowOf("a"), LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        QTest::keyClick(&List(), Qt::Key_Return);
        QCOMPARE(Folder(), m_strRoot + "/a");
        // Deletes the folder that the window is showing, so the steps below can't be reading it
        // from the disk.
        QVERIFY(QDir(m_strRoot + "/a").removeRecursively());

        Key(Qt::Key_Left);
        QCOMPARE(Folder(), m_strRoot);
        Key(Qt::Key_Right);
        QCOMPARE(Folder(), m_strRoot + "/a");
        // The row comes from the export, as "a" is no longer on the disk.
        QCOMPARE(RowNames(), QStringList{"b"});
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // The history is of one tree: New and Open start another, even of the same folder.
    void newAndOpenForgetTheHistory_data() {
        QTest::addColumn<bool>("open");  // else New
        QTest::newRow("New") << false;
        QTest::newRow("Open") << true;
    }
    void newAndOpenForgetTheHistory() {
        QFETCH(bool, open);
        ShowWindow(m_strRoot + "/a/b");
        QTest::keyClick(&List(), Qt::Key_Backspace);
        QVERIFY(Document()->CanGoBack());
        // The folder already shown after the Backspace. New and Open below lead to the same path,
        // so an empty history can't come from a change of folder.
        const QString strShown = m_strRoot + "/a";
        if (open) {
            const std::string strFile = (m_settings.path() + "/shown.bsk").toStdString();
            m_dialogs.m_saveFiles.push_back(strFile);
            Frame()->RouteCommand(ID_FILE_SAVE_AS);
            m_dialogs.m_openFiles.push_back(strFile);
            Frame()->RouteCommand(ID_FILE_OPEN);
        } else {
            m_dialogs.m_folders.push_back(strShown.toStdString());
            Frame()->RouteCommand(ID_FILE_NEW);
        }
        List().CommitRows();
        QCOMPARE(Folder(), strShown);
        QVERIFY(m_dialogs.m_messages.isEmpty());
        QVERIFY(!Document()->CanGoBack());
        // Back with no history leaves the window where it is.
        Key(Qt::Key_Left);
        QCOMPARE(Folder(), strShown);
    }
};

// The class is declared in a source file, so moc's output has to be included after it for the
// Q_OBJECT members to be defined.
QTEST_MAIN(HistoryTest)
#include "history_test.moc"
