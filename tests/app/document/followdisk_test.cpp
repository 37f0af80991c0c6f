// SPDX-License-Identifier: MIT
// The window follows the disk by itself: a change below the folder shown reaches the rows
// and the title without a key, where the user was in the list stays as it was, the View
// menu turns it off (and the choice lasts), and F5 reads the folder again in full.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "itemcommands/itemcommands.h"
#include "text/formatbytecount.h"

namespace {

const QSize kFewRows(900, 160);  // the list scrolls

void AppendToFile(const QString& strPath, qint64 nBytes) {
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write(QByteArray(nBytes, 'y')) == nBytes);
}

// Removes a tree with rm, which goes by descriptors: the temporary folder's own removal stops
// at PATH_MAX.
class CRemovedAtEnd {
public:
    explicit CRemovedAtEnd(std::string strPath) : m_strPath(std::move(strPath)) {}
    ~CRemovedAtEnd() {
        if (std::system(("rm -rf '" + m_strPath + "'").c_str()) != 0) {
            qWarning("%s is left", m_strPath.c_str());
        }
    }
    CRemovedAtEnd(const CRemovedAtEnd&) = delete;
    CRemovedAtEnd& operator=(const CRemovedAtEnd&) = delete;

private:
    std::string m_strPath;
};

QString Bytes(qint64 nBytes) {
    return QString::fromLatin1(FormatByteCount(static_cast<ByteCount>(nBytes)).c_str());
}

}  // namespace

class FollowDiskTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString Title(const QString& strFolder, qint64 nBytes) const {
        return strFolder + " - " + Bytes(nBytes) + " Bytes - BRASK";
    }
    QString Selected() const {
        const int nRow = List().GetNextItem(-1, LVNI_SELECTED);
        return nRow >= 0 ? List().GetItemText(nRow, 0) : QString();
    }
    QString Focused() const {
        const int nRow = List().GetNextItem(-1, LVNI_FOCUSED);
        return nRow >= 0 ? List().GetItemText(nRow, 0) : QString();
    }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_pTree;
    QString m_strShown;  // the folder "a" of the tree, with many children
    qint64 m_nShownBytes = 0;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        m_strShown = m_pTree->filePath("a");
        WriteFile(m_pTree->filePath("outside"), 7);
        m_nShownBytes = 0;
        for (int n = 0; n < 30; ++n) {
            WriteFile(m_strShown + QString("/f%1").arg(n, 2, 10, QChar('0')), 100 + n);
            m_nShownBytes += 100 + n;
        }
        WriteFile(m_strShown + "/deep/b/c/file", 2000);
        m_nShownBytes += 2000;
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("View/FollowDisk");
    }

    // Into a folder, sorted by bytes, a row picked and the list scrolled; then a file two
    // levels below the folder grows from outside the program.
    void aChangeBelowShowsWithoutAKeyAndTheUserStaysWhereTheyWere() {
        ShowWindow(m_pTree->path(), EFocus::kList, kFewRows);
        List().SetItemState(RowOf("a"), LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        QTest::keyClick(&List(), Qt::Key_Return);
        List().CommitRows();
        QCOMPARE(Frame()->windowTitle(), Title(m_strShown, m_nShownBytes));
        View()->OnColumnClick(1);
        View()->OnColumnClick(1);  // largest first
        QCOMPARE(List().GetItemText(0, 0), QString("deep"));
        const int nPicked = RowOf("f17");
        List().SetItemState(nPicked, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        List().verticalScrollBar()->setValue(List().verticalScrollBar()->maximum());
        const int nScroll = List().verticalScrollBar()->value();
        QVERIFY(nScroll > 0);
        const QStringList order = RowNames();

        AppendToFile(m_strShown + "/deep/b/c/file", 1 << 20);
        WriteFile(m_strShown + "/new", 1);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(),
                                  Title(m_strShown, m_nShownBytes + (1 << 20) + 1), 10000);
        List().CommitRows();
        QCOMPARE(List().GetItemText(RowOf("deep"), 1), Bytes(2000 + (1 << 20)));
        QStringList expected = order;
        expected.append("new");  // the smallest, last
        QCOMPARE(RowNames(), expected);
        QCOMPARE(Selected(), QString("f17"));
        QCOMPARE(Focused(), QString("f17"));
        QCOMPARE(List().verticalScrollBar()->value(), nScroll);

        // Up shows the root's exact total at once, from what was kept.
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Frame()->windowTitle(), Title(m_pTree->path(), 7 + m_nShownBytes + (1 << 20) + 1));
        // A change outside the folder shown does not refresh it: it waits for its update.
        Document()->SetFolder(m_strShown.toStdString());
        Document()->UpdateAllViews(nullptr);
        WriteFile(m_pTree->filePath("outside"), 70);
        QTest::qWait(2 * 500);
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Frame()->windowTitle(),
                 Title(m_pTree->path(), 70 + m_nShownBytes + (1 << 20) + 1));
    }

    // A folder outside the kept tree drops it and all its watches; what is kept next is
    // followed as the first was.
    void theNextTreeIsFollowedAfterTheFirstIsDropped() {
        ShowWindow(m_strShown, EFocus::kList, kFewRows);
        QTemporaryDir other;
        WriteFile(other.filePath("first"), 10);
        Document()->SetFolder(other.path().toStdString());
        Document()->UpdateAllViews(nullptr);
        QCOMPARE(Frame()->windowTitle(), Title(other.path(), 10));
        WriteFile(m_strShown + "/f00", 5000);  // no longer kept: no refresh
        WriteFile(other.filePath("second"), 20);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(other.path(), 30), 10000);
    }

    // Off, the list waits for an update; the choice lasts into the next window.
    void theMenuTurnsItOffAndTheChoiceLasts() {
        ShowWindow(m_strShown, EFocus::kList, kFewRows);
        Frame()->UpdateCommandUI();
        QVERIFY(Frame()->GetAction(ID_VIEW_FOLLOW_DISK)->isChecked());
        Frame()->RouteCommand(ID_VIEW_FOLLOW_DISK);
        Frame()->UpdateCommandUI();
        QVERIFY(!Frame()->GetAction(ID_VIEW_FOLLOW_DISK)->isChecked());

        WriteFile(m_strShown + "/f00", 5000);
        QTest::qWait(4 * 500);  // two refreshes' worth, had it been on
        QCOMPARE(Frame()->windowTitle(), Title(m_strShown, m_nShownBytes));
        QTest::keyClick(Frame(), Qt::Key_F5);
        QCOMPARE(Frame()->windowTitle(), Title(m_strShown, m_nShownBytes - 100 + 5000));

        theApp.ExitInstance();
        ShowWindow(m_strShown, EFocus::kList, kFewRows);
        Frame()->UpdateCommandUI();
        QVERIFY(!Frame()->GetAction(ID_VIEW_FOLLOW_DISK)->isChecked());
        Frame()->RouteCommand(ID_VIEW_FOLLOW_DISK);
        Frame()->UpdateCommandUI();
        QVERIFY(Frame()->GetAction(ID_VIEW_FOLLOW_DISK)->isChecked());
        WriteFile(m_strShown + "/f01", 6000);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(),
                                  Title(m_strShown, m_nShownBytes - 201 + 5000 + 6000), 10000);
    }

    // The properties of a kept folder come from what was kept, as its row's figures do:
    // the folder is not walked on the window's thread. With the window not following the
    // disk, a file made since shows in neither until the next update.
    void thePropertiesOfAKeptFolderReadTheKeptFigures() {
        theApp.GetSettings().setValue("View/FollowDisk", false);
        ShowWindow(m_pTree->path(), EFocus::kList, kFewRows);
        WriteFile(m_strShown + "/made-since", 5000);
        QString strSize;
        QString strContents;
        m_dialogs.m_onDialog = [&](QDialog& dialog) {
            strSize = dialog.findChild<QLabel*>("size")->text();
            strContents = dialog.findChild<QLabel*>("contents")->text();
        };
        View()->GetItemCommands()->ShellProperties(m_strShown.toStdString());
        m_dialogs.m_onDialog = nullptr;
        QCOMPARE(strSize, Bytes(m_nShownBytes) + QStringLiteral(" バイト"));
        QCOMPARE(strContents, QStringLiteral("31 個のファイル、3 個のフォルダ"));
    }

    // A folder holding files of several names says that a name outside the folder may be
    // written through unseen; one without says nothing of it.
    void aFolderWithFilesOfSeveralNamesSaysSoInItsTooltip() {
        QCOMPARE(::link(QFile::encodeName(m_strShown + "/f00").constData(),
                        QFile::encodeName(m_pTree->filePath("alias")).constData()),
                 0);
        WriteFile(m_pTree->filePath("plain/x"), 1);
        ShowWindow(m_pTree->path(), EFocus::kList, kFewRows);
        const QString strLinked = QStringLiteral("1 個のファイルには別の名前もあります");
        QVERIFY2(View()->GetItemTip(RowOf("a"), 0).contains(strLinked),
                 qPrintable(View()->GetItemTip(RowOf("a"), 0)));
        QVERIFY(!View()->GetItemTip(RowOf("plain"), 0).contains(QStringLiteral("別の名前")));
    }

    // F5 keeps the place in the list as a refresh does.
    void f5ReadsTheFolderAgainAndKeepsTheSort() {
        ShowWindow(m_strShown, EFocus::kList, kFewRows);
        View()->OnColumnClick(0);
        View()->OnColumnClick(0);  // names backwards
        const QStringList order = RowNames();
        QCOMPARE(order.first(), QString("f29"));
        Frame()->RouteCommand(ID_VIEW_REFRESH);
        List().CommitRows();
        QCOMPARE(RowNames(), order);
        QCOMPARE(Frame()->windowTitle(), Title(m_strShown, m_nShownBytes));
    }

    // The scan reaches a folder deeper than PATH_MAX through descriptors, and so does the
    // check that the kept folder is still at its path: gone to from its largest file, as from
    // the overview's table, it shows its figures.
    void aFolderDeeperThanPathMaxIsShownWithItsFigures() {
        const QByteArray name(200, 'd');
        std::string strDeep = m_pTree->path().toStdString();
        const CRemovedAtEnd removal(strDeep + '/' + name.toStdString());
        int nFolder = ::open(strDeep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        while (nFolder >= 0 && strDeep.size() <= PATH_MAX) {
            QCOMPARE(::mkdirat(nFolder, name.constData(), 0755), 0);
            const int nChild =
                ::openat(nFolder, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ::close(nFolder);
            nFolder = nChild;
            strDeep += '/' + name.toStdString();
        }
        QVERIFY(nFolder >= 0);
        const int nFile = ::openat(nFolder, "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(nFolder);
        QVERIFY(nFile >= 0);
        QCOMPARE(::write(nFile, "12345", 5), 5);
        ::close(nFile);

        ShowWindow(m_pTree->path(), EFocus::kList, kFewRows);
        View()->ShowItem(strDeep + "/bottom");
        List().CommitRows();
        QCOMPARE(Document()->GetFolder(), strDeep);
        QCOMPARE(Document()->GetResult().m_nScanError, 0);
        QVERIFY2(Frame()->windowTitle().endsWith(" - 5 Bytes - BRASK"),
                 qPrintable(Frame()->windowTitle()));
        QCOMPARE(RowNames(), QStringList{"bottom"});
        QCOMPARE(Selected(), QString("bottom"));
    }
};

QTEST_MAIN(FollowDiskTest)
#include "followdisk_test.moc"
