// SPDX-License-Identifier: MIT
// Sizes in binary units on request, kept in the settings store, and the row tooltips: full
// path, the size in both forms, a folder's contents and the time of the last change.
#include <fcntl.h>
#include <sys/stat.h>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"

namespace {

// Checks how sizes and tooltips appear in the list by driving the real window over a small
// temporary tree. Each test starts the window on a folder or a saved result file, triggers menu
// commands, then reads back cell texts, the title or tooltip lines. Leaving the application and
// starting it again stands for a second run, which is how the kept choice is tested. The fixed
// time here is local time, as the tooltips are expected to print it, so the checks hold in
// whatever time zone they run.
const QDateTime s_modified(QDate(2021, 3, 4), QTime(5, 6, 7));

// Sets only the modification time; UTIME_OMIT leaves the access time as it is. A failing QVERIFY
// returns from this helper alone, so the caller goes on, though the test is marked as failed.
void SetModified(const QString& strPath) {
    const timespec times[2] = {{0, UTIME_OMIT}, {s_modified.toSecsSinceEpoch(), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0) == 0);
}

}  // namespace

class UnitsViewTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    void Start(const std::string& strArgument) {
        ShowWindow(QString::fromStdString(strArgument), EFocus::kNone);
    }
    QString Path(const QString& strName) const { return m_pTree->filePath(strName); }
    std::string Folder() const { return m_pTree->path().toStdString(); }
    QString Bytes(const QString& strName) const { return List().GetItemText(RowOf(strName), 1); }
    // The tooltip split into lines: 0 is the path and 1 the size. For a folder 2 is the contents
    // and 3 the time; a file has no contents line, so its time is at 2.
    QStringList TipLines(const QString& strName) const {
        return List()
            .model()
            ->index(RowOf(strName), 0)
            .data(Qt::ToolTipRole)
            .toString()
            .split(QLatin1Char('\n'));
    }
    // The action's check mark is brought up to date first, since it is read from the action and
    // not from the settings.
    bool UnitsChecked() const {
        Frame()->UpdateCommandUI();
        return Frame()->GetAction(ID_VIEW_UNITS)->isChecked();
    }

    QTemporaryDir m_settings;
    // Result files go here, outside the measured tree, so that saving one does not change the
    // sizes under test.
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_pTree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    // "dir" holds 3 files and 2 folders at any depth.
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        WriteSparseFile(Path("small"), 512);
        WriteSparseFile(Path("kibi"), 1536);
        // One byte short of 1 MiB: 1023.999 KiB would round to "1024.0 KiB", so the expected "1.0
        // MiB" shows that rounding moves on to the next unit.
        WriteSparseFile(Path("mebi"), 1048575);
        WriteSparseFile(Path("dir/a"), 10);
        WriteSparseFile(Path("dir/b"), 20);
        WriteSparseFile(Path("dir/sub/c"), 30);
        QVERIFY(QDir().mkpath(Path("dir/sub/deeper")));
        SetModified(Path("kibi"));
        // Must follow the writes above, because creating an entry in "dir" sets its modification
        // time anew.
        SetModified(Path("dir"));
    }
    void cleanup() {
        theApp.ExitInstance();
        // The units choice outlives the exit, so without this the next test would start with it.
        theApp.GetSettings().remove("View");
    }

    void unitsShowOnRequestAndTheChoiceIsKept() {
        Start(Folder());
        QVERIFY(!UnitsChecked());
        QCOMPARE(Bytes("kibi"), QStringLiteral("1,536"));
        const QString strTitle = Frame()->windowTitle();
        // 512 + 1,536 + 1,048,575 + 60 for "dir" = 1,050,683.
        QCOMPARE(strTitle, m_pTree->path() + " - 1,050,683 Bytes - BRASK");

        Frame()->GetAction(ID_VIEW_UNITS)->trigger();
        QVERIFY(UnitsChecked());
        QCOMPARE(Bytes("small"), QStringLiteral("512 B"));
        QCOMPARE(Bytes("kibi"), QStringLiteral("1.5 KiB"));
        QCOMPARE(Bytes("mebi"), QStringLiteral("1.0 MiB"));
        QCOMPARE(Bytes("dir"), QStringLiteral("60 B"));
        QCOMPARE(Frame()->windowTitle(), strTitle);  // exact
        // Sorted by bytes, not by the texts.
        View()->OnColumnClick(1);
        // By size 60 < 512 < 1,536 < 1,048,575; ordered as texts, "1.0 MiB" would come first.
        QCOMPARE(RowNames(), QStringList({"dir", "small", "kibi", "mebi"}));

        theApp.ExitInstance();
        Start(Folder());
        QVERIFY(UnitsChecked());
        QCOMPARE(Bytes("kibi"), QStringLiteral("1.5 KiB"));
        Frame()->GetAction(ID_VIEW_UNITS)->trigger();
        QVERIFY(!UnitsChecked());
        QCOMPARE(Bytes("kibi"), QStringLiteral("1,536"));
        // Switching off must be kept as well as switching on, hence a third run.
        theApp.ExitInstance();
        Start(Folder());
        QVERIFY(!UnitsChecked());
        QCOMPARE(Bytes("mebi"), QStringLiteral("1,048,575"));
    }

    void theChangeColumnShowsUnitsToo() {
        Start(Folder());
        const std::string strFile = m_files.filePath("units.bsk").toStdString();
        m_dialogs.m_saveFiles = {strFile};
        Frame()->RouteCommand(ID_FILE_SAVE);
        theApp.ExitInstance();
        // Changed only after the save, so the file holds the old sizes: "kibi" grows by exactly 1
        // MiB, and "mebi" loses 1,047,575 bytes, which is 1,023.02 KiB.
        WriteSparseFile(Path("kibi"), 1536 + 1048576);
        WriteSparseFile(Path("mebi"), 1000);

        Start(strFile);
        const int nChange = CColumnLayout::kChangeColumn;
        QCOMPARE(List().GetItemText(RowOf("kibi"), nChange), QStringLiteral("+1,048,576"));
        Frame()->GetAction(ID_VIEW_UNITS)->trigger();
        QCOMPARE(List().GetItemText(RowOf("kibi"), nChange), QStringLiteral("+1.0 MiB"));
        QCOMPARE(List().GetItemText(RowOf("mebi"), nChange),
                 QString(QChar(0x2212)) + QStringLiteral("1,023.0 KiB"));
        QCOMPARE(List().GetItemText(RowOf("small"), nChange), QStringLiteral("0 B"));
    }

    void aRowsTipTellsPathSizesContentsAndTime() {
        Start(Folder());
        const QString strTime = QStringLiteral("更新日時: 2021-03-04 05:06:07");
        QCOMPARE(
            TipLines("kibi"),
            QStringList({Path("kibi"), QStringLiteral("サイズ: 1,536 バイト (1.5 KiB)"), strTime}));
        QCOMPARE(TipLines("dir"),
                 QStringList({Path("dir"), QStringLiteral("サイズ: 60 バイト (60 B)"),
                              QStringLiteral("中身: 3 個のファイル、2 個のフォルダ"), strTime}));
        // The same whichever form the column shows.
        Frame()->GetAction(ID_VIEW_UNITS)->trigger();
        QCOMPARE(TipLines("kibi")[1], QStringLiteral("サイズ: 1,536 バイト (1.5 KiB)"));
        // By disk usage, the size the column shows.
        Frame()->GetAction(ID_VIEW_DISK_USAGE)->trigger();
        // Only the label is compared, as the space a sparse file takes depends on the file system.
        QVERIFY(TipLines("kibi")[1].startsWith(QStringLiteral("ディスク使用量: ")));

        // The contents follow the disk, through the kept tree.
        WriteSparseFile(Path("dir/sub/deeper/d"), 5);
        QVERIFY(QDir().mkpath(Path("dir/more")));
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
        // Files a, b, c and d; folders sub, deeper and more.
        QCOMPARE(TipLines("dir")[2], QStringLiteral("中身: 4 個のファイル、3 個のフォルダ"));
        // And for the folders below, once inside.
        Document()->SetFolder(Path("dir").toStdString());
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
        // Counted from "sub" itself: files c and d, and the folder deeper.
        QCOMPARE(TipLines("sub")[2], QStringLiteral("中身: 2 個のファイル、1 個のフォルダ"));
    }
};

QTEST_MAIN(UnitsViewTest)
#include "unitsview_test.moc"
