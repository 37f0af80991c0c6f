// SPDX-License-Identifier: MIT
// File > エクスポート writes what the window shows, as --export would; a file that cannot be
// written is said, and nothing is left behind.
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "appharness.h"
#include "fakedialogs.h"
#include "ncduimport.h"
#include "testfiles.h"

// Routes the frame window's export command and compares the outcome with the document in memory.
// Each test shows a temporary tree, hands the fake dialogs a path to save to, and then looks at
// the messages they caught and at the disk. The dialogs live as long as the test object, so a
// message left by one test would be seen by the next.
class WindowExportTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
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
        std::string strError;
        // The file is read back through the importer, so the comparison is of figures and not of
        // the JSON's spelling.
        const auto exported = CNcduImport::Read(file, CNcduImport::CLimits(), strError);
        QVERIFY2(exported, strError.c_str());
        const CScanResult result = exported->ListFolder();
        QCOMPARE(result.m_strFolder, Document()->m_strFolder);
        QCOMPARE(result.m_entries.GetCount(), Document()->m_entries.GetCount());
        for (const EMeasure eMeasure : {EMeasure::kApparent, EMeasure::kDiskUsage}) {
            QCOMPARE(result.GetTotalBytes(eMeasure), Document()->GetTotalBytes(eMeasure));
        }
    }

    void aFileThatCannotBeWrittenIsSaidAndLeavesNothing() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("f"), 10);
        ShowWindow(tree.path());
        QTemporaryDir out;
        // The folder "missing" is never made, so the file cannot be created, while its parent
        // exists and can be listed for leftovers.
        m_dialogs.m_saveFiles = {out.filePath("missing/shown.json").toStdString()};
        Frame()->RouteCommand(ID_FILE_EXPORT);
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY2(m_dialogs.m_messages[0].contains(QStringLiteral("書き出せませんでした")),
                 qPrintable(m_dialogs.m_messages[0]));
        QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // The other test requires an empty list, so the message expected here is taken away.
        m_dialogs.m_messages.clear();
    }
};

QTEST_MAIN(WindowExportTest)
#include "windowexport_test.moc"
