// SPDX-License-Identifier: MIT
// Printing keeps what the window shows: the change since a result file in its column, gone
// children marked as gone, and the measure that the figures are by named in the header.
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/pdfwords.h"
#include "app/support/testfiles.h"

namespace {

const QString s_strMinus = QString(QChar(0x2212));

// Whether two boxes sit on one printed line.
bool OnOneLine(const QRectF& a, const QRectF& b) {
    return std::abs(a.center().y() - b.center().y()) < 2.0;
}

}  // namespace

class ListPrinterTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString Path(const QString& strName) const { return m_pTree->filePath("data/" + strName); }
    std::string Folder() const { return m_pTree->filePath("data").toStdString(); }
    std::string ResultFile() const { return m_files.filePath("saved.bsk").toStdString(); }

    // The window compares the folder with a file saved before "grown" grew by 1,234 bytes,
    // "shrunk" lost 1,000 and "gone" went.
    void ShowComparison() {
        WriteSparseFile(Path("grown"), 100);
        WriteSparseFile(Path("shrunk/inner"), 5000);
        WriteSparseFile(Path("same"), 7);
        WriteSparseFile(Path("gone"), 300);
        ShowWindow(QString::fromStdString(Folder()), EFocus::kNone);
        m_dialogs.m_saveFiles = {ResultFile()};
        Frame()->RouteCommand(ID_FILE_SAVE);
        theApp.ExitInstance();
        WriteSparseFile(Path("grown"), 1334);
        WriteSparseFile(Path("shrunk/inner"), 4000);
        QVERIFY(QFile::remove(Path("gone")));
        ShowWindow(QString::fromStdString(ResultFile()), EFocus::kNone);
        QVERIFY(Document()->GetComparison().IsActive());
    }
    // The first page's words, printed as Ctrl+P prints.
    QList<CPdfWord> Print(const QString& strName) {
        m_dialogs.m_strPrintFile = m_files.filePath(strName);
        Frame()->RouteCommand(ID_FILE_PRINT);
        return PdfWords(m_dialogs.m_strPrintFile, 1);
    }
    // The box of the word strText, the first one on the line of line when that is given.
    static QRectF Box(const QList<CPdfWord>& words, const QString& strText,
                      const QRectF& line = QRectF()) {
        for (const CPdfWord& word : words) {
            if (word.m_strText == strText && (line.isNull() || OnOneLine(word.m_box, line))) {
                return word.m_box;
            }
        }
        return {};
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_pTree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void init() { m_pTree = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("View");
    }

    // Each change sits at the right of the change column, as the figures of the Bytes column
    // sit at the right of theirs; the gone child's row says "削除" there.
    void theChangeColumnIsPrintedWithItsFiguresAndGoneRows() {
        ShowComparison();
        const QList<CPdfWord> words = Print("compared.pdf");
        QVERIFY2(!words.isEmpty(), "nothing read back from the PDF");
        const QRectF name = Box(words, "Name");
        const QRectF bytes = Box(words, "Bytes", name);
        const QRectF change = Box(words, QStringLiteral("前回比"), name);
        QVERIFY(!name.isNull() && !bytes.isNull());
        QVERIFY2(!change.isNull(), "no change column in the header");
        const auto close = [](double d1, double d2) { return std::abs(d1 - d2) < 0.6; };
        const struct {
            const char* pszName;
            QString strBytes;
            QString strChange;
        } rows[] = {
            {"grown", "1,334", "+1,234"},
            {"shrunk", "4,000", s_strMinus + "1,000"},
            {"same", "7", "0"},
            {"gone", "0", QStringLiteral("削除")},
        };
        for (const auto& row : rows) {
            const QRectF rowName = Box(words, row.pszName);
            QVERIFY2(!rowName.isNull() && rowName.top() > name.bottom(), row.pszName);
            const QRectF rowBytes = Box(words, row.strBytes, rowName);
            const QRectF rowChange = Box(words, row.strChange, rowName);
            QVERIFY2(!rowBytes.isNull() && close(rowBytes.right(), bytes.right()), row.pszName);
            QVERIFY2(!rowChange.isNull(), qPrintable(row.pszName + (": no " + row.strChange)));
            QVERIFY2(close(rowChange.right(), change.right()),
                     qPrintable(QStringLiteral("%1: %2 against %3")
                                    .arg(row.pszName)
                                    .arg(rowChange.right())
                                    .arg(change.right())));
        }
    }

    // The title line names the measure in the View menu's words, whichever is chosen.
    void theHeaderNamesTheMeasure_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("other");
        QTest::newRow("apparent size")
            << int(ID_VIEW_APPARENT_SIZE) << QStringLiteral("見かけのサイズ")
            << QStringLiteral("ディスク使用量");
        QTest::newRow("disk usage") << int(ID_VIEW_DISK_USAGE) << QStringLiteral("ディスク使用量")
                                    << QStringLiteral("見かけのサイズ");
    }
    void theHeaderNamesTheMeasure() {
        QFETCH(int, command);
        QFETCH(QString, measure);
        QFETCH(QString, other);
        ShowComparison();
        Frame()->GetAction(static_cast<UINT>(command))->trigger();
        const QList<CPdfWord> words = Print("measure.pdf");
        const QRectF name = Box(words, "Name");
        QVERIFY(!name.isNull());
        const QRectF shown = Box(words, measure);
        QVERIFY2(!shown.isNull(), qPrintable(measure + " is not printed"));
        QVERIFY2(shown.bottom() < name.top(), "the measure is not above the column headers");
        QVERIFY(Box(words, other).isNull());
        const QString strFolder = QString::fromStdString(Folder());
        QVERIFY2(OnOneLine(Box(words, strFolder), shown), "the measure is not on the title line");
    }
};

QTEST_MAIN(ListPrinterTest)
#include "listprinter_test.moc"
