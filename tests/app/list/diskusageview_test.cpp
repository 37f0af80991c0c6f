// SPDX-License-Identifier: MIT
// The window's choice between apparent sizes and disk usage: the rows, shares, bars and title
// against the report's figures, on a tree of sparse files and hard links; the choice kept in
// the settings store; result files keeping the apparent sizes.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <sstream>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "cli/reportcommand.h"
#include "files/resultfile.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"

namespace {

const QColor kYellow(255, 255, 0);

void WriteFile(const QString& strPath, const QByteArray& data, qint64 nSize = -1) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(data) == data.size());
    if (nSize >= 0) {
        QVERIFY(file.resize(nSize));  // the rest a hole
    }
}

QString Grouped(ByteCount nBytes) {
    return QString::fromLatin1(FormatByteCount(nBytes).c_str());
}

// What the report says by one measure: path -> (bytes, share), and the total.
struct CReported {
    QMap<QString, std::pair<ByteCount, double>> m_entries;
    ByteCount m_nTotal = 0;
};

CReported Report(const QString& strFolder, bool bDiskUsage) {
    std::vector<std::string> args = {"--report", "--json", strFolder.toStdString()};
    if (bDiskUsage) {
        args.insert(args.begin() + 2, "--disk-usage");
    }
    std::ostringstream out, err;
    CReported reported;
    if (CReportCommand::Run(args, out, err) != 0) {
        return reported;
    }
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    for (const QJsonValue& value : report["entries"].toArray()) {
        const QJsonObject entry = value.toObject();
        reported.m_entries[entry["path"].toString()] = {
            static_cast<ByteCount>(entry["bytes"].toInteger()), entry["permille"].toDouble()};
    }
    reported.m_nTotal = static_cast<ByteCount>(report["total"].toInteger());
    return reported;
}

}  // namespace

class DiskUsageViewTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    void Choose(UINT nID) {
        Frame()->GetAction(nID)->trigger();
        List().CommitRows();
    }
    // Every row's Bytes and share texts, and the title, as the report gives them.
    void CompareWithReport(bool bDiskUsage) {
        const QString strRoot = m_pTree->path();
        const CReported reported = Report(strRoot, bDiskUsage);
        QCOMPARE(reported.m_entries.size(), 5);
        QCOMPARE(List().GetItemCount(), reported.m_entries.size());
        for (auto it = reported.m_entries.begin(); it != reported.m_entries.end(); ++it) {
            const int nRow = RowOf(QFileInfo(it.key()).fileName());
            QVERIFY2(nRow >= 0, qPrintable(it.key()));
            QCOMPARE(List().GetItemText(nRow, 1), Grouped(it->first));
            QCOMPARE(List().GetItemText(nRow, 2),
                     QString::fromLatin1(FormatPercent(it->second).c_str()));
        }
        QCOMPARE(Frame()->windowTitle(),
                 strRoot + " - " + Grouped(reported.m_nTotal) + " Bytes - BRASK");
    }
    // The bar's yellow on the row of strName.
    int BarPixels(const QString& strName) const {
        QRect row;
        List().GetItemRect(RowOf(strName), row, LVIR_BOUNDS);
        const QImage image = List().viewport()->grab().toImage();
        int nCount = 0;
        for (int x = 0; x < image.width(); ++x) {
            nCount += image.pixelColor(x, row.center().y()).rgb() == kYellow.rgb() ? 1 : 0;
        }
        return nCount;
    }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_pTree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    // A 10 TiB sparse file, a file with a hole, and one inode under four names: twice in one
    // child, once in another and once at the top.
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        const QString strRoot = m_pTree->path();
        WriteFile(strRoot + "/a/sparse", {}, qint64(10) << 40);
        WriteFile(strRoot + "/a/inner/small", QByteArray(10, 's'));
        WriteFile(strRoot + "/b/holes", QByteArray(5000, 'x'), 1 << 20);
        WriteFile(strRoot + "/b/original", QByteArray(70000, 'z'));
        QDir().mkpath(strRoot + "/c");
        for (const char* pszLink : {"/b/again", "/c/across", "/top-link"}) {
            QVERIFY(::link(QFile::encodeName(strRoot + "/b/original").constData(),
                           QFile::encodeName(strRoot + pszLink).constData()) == 0);
        }
        WriteFile(strRoot + "/data", QByteArray(300000, 'd'));
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("View/Measure");
    }

    void theRowsAndTitleFollowTheChoice() {
        ShowWindow(m_pTree->path(), EFocus::kWindow);
        Frame()->UpdateCommandUI();
        QVERIFY(Frame()->GetAction(ID_VIEW_APPARENT_SIZE)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_VIEW_DISK_USAGE)->isChecked());
        CompareWithReport(false);
        QVERIFY(BarPixels("a") > BarPixels("data"));  // 10 TiB against 300 kB
        const int nMeasurePane = 2;                   // after the message and the result file's
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(nMeasurePane),
                 QStringLiteral("見かけのサイズ"));

        Choose(ID_VIEW_DISK_USAGE);
        Frame()->UpdateCommandUI();
        QVERIFY(Frame()->GetAction(ID_VIEW_DISK_USAGE)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_VIEW_APPARENT_SIZE)->isChecked());
        CompareWithReport(true);
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(nMeasurePane),
                 QStringLiteral("ディスク使用量"));
        QVERIFY(BarPixels("a") < BarPixels("data"));  // the sparse file takes next to nothing
        QVERIFY(View()
                    ->GetItemAccessibleText(RowOf("data"), 0)
                    .contains(List().GetItemText(RowOf("data"), 1)));

        // Through the kept tree, after going into a child and up again: the same figures.
        Document()->SetFolder((m_pTree->path() + "/b").toStdString());
        Document()->UpdateAllViews(nullptr);
        Choose(ID_GO_UP);
        CompareWithReport(true);

        // Sorted by bytes, the order follows the measure.
        View()->OnColumnClick(1);
        QCOMPARE(List().GetItemText(List().GetItemCount() - 1, 0), QString("data"));
        Choose(ID_VIEW_APPARENT_SIZE);
        QCOMPARE(List().GetItemText(List().GetItemCount() - 1, 0), QString("a"));
        CompareWithReport(false);
    }

    void theChoiceIsKeptAndResultFilesKeepApparentSizes() {
        ShowWindow(m_pTree->path(), EFocus::kWindow);
        Choose(ID_VIEW_DISK_USAGE);
        theApp.ExitInstance();
        ShowWindow(m_pTree->path(), EFocus::kWindow);
        QCOMPARE(Document()->GetMeasure(), EMeasure::kDiskUsage);
        CompareWithReport(true);

        CScanResult loaded;
        QCOMPARE(CResultFile::Load(CResultFile::Store(Document()->GetResult()), loaded),
                 CResultFile::EFailure::kNone);
        const CReported apparent = Report(m_pTree->path(), false);
        QCOMPARE(loaded.m_nTotalBytes, apparent.m_nTotal);
        for (POSITION pos = loaded.m_entries.GetHeadPosition(); pos != 0;) {
            const CUsageEntry& entry = loaded.m_entries.GetNext(pos);
            QCOMPARE(entry.m_nBytes,
                     apparent.m_entries[QString::fromStdString(loaded.PathOf(entry))].first);
        }

        Choose(ID_VIEW_APPARENT_SIZE);
        theApp.ExitInstance();
        ShowWindow(m_pTree->path(), EFocus::kWindow);
        QCOMPARE(Document()->GetMeasure(), EMeasure::kApparent);
        CompareWithReport(false);
    }
};

QTEST_MAIN(DiskUsageViewTest)
#include "diskusageview_test.moc"
