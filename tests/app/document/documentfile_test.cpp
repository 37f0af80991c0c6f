// SPDX-License-Identifier: MIT
// The document's file: opening one reads it off the window's thread, which goes on drawing
// and answering with the bytes read in the status bar, and Esc there leaves what was shown as
// it was; a save that fails names the file and why.
#include <fcntl.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/spaciousexport.h"
#include "app/support/testfiles.h"
#include "base/filedescriptor.h"
#include "files/resultfile.h"
#include "fw/elidemiddle.h"
#include "text/formatbytecount.h"

namespace {

const QString kReading = QStringLiteral(" を読み込み中: ");

// The bytes read that a progress text gives: "FILE を読み込み中: 1,234 / 5,678 Bytes ...".
qint64 BytesReadIn(const QString& strText) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("読み込み中: ([0-9,]+) ")).match(strText);
    return match.hasMatch() ? match.captured(1).remove(QLatin1Char(',')).toLongLong() : -1;
}

}  // namespace

class DocumentFileTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    static QString StatusText() { return Frame()->GetStatusBar().GetPaneText(0); }
    // What the window shows of the document: its title and rows.
    static QStringList Shown() { return QStringList{Frame()->windowTitle()} + RowNames(); }
    // Opens strFile as File > Open does; returns once the reading has ended.
    void Open(const std::string& strFile) {
        m_dialogs.m_openFiles = {strFile};
        Frame()->RouteCommand(ID_FILE_OPEN);
        List().CommitRows();
    }
    std::string FilePath(const char* pszName) const {
        return m_files.filePath(QString::fromLatin1(pszName)).toStdString();
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_tree;
    QTemporaryDir m_files;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        WriteFile(m_tree.filePath(QStringLiteral("a.txt")), 10);
        WriteFile(m_tree.filePath(QStringLiteral("sub/b")), 30);
    }
    void init() { m_dialogs = CFakeDialogs(); }
    void cleanup() { theApp.ExitInstance(); }

    // 12 MB that unfold to 12 GiB take half a minute to read: meanwhile the window keeps its
    // rows and title, its timers run, and the status bar counts the compressed bytes read
    // of the file's size until Esc, after which nothing shown has changed.
    void aHugeGzipExportShowsItsProgressAndEscLeavesWhatWasShown() {
        const std::string strExport = FilePath("spacious.json.gz");
        WriteSpaciousExport(strExport, "/spacious/nowhere", 12'000);
        const std::uint64_t nSize = QFileInfo(QString::fromStdString(strExport)).size();
        QVERIFY(nSize > 12'000'000);
        ShowWindow(m_tree.path());
        const QStringList before = Shown();
        const QString strIdle = StatusText();

        QStringList progress;
        bool bShownMeanwhile = true;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            bShownMeanwhile = bShownMeanwhile && Shown() == before;
            const QString strText = StatusText();
            if (strText.contains(kReading) && (progress.isEmpty() || progress.back() != strText)) {
                progress << strText;
            }
            if (progress.size() >= 3) {
                QTest::keyClick(Frame(), Qt::Key_Escape);
            }
        });
        watch.start(20);
        Open(strExport);
        watch.stop();

        QVERIFY2(progress.size() >= 3, qPrintable(progress.join(QLatin1Char('\n'))));
        const QString strOf = QStringLiteral(" / %1 Bytes (Esc で中止)")
                                  .arg(QString::fromStdString(FormatByteCount(nSize)));
        for (qsizetype i = 0; i < progress.size(); ++i) {
            QVERIFY2(progress[i].startsWith(ShownPath(strExport) + kReading),
                     qPrintable(progress[i]));
            QVERIFY2(progress[i].endsWith(strOf), qPrintable(progress[i]));
            QVERIFY(BytesReadIn(progress[i]) > (i == 0 ? 0 : BytesReadIn(progress[i - 1])));
            QVERIFY(BytesReadIn(progress[i]) < static_cast<qint64>(nSize));
        }
        QVERIFY(bShownMeanwhile);
        QCOMPARE(Shown(), before);
        QCOMPARE(StatusText(), strIdle);
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QVERIFY(Document()->GetShownExport() == nullptr);
        QCOMPARE(Document()->GetFolder(), m_tree.path().toStdString());
        // The window takes its commands again.
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Document()->GetFolder(), QFileInfo(m_tree.path()).absolutePath().toStdString());
    }

    // The same kind of file, smaller, is read to its end and shown: the file above is an
    // export, not a file that the reader stops at.
    void aSpaciousExportReadToItsEndIsShown() {
        const std::string strExport = FilePath("spacious-small.json.gz");
        WriteSpaciousExport(strExport, "/spacious/nowhere", 100);
        ShowWindow(m_tree.path());
        Open(strExport);
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QVERIFY(Document()->GetShownExport() != nullptr);
        QCOMPARE(Document()->GetFolder(), std::string("/spacious/nowhere"));
        QCOMPARE(RowNames(), QStringList{QStringLiteral("f")});
    }

    // Nothing is written to the FIFO until the window has shown that it waits for it, with
    // what it showed before still there; then the result file comes through it and opens.
    void aResultFileIsReadOffTheWindowsThread() {
        const std::string strFifo = FilePath("fifo.bsk");
        QCOMPARE(::mkfifo(strFifo.c_str(), 0600), 0);
        CScanResult stored;
        stored.m_strFolder = m_tree.filePath(QStringLiteral("sub")).toStdString();
        const std::string bytes = CResultFile::Store(stored);
        ShowWindow(m_tree.path());
        const QStringList before = Shown();

        QString strWaiting;
        bool bShownMeanwhile = false;
        QTimer feed;
        connect(&feed, &QTimer::timeout, this, [&] {
            if (!strWaiting.isEmpty() || !StatusText().contains(kReading)) {
                return;
            }
            strWaiting = StatusText();
            bShownMeanwhile = Frame()->isVisible() && Shown() == before;
            const CFileDescriptor fifo(::open(strFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            QCOMPARE(fifo.WriteAll(bytes), 0);
        });
        feed.start(20);
        Open(strFifo);
        feed.stop();

        QCOMPARE(strWaiting,
                 ShownPath(strFifo) + kReading + QStringLiteral("0 Bytes (Esc で中止)"));
        QVERIFY(bShownMeanwhile);
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QCOMPARE(Document()->GetFolder(), stored.m_strFolder);
        QCOMPARE(RowNames(), QStringList{QStringLiteral("b")});
        QVERIFY(Document()->GetComparison().IsActive());
    }

    // Why is the system's text, as strerror gives it.
    void aFailedSaveNamesTheFileAndWhy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("error");
        WriteFile(m_files.filePath(QStringLiteral("plain")), 1);
        QTest::newRow("missing folder")
            << m_files.filePath(QStringLiteral("missing/r.bsk")) << ENOENT;
        QTest::newRow("a file for a folder")
            << m_files.filePath(QStringLiteral("plain/r.bsk")) << ENOTDIR;
        QTest::newRow("name too long")
            << m_files.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".bsk"))
            << ENAMETOOLONG;
    }
    void aFailedSaveNamesTheFileAndWhy() {
        QFETCH(QString, file);
        QFETCH(int, error);
        ShowWindow(m_tree.path());
        m_dialogs.m_saveFiles = {file.toStdString()};
        Frame()->RouteCommand(ID_FILE_SAVE_AS);
        QCOMPARE(m_dialogs.m_messages, QStringList{ShownPath(file.toStdString()) +
                                                   QStringLiteral(" に保存できませんでした。\n") +
                                                   QString::fromLocal8Bit(std::strerror(error))});
        QVERIFY(Document()->GetPathName().empty());
        QVERIFY(!QFileInfo::exists(file));
    }

    // The file saved is the one of those bytes, not one with U+FFFD in the name's place.
    void aResultSavedUnderANameThatIsNotUtf8IsThatVeryFile() {
        ShowWindow(m_tree.path());
        QTemporaryDir out;
        const std::string strFile = out.path().toStdString() + "/caf\xe9.bsk";
        m_dialogs.m_saveFiles = {strFile};
        Frame()->RouteCommand(ID_FILE_SAVE_AS);
        QCOMPARE(m_dialogs.m_messages, QStringList());
        QCOMPARE(Document()->GetPathName(), strFile);
        std::vector<std::string> names;  // as bytes: Qt's listing would decode them
        for (const auto& entry : std::filesystem::directory_iterator(out.path().toStdString())) {
            names.push_back(entry.path().filename().native());
        }
        QCOMPARE(names, std::vector<std::string>{"caf\xe9.bsk"});
    }
};

QTEST_MAIN(DocumentFileTest)
#include "documentfile_test.moc"
