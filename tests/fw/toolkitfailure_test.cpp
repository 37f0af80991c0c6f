// SPDX-License-Identifier: MIT
// What Qt reports and does not survive ends the program with a message and a status; what it
// survives goes on to the handler before. Each case runs in a child process, which it may end.
#include "fw/toolkitfailure.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <cstdio>
#include <thread>

namespace {

// The handler installed before: it marks what reached it.
void ForwardedTo(QtMsgType, const QMessageLogContext&, const QString& strText) {
    std::fprintf(stderr, "forwarded: %s\n", strText.toUtf8().constData());
}

enum EWhat { kWarning, kThreadFailure, kThreadFailureElsewhere, kFatalWhileStarting };

// Runs what in a child with CToolkitFailure installed over ForwardedTo; the child's exit
// status (0 when it went on) and what it wrote on standard error.
std::pair<int, QByteArray> RunChild(EWhat what) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {-1, {}};
    }
    std::fflush(stderr);
    const pid_t nChild = fork();
    if (nChild == 0) {
        dup2(fds[1], STDERR_FILENO);
        qInstallMessageHandler(&ForwardedTo);
        CToolkitFailure::Install();
        switch (what) {
            case kWarning:
                qWarning("QThread::start: all is well");
                break;
            case kThreadFailure:
                qWarning(
                    "QThread::start: Thread creation error (Resource temporarily unavailable)");
                break;
            case kThreadFailureElsewhere: {
                std::thread thread([] { qWarning("QThread::start: Thread creation error (x)"); });
                thread.join();
                break;
            }
            case kFatalWhileStarting:
                CToolkitFailure::SetStarting(true);
                qFatal("This application failed to start. Reinstalling may fix this problem.");
        }
        _exit(0);
    }
    close(fds[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, n);
    }
    close(fds[0]);
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    return {WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 100 + WTERMSIG(nStatus), said};
}

}  // namespace

class ToolkitFailureTest : public QObject {
    Q_OBJECT

private slots:
    void whatQtDoesNotSurviveEndsWithAMessage_data() {
        QTest::addColumn<int>("what");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        const QByteArray thread(
            "brask: the window cannot go on: a thread could not be started (too little memory "
            "or too many threads)\n");
        QTest::newRow("a warning goes on")
            << int(kWarning) << 0 << QByteArray("forwarded: QThread::start: all is well\n");
        // Qt's own line comes first, through the handler before.
        QTest::newRow("a thread that does not start")
            << int(kThreadFailure) << 1
            << "forwarded: QThread::start: Thread creation error (Resource temporarily "
               "unavailable)\n" +
                   thread;
        QTest::newRow("from another thread")
            << int(kThreadFailureElsewhere) << 1
            << "forwarded: QThread::start: Thread creation error (x)\n" + thread;
        // Qt's advice to reinstall is not passed on.
        QTest::newRow("a fatal error while starting")
            << int(kFatalWhileStarting) << 2
            << QByteArray(
                   "brask: the window cannot start: no platform plugin of Qt could open a "
                   "display; for a text report use: brask --report FOLDER\n");
    }
    void whatQtDoesNotSurviveEndsWithAMessage() {
        QFETCH(int, what);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        const auto [nStatus, output] = RunChild(static_cast<EWhat>(what));
        QCOMPARE(nStatus, status);
        QCOMPARE(output, said);
    }
};

QTEST_APPLESS_MAIN(ToolkitFailureTest)

#include "toolkitfailure_test.moc"
