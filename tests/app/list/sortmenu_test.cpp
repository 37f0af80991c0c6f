// SPDX-License-Identifier: MIT
// Sorting without a mouse: the View menu's sort commands reached by keys alone, a sort that
// is kept across folders and runs, and menus whose access keys each lead to one item.
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "res/menus.h"

namespace {

// The access key of a menu text ("開く(&O)" -> 'O', "Bytes(&B)" -> 'B'), or 0 for none.
QChar AccessKey(const QString& strText) {
    for (qsizetype n = 0; n + 1 < strText.size(); ++n) {
        if (strText[n] == QLatin1Char('&')) {
            if (strText[n + 1] != QLatin1Char('&')) {
                return strText[n + 1].toUpper();
            }
            ++n;
        }
    }
    return {};
}

// The texts in items that share an access key: empty when every key leads to one item.
QStringList SharedAccessKeys(const QList<QAction*>& actions) {
    std::map<QChar, QStringList> textsOfKey;
    for (const QAction* pAction : actions) {
        if (const QChar key = AccessKey(pAction->text()); !key.isNull()) {
            textsOfKey[key] << pAction->text();
        }
    }
    QStringList shared;
    for (const auto& [key, texts] : textsOfKey) {
        if (texts.size() > 1) {
            shared << texts.join(QStringLiteral(" / "));
        }
    }
    return shared;
}

}  // namespace

class SortMenuTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString Path(const QString& strName) const { return m_pTree->filePath(strName); }
    const QHeaderView& Header() const { return *List().header(); }
    // The arrow in the header: its column, or -1 when none shows, and its direction.
    std::pair<int, Qt::SortOrder> Arrow() const {
        return {Header().isSortIndicatorShown() ? Header().sortIndicatorSection() : -1,
                Header().sortIndicatorOrder()};
    }
    // Presses keys in the popup menu that has the keyboard now.
    static void PressInMenu(Qt::Key key) {
        QWidget* pPopup = QApplication::activePopupWidget();
        QVERIFY(pPopup != nullptr);
        QTest::keyClick(pPopup, key);
    }
    // Alt+V, O, then key: a sort command chosen with the keyboard alone.
    void SortByKeys(Qt::Key key) {
        QTest::keyClick(Frame()->menuBar(), Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        PressInMenu(Qt::Key_O);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr &&
                    QApplication::activePopupWidget()->parentWidget() != nullptr);
        PressInMenu(key);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        List().CommitRows();
    }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_pTree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    // The root and its "sub" both hold a small, a large and a middle child, in that order
    // of names.
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        for (const QString& strFolder : {QString(), QStringLiteral("sub/")}) {
            WriteSparseFile(Path(strFolder + "a-small"), 10);
            WriteSparseFile(Path(strFolder + "b-large"), 3000);
            WriteSparseFile(Path(strFolder + "c-middle"), 200);
        }
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("View");
    }

    void theViewMenuSortsFromTheKeyboardAsHeaderClicksDo() {
        ShowWindow(m_pTree->path());
        SortByKeys(Qt::Key_B);  // Bytes
        QCOMPARE(RowNames(), (QStringList{"a-small", "c-middle", "b-large", "sub"}));
        QCOMPARE(Arrow(), std::pair(1, Qt::AscendingOrder));
        SortByKeys(Qt::Key_R);  // reversed
        QCOMPARE(RowNames(), (QStringList{"sub", "b-large", "c-middle", "a-small"}));
        QCOMPARE(Arrow(), std::pair(1, Qt::DescendingOrder));
        SortByKeys(Qt::Key_B);  // the column sorted by: nothing changes
        QCOMPARE(Arrow(), std::pair(1, Qt::DescendingOrder));
        SortByKeys(Qt::Key_N);  // another column: ascending
        QCOMPARE(RowNames(), (QStringList{"a-small", "b-large", "c-middle", "sub"}));
        QCOMPARE(Arrow(), std::pair(0, Qt::AscendingOrder));
        // The menu shows the order in force, also after a header click.
        View()->OnColumnClick(3);
        View()->OnColumnClick(3);
        Frame()->UpdateCommandUI();
        QVERIFY(Frame()->GetAction(ID_VIEW_SORT_GRAPH)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_VIEW_SORT_NAME)->isChecked());
        QVERIFY(Frame()->GetAction(ID_VIEW_SORT_REVERSE)->isChecked());
        // Nothing compares with a result file: no sort by the change.
        QVERIFY(!Frame()->GetAction(ID_VIEW_SORT_CHANGE)->isEnabled());
        // Into a folder: the rows start unsorted, as the menu then says.
        Frame()->RouteCommand(ID_GO_UP);
        Document()->SetFolder(Path("sub").toStdString());
        Document()->UpdateAllViews(nullptr);
        Frame()->UpdateCommandUI();
        QCOMPARE(Arrow().first, -1);
        QVERIFY(!Frame()->GetAction(ID_VIEW_SORT_GRAPH)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_VIEW_SORT_REVERSE)->isEnabled());
    }

    // Largest first, set once: it holds in every folder, after Up, and in the next run.
    void aKeptSortSurvivesEnterUpAndTheNextRun() {
        ShowWindow(m_pTree->path());
        Frame()->UpdateCommandUI();
        QVERIFY(!Frame()->GetAction(ID_VIEW_SORT_KEEP)->isChecked());  // off at first
        SortByKeys(Qt::Key_K);
        SortByKeys(Qt::Key_B);
        SortByKeys(Qt::Key_R);
        const QStringList largestFirst = {"b-large", "c-middle", "a-small"};
        QCOMPARE(RowNames(), QStringList{"sub"} + largestFirst);

        List().SetItemState(RowOf("sub"), LVIS_FOCUSED | LVIS_SELECTED,
                            LVIS_FOCUSED | LVIS_SELECTED);
        QTest::keyClick(&List(), Qt::Key_Return);
        List().CommitRows();
        QCOMPARE(RowNames(), largestFirst);
        QCOMPARE(Arrow(), std::pair(1, Qt::DescendingOrder));
        QTest::keyClick(&List(), Qt::Key_Backspace);  // Up
        List().CommitRows();
        QCOMPARE(RowNames(), QStringList{"sub"} + largestFirst);

        theApp.ExitInstance();
        ShowWindow(Path("sub"));
        QCOMPARE(RowNames(), largestFirst);
        QCOMPARE(Arrow(), std::pair(1, Qt::DescendingOrder));
        Frame()->UpdateCommandUI();
        QVERIFY(Frame()->GetAction(ID_VIEW_SORT_KEEP)->isChecked());

        // Turned off, the next folder starts unsorted again.
        Frame()->RouteCommand(ID_VIEW_SORT_KEEP);
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(Arrow().first, -1);
    }

    void everyMenuHasEachAccessKeyOnce() {
        ShowWindow(m_pTree->path());
        QList<QMenu*> menus;
        for (QAction* pAction : Frame()->menuBar()->actions()) {
            menus << pAction->menu();
        }
        QCOMPARE(SharedAccessKeys(Frame()->menuBar()->actions()), QStringList());
        for (qsizetype n = 0; n < menus.size(); ++n) {
            for (QAction* pAction : menus[n]->actions()) {
                if (pAction->menu() != nullptr) {
                    menus << pAction->menu();  // sub-menus are menus of their own
                }
            }
        }
        QVERIFY(menus.size() > 3);
        for (const QMenu* pMenu : menus) {
            QVERIFY2(SharedAccessKeys(pMenu->actions()).isEmpty(),
                     qPrintable(SharedAccessKeys(pMenu->actions()).join(", ")));
        }
        // The item menu, as it is built for a row.
        QList<QAction*> itemActions;
        QMenu itemMenu;
        for (const CMenuItemDef& item : LoadMenuResource(IDR_POPUP_ITEM)[0].m_items) {
            itemActions << itemMenu.addAction(QString::fromUtf8(item.m_pszText));
        }
        QCOMPARE(SharedAccessKeys(itemActions), QStringList());
    }
};

QTEST_MAIN(SortMenuTest)
#include "sortmenu_test.moc"
