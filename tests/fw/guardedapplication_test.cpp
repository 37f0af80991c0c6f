// SPDX-License-Identifier: MIT
// A want of memory or of a system resource in the window, through the application's own
// dispatch: a command handler or an event handler that throws, or the start itself, in an
// application run by Run as the program runs it.
#include <unistd.h>

#include <QAction>
#include <QTemporaryFile>
#include <QtTest>
#include <functional>
#include <memory>
#include <new>
#include <system_error>

#include "fw/dialogservice.h"
#include "fw/framewnd.h"
#include "fw/guardedapplication.h"
#include "fw/resourcetables.h"
#include "fw/winapp.h"
#include "res/brasktables.h"

namespace {

// Records the messages instead of showing them; throws in place of the box when told to.
class CRecordingDialogs : public CDialogService {
public:
    QMessageBox::StandardButton ShowMessage(QWidget*, const QString& strText, QMessageBox::Icon,
                                            QMessageBox::StandardButtons) override {
        m_messages << strText;
        if (m_bFail) {
            throw std::bad_alloc();
        }
        return QMessageBox::Ok;
    }

    QStringList m_messages;
    bool m_bFail = false;  // the box runs out of memory as well
};

// An application with one frame, whose About command runs m_command and whose start runs
// m_onStart once the frame is shown.
class CTestApp : public CWinApp {
public:
    CTestApp() {
        OnCommand(ID_APP_ABOUT, [this] { m_command(); });
    }
    bool InitInstance() override {
        m_pFrame = std::make_unique<CFrameWnd>();
        m_pFrame->LoadFrame(IDR_MAINFRAME);
        m_pMainWnd = m_pFrame.get();
        m_pFrame->show();
        m_onStart();
        return true;
    }
    int ExitInstance() override {
        m_pMainWnd = nullptr;
        m_pFrame.reset();
        return CWinApp::ExitInstance();
    }

    std::function<void()> m_command;
    std::function<void()> m_onStart;
    std::unique_ptr<CFrameWnd> m_pFrame;
};

// Keeps what is written to standard error while it lives.
class CStderrCapture {
public:
    CStderrCapture() {
        m_file.open();
        std::fflush(stderr);
        m_nSaved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CStderrCapture() { Release(); }
    CStderrCapture(const CStderrCapture&) = delete;
    CStderrCapture& operator=(const CStderrCapture&) = delete;

    // Stops capturing and gives what was written.
    QByteArray Release() {
        if (m_nSaved >= 0) {
            std::fflush(stderr);
            ::dup2(m_nSaved, STDERR_FILENO);
            ::close(m_nSaved);
            m_nSaved = -1;
        }
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_nSaved = -1;
};

enum EWhen {
    kInTheEventLoop,  // a queued trigger of the command
    kEventHandler,    // a queued call that throws outside any command, in the event loop
    kStartingPumped,  // the queued trigger, delivered by processEvents while starting
    kStarting,        // the command run directly while starting
    kStartingItself,  // the start throws, outside any command or event
};

}  // namespace

class GuardedApplicationTest : public QObject {
    Q_OBJECT

private:
    CRecordingDialogs m_dialogs;
    CScopedDialogService m_dialogsInForce{&m_dialogs};
    // The program's texts, which the messages are compared with.
    CBraskTables m_tables;
    CScopedResourceTables m_tablesInForce{m_tables};
    std::unique_ptr<CTestApp> m_pApp;
    std::unique_ptr<QObject> m_pContext;  // posted calls die with it
    bool m_bLoopRan = false;

    void PostCommand() {
        QMetaObject::invokeMethod(m_pApp->m_pFrame->GetAction(ID_APP_ABOUT), &QAction::trigger,
                                  Qt::QueuedConnection);
    }
    // Ends an event loop that should never have begun, so that the test fails and not hangs.
    void PostLoopCatcher() {
        QMetaObject::invokeMethod(
            m_pContext.get(),
            [this] {
                m_bLoopRan = true;
                QCoreApplication::exit(99);
            },
            Qt::QueuedConnection);
    }

private slots:
    void init() {
        m_dialogs = CRecordingDialogs();
        m_pApp = std::make_unique<CTestApp>();
        m_pContext = std::make_unique<QObject>();
        m_bLoopRan = false;
    }

    void cleanup() {
        m_pContext.reset();
        m_pApp.reset();
    }

    void aResourceFailureIsAMessageAndStatus1_data() {
        QTest::addColumn<int>("when");
        QTest::addColumn<bool>("systemError");  // else std::bad_alloc
        QTest::addColumn<bool>("boxFails");
        QTest::addColumn<QString>("text");
        const QString strMemory = QStringLiteral(
            "メモリまたはシステム資源が足りなくなったため、Brask を終了します。(std::bad_alloc)");
        const QString strThreads = QStringLiteral(
            "メモリまたはシステム資源が足りなくなったため、Brask を終了します。(thread: Resource "
            "temporarily unavailable)");
        QTest::newRow("memory, in the event loop")
            << int(kInTheEventLoop) << false << false << strMemory;
        QTest::newRow("threads, in the event loop")
            << int(kInTheEventLoop) << true << false << strThreads;
        QTest::newRow("memory, an event handler in the event loop")
            << int(kEventHandler) << false << false << strMemory;
        QTest::newRow("memory, events while starting")
            << int(kStartingPumped) << false << false << strMemory;
        QTest::newRow("threads, a command while starting")
            << int(kStarting) << true << false << strThreads;
        QTest::newRow("threads, starting itself")
            << int(kStartingItself) << true << false << strThreads;
        QTest::newRow("memory, and the box fails too")
            << int(kInTheEventLoop) << false << true << strMemory;
    }
    void aResourceFailureIsAMessageAndStatus1() {
        QFETCH(int, when);
        QFETCH(bool, systemError);
        QFETCH(bool, boxFails);
        QFETCH(QString, text);
        m_dialogs.m_bFail = boxFails;
        int nRuns = 0;
        m_pApp->m_command = [&] {
            ++nRuns;
            if (systemError) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
            }
            throw std::bad_alloc();
        };
        m_pApp->m_onStart = [&] {
            switch (when) {
                case kInTheEventLoop:
                    PostCommand();
                    break;
                case kEventHandler:
                    QMetaObject::invokeMethod(
                        m_pContext.get(), [this] { m_pApp->m_command(); }, Qt::QueuedConnection);
                    break;
                case kStartingPumped:
                    PostCommand();
                    QCoreApplication::processEvents();
                    PostLoopCatcher();
                    break;
                case kStarting:
                    PostLoopCatcher();
                    m_pApp->m_pFrame->RouteCommand(ID_APP_ABOUT);
                    break;
                case kStartingItself:
                    PostLoopCatcher();
                    m_pApp->m_command();
                    break;
            }
        };

        CStderrCapture capture;
        const int nStatus = m_pApp->Run();
        const QByteArray error = capture.Release();

        QCOMPARE(nStatus, 1);
        QCOMPARE(nRuns, 1);
        QVERIFY(!m_bLoopRan);
        QCOMPARE(m_dialogs.m_messages, QStringList{text});
        QVERIFY2(error.contains("brask: " + text.toUtf8() + "\n"), error.constData());
        QCOMPARE(error.count("brask: "), 1);
        QVERIFY(m_pApp->m_pFrame == nullptr);  // ExitInstance ran
    }

    // Without it the same program ends normally, and on its own exit status.
    void withoutAFailureRunEndsWithTheLoopsStatus() {
        m_pApp->m_command = [] { QCoreApplication::exit(7); };
        m_pApp->m_onStart = [this] { PostCommand(); };
        QCOMPARE(m_pApp->Run(), 7);
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // Where no box can be shown (the QApplication is gone), standard error alone says it.
    void withoutTheBoxStandardErrorTellsIt() {
        CStderrCapture capture;
        QCOMPARE(CWinApp::ReportResourceFailure(std::bad_alloc(), false), 1);
        QCOMPARE(capture.Release(),
                 QByteArray("brask: "
                            "メモリまたはシステム資源が足りなくなったため、Brask を終了します。("
                            "std::bad_alloc)\n"));
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }
};

int main(int argc, char* argv[]) {
    CGuardedApplication application(argc, argv);
    GuardedApplicationTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "guardedapplication_test.moc"
