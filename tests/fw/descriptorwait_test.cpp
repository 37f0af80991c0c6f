// SPDX-License-Identifier: MIT
#include "fw/descriptorwait.h"

#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "base/donesignal.h"

// Once the application has been told to quit, every event loop of its thread ends at once
// until its main loop has run: that loop is run briefly at the end, so that the tests after
// wait as usual, however this one ends.
class CQuitUndone {
public:
    CQuitUndone() = default;
    ~CQuitUndone() {
        if (m_bQuit) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }
    CQuitUndone(const CQuitUndone&) = delete;
    CQuitUndone& operator=(const CQuitUndone&) = delete;

    void Quit() {
        m_bQuit = true;
        QCoreApplication::exit(0);
    }

private:
    bool m_bQuit = false;
};

// Work on a thread of its own that raises its signal once it has ended.
class CWork {
public:
    explicit CWork(std::chrono::milliseconds duration)
        : m_thread([this, duration] {
              std::this_thread::sleep_for(duration);
              m_bEnded = true;
              m_done.Raise();
          }) {}
    ~CWork() { m_thread.join(); }

    bool IsEnded() const { return m_bEnded.load(); }
    int GetDescriptor() { return m_done.GetDescriptor(); }

private:
    CDoneSignal m_done;  // before the thread, which raises it
    std::atomic<bool> m_bEnded{false};
    std::thread m_thread;
};

class DescriptorWaitTest : public QObject {
    Q_OBJECT

private slots:
    // The descriptor ends the wait, and only it: isDone is asked once before the wait and
    // then at each wake, never on a clock, while the window's timers go on.
    void theDescriptorEndsTheWaitAndTimersRunMeanwhile() {
        CWork work(std::chrono::milliseconds(400));
        int nAsked = 0;
        CDescriptorWait wait(work.GetDescriptor(), [&] {
            ++nAsked;
            return work.IsEnded();
        });
        int nTicks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++nTicks; });
        tick.start(20);
        QVERIFY(wait.Run());
        QVERIFY(work.IsEnded());
        QCOMPARE(nAsked, 2);
        QVERIFY2(nTicks >= 5, qPrintable(QString::number(nTicks)));
    }

    // Work already ended needs no event loop at all.
    void workEndedBeforeIsNotWaitedFor() {
        CDoneSignal done;
        int nTicks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++nTicks; });
        tick.start(0);
        CDescriptorWait wait(done.GetDescriptor(), [] { return true; });
        QVERIFY(wait.Run());
        QCOMPARE(nTicks, 0);
    }

    // What isDone throws in the notifier's slot may not cross Qt's event loop: Run throws it.
    void whatIsDoneThrowsRunThrows() {
        CWork work(std::chrono::milliseconds(50));
        bool bFirst = true;
        CDescriptorWait wait(work.GetDescriptor(), [&] {
            if (std::exchange(bFirst, false)) {
                return false;
            }
            throw std::runtime_error("out of memory on a worker");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, wait.Run());
    }

    // Check asks at once, for work that ends without a word on its descriptor (a stop);
    // Quit and the application quitting end the wait with false, the work still running.
    void checkAsksAtOnceAndQuittingEndsTheWait_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("done");
        QTest::newRow("Check after a stop") << "check" << true;
        QTest::newRow("Quit") << "quit" << false;
        QTest::newRow("the application quits") << "exit" << false;
    }
    void checkAsksAtOnceAndQuittingEndsTheWait() {
        QFETCH(QString, how);
        QFETCH(bool, done);
        CQuitUndone quit;
        CDoneSignal never;  // nothing raises it
        bool bStopped = false;
        CDescriptorWait wait(never.GetDescriptor(), [&] { return bStopped; });
        QTimer::singleShot(50, this, [&] {
            if (how == "check") {
                bStopped = true;
                wait.Check();
            } else if (how == "quit") {
                wait.Quit();
            } else {
                quit.Quit();
            }
        });
        QCOMPARE(wait.Run(), done);
    }
};

QTEST_MAIN(DescriptorWaitTest)
#include "descriptorwait_test.moc"
