// SPDX-License-Identifier: MIT
// The status bar's panes that weigh the figures: the free space of the shown folder's file
// system, and the measure, which a click turns to the other one.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "fw/resstring.h"
#include "text/formatbytecount.h"
#include "texts/entrytext.h"
#include "window/spacepanes.h"

namespace {

// The pane's text for what statvfs gives strFolder now.
QString FreeSpaceText(const QString& strFolder, bool bUnits) {
    struct statvfs st {};
    if (statvfs(strFolder.toLocal8Bit().constData(), &st) != 0) {
        return QStringLiteral("statvfs failed");
    }
    return CResString::Load(IDS_FREE_SPACE)
        .arg(SizeText(st.f_bavail * st.f_frsize, bUnits),
             SizeText(st.f_blocks * st.f_frsize, bUnits));
}

// The pane's two figures in bytes, as it shows them without units.
std::pair<std::uint64_t, std::uint64_t> ShownFigures(const QString& strText) {
    std::vector<std::uint64_t> figures;
    const QRegularExpression figure(QStringLiteral("[0-9][0-9,]*"));
    for (auto it = figure.globalMatch(strText); it.hasNext();) {
        figures.push_back(it.next().captured().remove(u',').toULongLong());
    }
    if (figures.size() != 2) {
        return {0, 0};
    }
    return {figures[0], figures[1]};
}

}  // namespace

class SpacePanesTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    static QLabel* Pane(UINT nAccessibleName) {
        for (QLabel* pPane : Frame()->GetStatusBar().findChildren<QLabel*>()) {
            if (pPane->accessibleName() == CResString::Load(nAccessibleName)) {
                return pPane;
            }
        }
        return nullptr;
    }

    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void cleanup() { theApp.ExitInstance(); }

    // Others write to the disk meanwhile, even between two reads: the pane's total is the
    // file system's, and what it says is free lies within a hundredth of the whole of what
    // was read before and after (the space kept for root, a twentieth on ext4, lies beyond).
    void theFreeSpaceIsTheFolderFileSystems() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("a/f"), 5000);
        struct statvfs before {};
        QCOMPARE(statvfs(tree.path().toLocal8Bit().constData(), &before), 0);
        ShowWindow(tree.path());
        struct statvfs after {};
        QCOMPARE(statvfs(tree.path().toLocal8Bit().constData(), &after), 0);
        const QLabel* pPane = Pane(IDS_ACC_FREE_SPACE_PANE);
        QVERIFY(pPane != nullptr);
        QVERIFY(pPane->isVisibleTo(Frame()));
        const auto [nShownFree, nShownTotal] = ShownFigures(pPane->text());
        const std::uint64_t nTotal = std::uint64_t(after.f_blocks) * after.f_frsize;
        QCOMPARE(nShownTotal, nTotal);
        const std::uint64_t nFreeBefore = std::uint64_t(before.f_bavail) * before.f_frsize;
        const std::uint64_t nFreeAfter = std::uint64_t(after.f_bavail) * after.f_frsize;
        const std::uint64_t nSlack = nTotal / 100;
        QVERIFY2(nShownFree + nSlack >= std::min(nFreeBefore, nFreeAfter) &&
                     nShownFree <= std::max(nFreeBefore, nFreeAfter) + nSlack,
                 qPrintable(pPane->text() + " / " + FreeSpaceText(tree.path(), false)));
        QVERIFY(pPane->toolTip().contains(tree.path()));
        // The trash's pane waits for its figure.
        QVERIFY(Pane(IDS_ACC_TRASH_PANE) != nullptr);
        QVERIFY(!Pane(IDS_ACC_TRASH_PANE)->isVisibleTo(Frame()));
    }

    // Units follow the list's choice at the next read, which the timer makes while the
    // window is active.
    void theTimerReadsAgainWithTheListsUnits() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("f"), 10);
        ShowWindow(tree.path());
        QApplication::setActiveWindow(Frame());
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        Frame()->RouteCommand(ID_VIEW_UNITS);
        const QLabel* pPane = Pane(IDS_ACC_FREE_SPACE_PANE);
        QVERIFY(pPane != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pPane->text().contains(QStringLiteral("iB")), 12000);
        QTRY_COMPARE_WITH_TIMEOUT(pPane->text(), FreeSpaceText(tree.path(), true), 12000);
    }

    // A descriptor is read as it is, without the path: it names the file system even when
    // the path now leads elsewhere.
    void aDescriptorIsReadInPlaceOfThePath() {
        QTemporaryDir tree;
        const int nProc = open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(nProc >= 0);
        const auto byDescriptor = CSpacePanes::Read(tree.path().toStdString(), nProc);
        close(nProc);
        const auto byPath = CSpacePanes::Read(tree.path().toStdString(), -1);
        struct statvfs proc {};
        struct statvfs folder {};
        QCOMPARE(statvfs("/proc", &proc), 0);
        QCOMPARE(statvfs(tree.path().toLocal8Bit().constData(), &folder), 0);
        QVERIFY(byDescriptor && byPath);
        QCOMPARE(byDescriptor->m_nTotal, std::uint64_t(proc.f_blocks) * proc.f_frsize);
        QCOMPARE(byPath->m_nTotal, std::uint64_t(folder.f_blocks) * folder.f_frsize);
        QVERIFY(!CSpacePanes::Read(tree.filePath("gone").toStdString(), -1));
    }

    // A click on the measure pane shows the other measure, and a second one the first.
    void aClickOnTheMeasurePaneSwitchesTheMeasure() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("f"), 10);
        ShowWindow(tree.path());
        QLabel* pPane = Pane(IDS_ACC_MEASURE_PANE);
        QVERIFY(pPane != nullptr);
        QCOMPARE(pPane->toolTip(), CResString::Load(IDS_MEASURE_PANE_TIP));
        const EMeasure eFirst = Document()->GetMeasure();
        const QString strFirst = pPane->text();
        QTest::mouseClick(pPane, Qt::LeftButton);
        QVERIFY(Document()->GetMeasure() != eFirst);
        QVERIFY(pPane->text() != strFirst);
        QTest::mouseClick(pPane, Qt::LeftButton);
        QCOMPARE(Document()->GetMeasure(), eFirst);
        QCOMPARE(pPane->text(), strFirst);
    }
};

QTEST_MAIN(SpacePanesTest)
#include "spacepanes_test.moc"
