// SPDX-License-Identifier: MIT
#include "document/folderhistory.h"

#include <QtTest>
#include <set>
#include <string>

namespace {

// Walks folders as the window does: "go X" leaves the folder shown for X, "back" and "fwd"
// step, "gone X" removes X from the disk, "clear" forgets. What it ends on is what is checked.
struct CWalk {
    CFolderHistory m_history;
    // The walk starts with "/" shown and nothing recorded, so "/" enters the history only when the
    // first "go" leaves it.
    CHistoryPlace m_current{"/", {}, {}};
    // Stands in for the disk: a folder counts as there unless it is in this set, and no operation
    // takes one out again.
    std::set<std::string> m_gone;
    // Gathers the gone folders of all steps in the order the steps report them, so a row checks
    // that order too.
    QStringList m_skipped;

    void Run(const QString& strOperation) {
        // Everything after the first space; empty for "back", "fwd" and "clear", which take no
        // argument.
        const QString strArgument = strOperation.section(QLatin1Char(' '), 1);
        const auto isThere = [this](const std::string& strFolder) {
            return !m_gone.contains(strFolder);
        };
        if (strOperation.startsWith(QLatin1String("go "))) {
            // The place being left is recorded, so this must come before m_current is overwritten:
            // "go /a,go /a/b" records "/" and then "/a".
            m_history.Record(m_current);
            m_current = CHistoryPlace{strArgument.toStdString(), {}, {}};
        } else if (strOperation.startsWith(QLatin1String("gone "))) {
            m_gone.insert(strArgument.toStdString());
        } else if (strOperation == QLatin1String("clear")) {
            m_history.Clear();
        } else {
            const bool bBack = strOperation == QLatin1String("back");
            // A failed QVERIFY returns from Run only: a mistyped operation fails the test, but the
            // caller's loop goes on with the next one.
            QVERIFY(bBack || strOperation == QLatin1String("fwd"));
            // The place shown is handed in because a step that succeeds keeps it for the opposite
            // direction.
            CFolderHistory::CStep step =
                bBack ? m_history.Back(m_current, isThere) : m_history.Forward(m_current, isThere);
            for (const std::string& strGone : step.m_gone) {
                m_skipped << QString::fromStdString(strGone);
            }
            // Without a place the step found nowhere to go, and the folder shown stays.
            if (step.m_place) {
                m_current = *step.m_place;
            }
        }
    }
};

}  // namespace

class FolderHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void sequencesEndWhereTheUserExpects_data() {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<bool>("canBack");
        QTest::addColumn<bool>("canForward");
        // Operations are split at commas with no trimming, so a space after a comma would become
        // part of the operation.
        const auto ops = [](const char* pszOps) {
            return QString::fromLatin1(pszOps).split(QLatin1Char(','));
        };
        QTest::newRow("nothing yet") << ops("back") << "/" << QStringList() << false << false;
        QTest::newRow("one back") << ops("go /a,go /a/b,back") << "/a" << QStringList() << true
                                  << true;
        QTest::newRow("back to the start")
            << ops("go /a,go /a/b,back,back") << "/" << QStringList() << false << true;
        QTest::newRow("forward undoes back")
            << ops("go /a,go /a/b,back,back,fwd,fwd") << "/a/b" << QStringList() << true << false;
        QTest::newRow("forward at the end stays")
            << ops("go /a,fwd") << "/a" << QStringList() << true << false;
        // After "back", "/a" is shown with "/a/b" ahead; "go /c" records "/a" and drops "/a/b", so
        // "fwd" finds nothing.
        QTest::newRow("a new folder after back ends forward")
            << ops("go /a,go /a/b,back,go /c,fwd") << "/c" << QStringList() << true << false;
        // Behind "/c" lie "/", "/a" and "/b". Back passes over "/b" and lands on "/a", leaving "/"
        // behind and "/c" ahead.
        QTest::newRow("a gone folder is skipped and forgotten")
            << ops("go /a,go /b,go /c,gone /b,back") << "/a" << QStringList{"/b"} << true << true;
        // The nearest folder is tried first, hence "/a" before "/". Both are forgotten, and as the
        // step fails, "/b" is not put ahead either.
        QTest::newRow("only gone folders behind: the folder shown stays")
            << ops("go /a,go /b,gone /a,gone /,back") << "/b" << QStringList{"/a", "/"} << false
            << false;
        QTest::newRow("a gone folder forward") << ops("go /a,go /b,back,back,gone /a,fwd") << "/b"
                                               << QStringList{"/a"} << true << false;
        // Before "clear" there is "/" behind and "/b" ahead; both go, while the folder shown is
        // the walk's own and stays.
        QTest::newRow("clear") << ops("go /a,go /b,back,clear") << "/a" << QStringList() << false
                               << false;
    }
    void sequencesEndWhereTheUserExpects() {
        QFETCH(QStringList, operations);
        QFETCH(QString, shown);
        QFETCH(QStringList, skipped);
        QFETCH(bool, canBack);
        QFETCH(bool, canForward);
        CWalk walk;
        for (const QString& strOperation : operations) {
            walk.Run(strOperation);
        }
        QCOMPARE(QString::fromStdString(walk.m_current.m_strFolder), shown);
        QCOMPARE(walk.m_skipped, skipped);
        QCOMPARE(walk.m_history.CanGoBack(), canBack);
        QCOMPARE(walk.m_history.CanGoForward(), canForward);
    }

    // Nothing shown yet is no place to come back to.
    void theFirstFolderHasNothingBehindIt() {
        CFolderHistory history;
        // Record ignores a place whose folder is empty.
        history.Record(CHistoryPlace{"", {}, {}});
        QVERIFY(!history.CanGoBack());
    }

    void aPlaceComesBackWithItsRows() {
        CFolderHistory history;
        // The two places differ in every field, so rows lost or mixed up between them would fail
        // the comparison of whole places.
        const CHistoryPlace left{"/a", "focused", "top"};
        history.Record(left);
        const CHistoryPlace deeper{"/a/b/c", "file", "other"};
        const auto always = [](const std::string&) { return true; };
        const CFolderHistory::CStep back = history.Back(deeper, always);
        QVERIFY(back.m_place);
        QCOMPARE(*back.m_place, left);
        const CFolderHistory::CStep forward = history.Forward(left, always);
        QVERIFY(forward.m_place);
        QCOMPARE(*forward.m_place, deeper);
    }

    // The oldest places go; the latest 64 all come back, in order.
    void backHoldsTheLatestPlacesOnly() {
        CFolderHistory history;
        // Ten more than the limit: with 64, "/0" to "/73" are recorded and "/0" to "/9" must be
        // dropped.
        const int nRecorded = int(CFolderHistory::s_nMaxBack) + 10;
        for (int i = 0; i < nRecorded; ++i) {
            history.Record(CHistoryPlace{QStringLiteral("/%1").arg(i).toStdString(), {}, {}});
        }
        const auto always = [](const std::string&) { return true; };
        CHistoryPlace current{"/now", {}, {}};
        // Newest first, from "/73" down to "/10", which is exactly as many steps as the limit.
        for (int i = nRecorded - 1; i >= nRecorded - int(CFolderHistory::s_nMaxBack); --i) {
            const CFolderHistory::CStep step = history.Back(current, always);
            QVERIFY(step.m_place);
            QCOMPARE(step.m_place->m_strFolder, QStringLiteral("/%1").arg(i).toStdString());
            current = *step.m_place;
        }
        QVERIFY(!history.CanGoBack());
    }
};

// No application object is created: these tests need neither a window nor an event loop.
QTEST_APPLESS_MAIN(FolderHistoryTest)
#include "folderhistory_test.moc"
