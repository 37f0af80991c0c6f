// SPDX-License-Identifier: MIT
#include "fw/toolkitoptions.h"

#include <QApplication>
#include <QtTest>

namespace {

// Checks CToolkitOptions::Remove twice: against a table of argument lists with what should be left
// of each, and against what QApplication itself leaves of one long command line. Strings and List
// convert between the QStringList that the tests compare and the std::string vectors that Remove
// works on. The lists given to Remove hold no program name.
std::vector<std::string> Strings(const QStringList& list) {
    std::vector<std::string> strings;
    for (const QString& str : list) {
        strings.push_back(str.toStdString());
    }
    return strings;
}

QStringList List(const std::vector<std::string>& strings) {
    QStringList list;
    for (const std::string& str : strings) {
        list << QString::fromStdString(str);
    }
    return list;
}

}  // namespace

class ToolkitOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void qtsOptionsAreTakenOut_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("nothing") << QStringList() << QStringList();
        QTest::newRow("the window's own")
            << QStringList{"-Unregister", "/data"} << QStringList{"-Unregister", "/data"};
        QTest::newRow("an option with its value")
            << QStringList{"-platform", "offscreen", "/data"} << QStringList{"/data"};
        QTest::newRow("two dashes")
            << QStringList{"--style", "fusion", "--bogus"} << QStringList{"--bogus"};
        // The value sits in the same argument, so nothing after it is consumed.
        QTest::newRow("a value joined by =")
            << QStringList{"-style=fusion", "-qmljsdebugger=port:1"} << QStringList();
        QTest::newRow("= where Qt takes none")
            << QStringList{"-platform=offscreen"} << QStringList{"-platform=offscreen"};
        QTest::newRow("flags take no value")
            << QStringList{"-reverse", "/data", "--nograb"} << QStringList{"/data"};
        QTest::newRow("the xcb plugin's")
            << QStringList{"-display", ":1", "-name", "n", "x"} << QStringList{"x"};
        // The argument after such an option is its value whatever it looks like, so --bogus goes
        // too.
        QTest::newRow("a value that looks like an option")
            << QStringList{"-qwindowtitle", "--bogus"} << QStringList();
        QTest::newRow("a last option without its value")
            << QStringList{"/data", "-session"} << QStringList{"/data"};
        // -stylish begins like -style but stays: a name has to match as a whole.
        QTest::newRow("unknown ones stay") << QStringList{"--frobnicate", "-x", "-stylish"}
                                           << QStringList{"--frobnicate", "-x", "-stylish"};
        // The -- itself stays in the list; only -reverse before it goes.
        QTest::newRow("after --, nothing is Qt's")
            << QStringList{"-reverse", "--", "-platform", "xcb"}
            << QStringList{"--", "-platform", "xcb"};
    }
    void qtsOptionsAreTakenOut() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, left);
        QCOMPARE(List(CToolkitOptions::Remove(Strings(args))), left);
    }

    // What Qt itself takes out on the platform of the tests: the options that do not belong
    // to a platform plugin, among the window's own.
    void qtTakesOutTheSame() {
        const QStringList args{
            "-platform", "offscreen",        "-style",      "Fusion",       "--stylesheet",
            "",          "-reverse",         "-Unregister", "-widgetcount", "-session",
            "s1",        "-qwindowtitle",    "t",           "/data",        "--platformtheme",
            "none",      "-qwindowgeometry", "100x100",     "--frobnicate", "-style=Fusion"};
        // Owns the bytes that argv points into, so it has to outlive the application. The program
        // name comes first because Qt reads options from argv[1] on.
        QList<QByteArray> storage{"toolkitoptions_test"};
        for (const QString& strArg : args) {
            storage << strArg.toUtf8();
        }
        std::vector<char*> argv;
        // Taken by reference: data() of a copy would dangle after each round.
        for (QByteArray& arg : storage) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // QApplication keeps a reference to argc, so this has to be a variable that lives as long
        // as the application.
        int argc = static_cast<int>(storage.size());
        // The constructor removes the options it knows from argv and lowers argc, here from 21 to
        // 4.
        QApplication application(argc, argv.data());
        QStringList left;
        for (int i = 1; i < argc; ++i) {
            left << QString::fromUtf8(argv[static_cast<std::size_t>(i)]);
        }
        // Pins Qt's own result first, so that the next comparison is made against a known list.
        QCOMPARE(left, (QStringList{"-Unregister", "/data", "--frobnicate"}));
        QCOMPARE(List(CToolkitOptions::Remove(Strings(args))), left);
    }
};

// No application is made for the tests: qtTakesOutTheSame makes its own from the command
// line that it tests.
QTEST_APPLESS_MAIN(ToolkitOptionsTest)
#include "toolkitoptions_test.moc"
