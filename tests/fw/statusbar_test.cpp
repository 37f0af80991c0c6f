// SPDX-License-Identifier: MIT
// A click on a pane of the status bar reaches the program; only a left click on a pane the
// program fills does.
#include <QLabel>
#include <QtTest>

#include "fw/resstring.h"
#include "fw/statusbar.h"
#include "res/resource.h"

// Sends synthetic mouse events to a real CStatusBar and records which pane IDs its m_paneClicked
// callback reports. Each test sets the indicators, fills the program's panes with text, shows the
// bar and installs the callback before touching the mouse. Panes are reached as QLabel children by
// position, so the tests rely on the bar creating its labels in the order given to SetIndicators.
class StatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void aClickNamesThePane_data() {
        QTest::addColumn<UINT>("nIndicator");
        QTest::addColumn<int>("nButton");
        QTest::addColumn<UINT>("nExpected");  // 0: no click reported
        QTest::newRow("measure, left")
            << ID_INDICATOR_MEASURE << int(Qt::LeftButton) << ID_INDICATOR_MEASURE;
        QTest::newRow("free space, left")
            << ID_INDICATOR_FREE_SPACE << int(Qt::LeftButton) << ID_INDICATOR_FREE_SPACE;
        QTest::newRow("measure, right") << ID_INDICATOR_MEASURE << int(Qt::RightButton) << 0u;
        QTest::newRow("message pane") << ID_SEPARATOR << int(Qt::LeftButton) << 0u;
        QTest::newRow("a lock") << ID_INDICATOR_CAPS << int(Qt::LeftButton) << 0u;
    }
    void aClickNamesThePane() {
        QFETCH(UINT, nIndicator);
        QFETCH(int, nButton);
        QFETCH(UINT, nExpected);
        CStatusBar bar;
        QVERIFY(bar.SetIndicators({{ID_SEPARATOR, IDS_ACC_MESSAGE_PANE},
                                   {ID_INDICATOR_MEASURE, IDS_ACC_MEASURE_PANE},
                                   {ID_INDICATOR_FREE_SPACE, IDS_ACC_FREE_SPACE_PANE},
                                   {ID_INDICATOR_CAPS, IDS_ACC_CAPS_PANE}}));
        bar.SetPaneText(ID_INDICATOR_MEASURE, QStringLiteral("m"));
        bar.SetPaneText(ID_INDICATOR_FREE_SPACE, QStringLiteral("f"));
        bar.show();
        std::vector<UINT> clicked;
        bar.SetEvents({.m_paneClicked = [&clicked](UINT nID) { clicked.push_back(nID); }});
        // Must repeat the order passed to SetIndicators, since the position found here picks the
        // label: ID_INDICATOR_FREE_SPACE gives index 2, the third label.
        const std::vector<UINT> order = {ID_SEPARATOR, ID_INDICATOR_MEASURE,
                                         ID_INDICATOR_FREE_SPACE, ID_INDICATOR_CAPS};
        const auto nIndex = std::find(order.begin(), order.end(), nIndicator) - order.begin();
        // Labels nested deeper would shift the index, so only direct children are searched.
        QLabel* pPane = bar.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).at(nIndex);
        QTest::mouseClick(pPane, static_cast<Qt::MouseButton>(nButton));
        // Comparing the whole list also catches a click that is reported twice, not just one with
        // the wrong ID.
        const std::vector<UINT> expected =
            nExpected != 0 ? std::vector<UINT>{nExpected} : std::vector<UINT>{};
        QCOMPARE(clicked, expected);
    }

    // A press that leaves the pane before the button is let go is no click.
    void aReleaseOutsideThePaneIsNoClick() {
        CStatusBar bar;
        QVERIFY(bar.SetIndicators(
            {{ID_SEPARATOR, IDS_ACC_MESSAGE_PANE}, {ID_INDICATOR_MEASURE, IDS_ACC_MEASURE_PANE}}));
        bar.SetPaneText(ID_INDICATOR_MEASURE, QStringLiteral("m"));
        bar.show();
        int nClicks = 0;
        bar.SetEvents({.m_paneClicked = [&nClicks](UINT) { ++nClicks; }});
        QLabel* pPane = bar.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).at(1);
        QTest::mousePress(pPane, Qt::LeftButton);
        // The position is relative to the pane, so -5,-5 lies just beyond its top left corner.
        QTest::mouseRelease(pPane, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(nClicks, 0);
        // A full click on the same pane shows that the callback does work, and that the abandoned
        // press did not spoil the next click.
        QTest::mouseClick(pPane, Qt::LeftButton);
        QCOMPARE(nClicks, 1);
    }
};

QTEST_MAIN(StatusBarTest)
#include "statusbar_test.moc"
