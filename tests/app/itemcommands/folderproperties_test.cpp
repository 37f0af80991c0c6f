// SPDX-License-Identifier: MIT
// The properties of a folder in the window count what lies below it as its row does, under the
// scan rules in force: from the kept tree while it is kept, by a walk off the window's thread
// once it is not.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "dialogs/scanrulesdialog.h"
#include "fw/shellexecute.h"
#include "itemcommands/propertiesdialog.h"

namespace {

constexpr int kWithinMs = 10000;

}  // namespace

class FolderPropertiesTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    void ChooseRules(const QString& strPatterns) {
        m_dialogs.m_onDialog = [&](QDialog& dialog) {
            dynamic_cast<CScanRulesDialog&>(dialog).GetPatterns().setPlainText(strPatterns);
        };
        Frame()->RouteCommand(ID_VIEW_SCAN_RULES);
        m_dialogs.m_onDialog = nullptr;
        List().CommitRows();
    }
    // The size and contents that the properties show once counted, as a user who waits sees
    // them; how the dialog is asked for is show's.
    QStringList ShownFigures(const std::function<void()>& show) {
        QStringList figures;
        m_dialogs.m_onDialog = [&](QDialog& dialog) {
            auto& properties = dynamic_cast<CPropertiesDialog&>(dialog);
            QVERIFY(QTest::qWaitFor([&] { return !properties.IsCounting(); }, kWithinMs));
            figures << dialog.findChild<QLabel*>("size")->text()
                    << dialog.findChild<QLabel*>("contents")->text();
        };
        show();
        m_dialogs.m_onDialog = nullptr;
        return figures;
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_tree;
    QTemporaryDir m_elsewhere;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        WriteFile(m_tree.filePath("data/keep.txt"), 100);
        WriteFile(m_tree.filePath("data/skip.tmp"), 2000);
        WriteFile(m_tree.filePath("data/sub/kept.c"), 30);
        WriteFile(m_tree.filePath("data/sub/more.tmp"), 300);
        WriteFile(m_tree.filePath("beside"), 5);
        WriteFile(m_elsewhere.filePath("other"), 7);
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("Scan");
    }

    void aFolderUnderExcludePatternsShowsItsRowsBytes() {
        ShowWindow(m_tree.path());
        ChooseRules(QStringLiteral("*.tmp\n"));
        const QString strRow = List().GetItemText(RowOf(QStringLiteral("data")), 1);
        QCOMPARE(strRow, QStringLiteral("130"));  // the .tmp files are left out
        const QStringList expected = {strRow + QStringLiteral(" バイト"),
                                      QStringLiteral("2 個のファイル、1 個のフォルダ")};

        // Kept: from the item menu of its row.
        QCOMPARE(ShownFigures([&] {
                     QRect rect;
                     QVERIFY(List().GetItemRect(RowOf(QStringLiteral("data")), rect, LVIR_LABEL));
                     m_dialogs.m_nChooseID = ID_ITEM_PROPERTIES;
                     View()->OnRButtonDown(rect.center());
                 }),
                 expected);

        // No longer kept once another tree is shown: walked by the same rules.
        Document()->SetFolder(m_elsewhere.path().toStdString());
        Document()->UpdateAllViews(nullptr);
        QVERIFY(!Document()->KeptContents(m_tree.filePath("data").toStdString()));
        QCOMPARE(ShownFigures([&] {
                     QVERIFY(CShellExecute::Execute(m_tree.filePath("data").toStdString(),
                                                    "properties", Frame())
                                 .m_bStarted);
                 }),
                 expected);
    }
};

QTEST_MAIN(FolderPropertiesTest)
#include "folderproperties_test.moc"
