// SPDX-License-Identifier: MIT
// File > エクスポート writes what the window shows, as --export would; a file that cannot be
// written is said, and nothing is left behind. File > Open shows an export, made here or on
// another machine, as a saved scan of its whole tree.
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "files/ncduimport.h"
#include "fw/resstring.h"
#include "list/columnlayout.h"
#include "panes/overview.h"
#include "panes/overviewpane.h"
#include "res/resource.h"
#include "texts/importtext.h"

namespace {

// A server's export: its folder is not on this machine.
constexpr char s_szServerExport[] =
    R"([1,2,{"progname":"ncdu","progver":"1.18","hostname":"srv1","timestamp":1766000000},
[{"name":"/srv/nowhere/data","dev":5},
{"name":"top.log","asize":1234,"dsize":4096},
[{"name":"logs","dsize":4096},
 {"name":"old.log","asize":5000,"dsize":8192},
 [{"name":"deep"},{"name":"core","asize":70000,"dsize":69632}]],
{"name":"cache","excluded":"pattern"}]]
)";

const QString s_strMinus = QString(QChar(0x2212));

}  // namespace

class WindowExportTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    static QString StatusText() { return Frame()->GetStatusBar().GetPaneText(0); }
    static QString Change(const QString& strName) {
        return List().GetItemText(RowOf(strName), CColumnLayout::kChangeColumn);
    }
    // Opens strFile as File > Open does.
    void Open(const QString& strFile) {
        m_dialogs.m_openFiles = {strFile.toStdString()};
        Frame()->RouteCommand(ID_FILE_OPEN);
        List().CommitRows();
    }
    void Export(const QString& strFile) {
        m_dialogs.m_saveFiles = {strFile.toStdString()};
        Frame()->RouteCommand(ID_FILE_EXPORT);
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }
    // The item menu of the row strName, as (text, enabled) pairs.
    std::vector<std::pair<QString, bool>> ItemMenu(const QString& strName) {
        QRect rect;
        List().GetItemRect(RowOf(strName), rect, LVIR_LABEL);
        m_dialogs.m_nChooseID = 0;
        View()->OnRButtonDown(rect.center());
        return m_dialogs.m_menuItems;
    }
    void Press(Qt::Key key, const QString& strRow = {}) {
        if (!strRow.isEmpty()) {
            List().SetItemState(RowOf(strRow), LVIS_FOCUSED | LVIS_SELECTED,
                                LVIS_FOCUSED | LVIS_SELECTED);
        }
        QTest::keyClick(&List(), key);
        List().CommitRows();
    }

    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void cleanup() { theApp.ExitInstance(); }

    void theExportHoldsTheFiguresShown() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("a/b/deep"), 3000);
        WriteFile(tree.filePath("a/f"), 200);
        WriteFile(tree.filePath("top"), 10);
        ShowWindow(tree.path());
        QTemporaryDir out;
        const std::string strFile = out.filePath("shown.json").toStdString();
        m_dialogs.m_saveFiles = {strFile};
        Frame()->RouteCommand(ID_FILE_EXPORT);
        QVERIFY(m_dialogs.m_messages.isEmpty());

        std::ifstream file(strFile, std::ios::binary);
        CImportFailure failure;
        const auto exported = CNcduImport::Read(file, CNcduImport::CLimits(), failure);
        QVERIFY2(exported, qPrintable(ImportFailureText(failure)));
        const CScanResult result = exported->ListFolder();
        QCOMPARE(result.m_strFolder, Document()->GetFolder());
        QCOMPARE(result.m_entries.GetCount(), Document()->GetEntries().GetCount());
        for (const EMeasure eMeasure : {EMeasure::kApparent, EMeasure::kDiskUsage}) {
            QCOMPARE(result.GetTotalBytes(eMeasure),
                     Document()->GetResult().GetTotalBytes(eMeasure));
        }
    }

    void aFileThatCannotBeWrittenIsSaidAndLeavesNothing() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("f"), 10);
        ShowWindow(tree.path());
        QTemporaryDir out;
        m_dialogs.m_saveFiles = {out.filePath("missing/shown.json").toStdString()};
        Frame()->RouteCommand(ID_FILE_EXPORT);
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY2(m_dialogs.m_messages[0].contains(QStringLiteral("書き出せませんでした")),
                 qPrintable(m_dialogs.m_messages[0]));
        QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        m_dialogs.m_messages.clear();
    }

    // Nothing of it is on this machine: the tree is gone through as it was, the overview
    // works on it, and no command touches a file.
    void anExportFromElsewhereIsShownWholeAndLeftAlone() {
        QTemporaryDir files;
        const QString strFile = files.filePath(QStringLiteral("srv1.json"));
        WriteText(strFile, s_szServerExport);
        ShowWindow(strFile);
        QCOMPARE(Document()->GetFolder(), std::string("/srv/nowhere/data"));
        QVERIFY2(Frame()->windowTitle().startsWith("/srv/nowhere/data - 76,234 Bytes"),
                 qPrintable(Frame()->windowTitle()));
        QStringList rows = RowNames();
        rows.sort();
        QCOMPARE(rows, QStringList({"cache", "logs", "top.log"}));
        const QString strMade =
            QDateTime::fromSecsSinceEpoch(1766000000).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QCOMPARE(StatusText(),
                 QStringLiteral("エクスポート srv1.json を表示しています: %1 に srv1 で作成")
                     .arg(strMade));
        for (const auto& [strText, bEnabled] : ItemMenu(QStringLiteral("top.log"))) {
            QVERIFY2(!bEnabled, qPrintable(strText));
        }
        Press(Qt::Key_Delete, QStringLiteral("top.log"));  // asks nothing, does nothing
        QVERIFY(m_dialogs.m_messages.isEmpty());

        Press(Qt::Key_Return, QStringLiteral("logs"));
        QCOMPARE(Document()->GetFolder(), std::string("/srv/nowhere/data/logs"));
        rows = RowNames();
        rows.sort();
        QCOMPARE(rows, QStringList({"deep", "old.log"}));
        COverviewPane& pane = *Frame()->GetOverview();
        QTRY_VERIFY_WITH_TIMEOUT(pane.GetOverview() != nullptr && !pane.IsBuilding() &&
                                     pane.GetOverview()->GetFolder() == Document()->GetFolder(),
                                 10000);
        QCOMPARE(pane.GetOverview()->GetLargestFiles().at(0).m_strPath, std::string("deep/core"));

        Frame()->RouteCommand(ID_VIEW_REFRESH);  // nothing to walk: the same figures
        QCOMPARE(Document()->GetResult().m_nTotalBytes, ByteCount{75'000});
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Document()->GetFolder(), std::string("/srv/nowhere/data"));
        QVERIFY(!Document()->CanGoUp());  // the export holds nothing above its folder
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // Opened while its folder is shown, an export is compared with what was shown: from the
    // disk, then from the export before it. Its folder is here as it was, so the commands
    // act on its items; Save never writes a result file over it.
    void anExportIsComparedWithTheSameFolderShownBefore() {
        QTemporaryDir tree;
        WriteSparseFile(tree.filePath("grown"), 100);
        WriteSparseFile(tree.filePath("same"), 7);
        QTemporaryDir files;
        const QString strBefore = files.filePath(QStringLiteral("before.json"));
        const QString strAfter = files.filePath(QStringLiteral("after.json"));
        ShowWindow(tree.path());
        Export(strBefore);
        WriteSparseFile(tree.filePath("grown"), 1334);
        Document()->UpdateAllViews(nullptr, CBraskDoc::kHintRescan);
        Export(strAfter);

        Open(strBefore);
        QVERIFY(Document()->GetShownExport() != nullptr);
        QCOMPARE(Change(QStringLiteral("grown")), s_strMinus + "1,234");
        QCOMPARE(Change(QStringLiteral("same")), QStringLiteral("0"));
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(1), QString());  // the disk is no file
        for (const auto& [strText, bEnabled] : ItemMenu(QStringLiteral("grown"))) {
            QVERIFY2(bEnabled, qPrintable(strText));
        }

        Open(strAfter);
        QCOMPARE(Change(QStringLiteral("grown")), QStringLiteral("+1,234"));
        QVERIFY2(Frame()->GetStatusBar().GetPaneText(1).contains("before.json"),
                 qPrintable(Frame()->GetStatusBar().GetPaneText(1)));

        const QByteArray exported = ReadAll(strAfter);
        const QString strSaved = files.filePath(QStringLiteral("saved.bsk"));
        m_dialogs.m_saveFiles = {strSaved.toStdString()};
        Frame()->RouteCommand(ID_FILE_SAVE);
        QVERIFY(m_dialogs.m_saveFiles.empty());  // a name was asked for
        QCOMPARE(ReadAll(strAfter), exported);
        QVERIFY(QFileInfo::exists(strSaved));
    }

    // Whatever is wrong with it, the file is named with why, and what was shown stays.
    void aFileThatIsNotAWholeExportIsSaidAndChangesNothing() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("f"), 10);
        ShowWindow(tree.path());
        const QStringList rowsBefore = RowNames();
        const std::string strFolder = Document()->GetFolder();
        QTemporaryDir files;
        const QString strFile = files.filePath(QStringLiteral("cut.json"));
        WriteText(strFile, QByteArray(s_szServerExport).left(150));
        // A gzip header and then bytes that are no deflate data.
        const QString strGzip = files.filePath(QStringLiteral("bad.json.gz"));
        WriteText(strGzip,
                  QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff", 14));
        const struct {
            QString m_strFile;
            QString m_strWhy;  // in the window's words, with the place where there is one
        } cases[] = {
            {strFile, CResString::Load(IDS_IMPORT_AT_BYTE)
                          .arg(CResString::Load(IDS_IMPORT_CUT_SHORT), QStringLiteral("150"))},
            {strGzip, CResString::Load(IDS_IMPORT_GZIP_CORRUPT)},
        };
        for (const auto& test : cases) {
            Open(test.m_strFile);
            QCOMPARE(m_dialogs.m_messages.size(), 1);
            const QString strMessage = m_dialogs.m_messages[0];
            QVERIFY2(strMessage.contains(QStringLiteral("エクスポートとして読めませんでした")) &&
                         strMessage.endsWith(QLatin1Char('\n') + test.m_strWhy),
                     qPrintable(strMessage));
            m_dialogs.m_messages.clear();
            QCOMPARE(Document()->GetFolder(), strFolder);
            QCOMPARE(RowNames(), rowsBefore);
            QVERIFY(Document()->GetShownExport() == nullptr);
        }
    }

private:
    static QByteArray ReadAll(const QString& strPath) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_MAIN(WindowExportTest)
#include "windowexport_test.moc"
