// SPDX-License-Identifier: MIT
#include "fw/commandlineinfo.h"

#include <QtTest>

class CommandLineInfoTest : public QObject {
    Q_OBJECT

private slots:
    void flagsFileNamesAndUnknownOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("unknown");
        const int nNew = CCommandLineInfo::FileNew;
        const int nOpen = CCommandLineInfo::FileOpen;
        const int nRegister = CCommandLineInfo::AppRegister;
        const int nUnregister = CCommandLineInfo::AppUnregister;
        QTest::newRow("nothing") << QStringList() << nNew << ""
                                 << "";
        QTest::newRow("a folder") << QStringList{"/data"} << nOpen << "/data"
                                  << "";
        QTest::newRow("the first name counts") << QStringList{"/data", "/other"} << nOpen << "/data"
                                               << "";
        QTest::newRow("- alone is a name") << QStringList{"-"} << nOpen << "-"
                                           << "";
        QTest::newRow("Unregister") << QStringList{"-Unregister"} << nUnregister << ""
                                    << "";
        QTest::newRow("any case, two dashes") << QStringList{"--UNREGSERVER"} << nUnregister << ""
                                              << "";
        QTest::newRow("regserver") << QStringList{"-regserver"} << nRegister << ""
                                   << "";
        QTest::newRow("Register") << QStringList{"--Register"} << nRegister << ""
                                  << "";
        QTest::newRow("an unknown long option") << QStringList{"--frobnicate"} << nNew << ""
                                                << "--frobnicate";
        QTest::newRow("an unknown short option before a name")
            << QStringList{"-frobnicate", "/data"} << nOpen << "/data"
            << "-frobnicate";
        QTest::newRow("one letter") << QStringList{"-x"} << nNew << ""
                                    << "-x";
        QTest::newRow("a digit") << QStringList{"-5"} << nNew << ""
                                 << "-5";
        QTest::newRow("three dashes") << QStringList{"---"} << nNew << ""
                                      << "---";
        QTest::newRow("a flag with a value is not one of ours")
            << QStringList{"--register=yes"} << nNew << ""
            << "--register=yes";
        QTest::newRow("the first unknown one is named")
            << QStringList{"--bogus", "-Unregister", "--other"} << nUnregister << ""
            << "--bogus";
        QTest::newRow("after --, a name that begins with -")
            << QStringList{"--", "-weird"} << nOpen << "-weird"
            << "";
        QTest::newRow("after --, what looks like an option")
            << QStringList{"--", "--report"} << nOpen << "--report"
            << "";
        QTest::newRow("after --, a flag is a name too")
            << QStringList{"--", "-Unregister"} << nOpen << "-Unregister"
            << "";
        QTest::newRow("a second -- is a name") << QStringList{"--", "--"} << nOpen << "--"
                                               << "";
    }
    void flagsFileNamesAndUnknownOptions() {
        QFETCH(QStringList, args);
        QFETCH(int, command);
        QFETCH(QString, file);
        QFETCH(QString, unknown);
        std::vector<std::string> arguments;
        for (const QString& strArg : args) {
            arguments.push_back(strArg.toStdString());
        }
        CCommandLineInfo info;
        info.ParseCommandLine(arguments);
        QCOMPARE(int(info.m_nShellCommand), command);
        QCOMPARE(QString::fromStdString(info.m_strFileName), file);
        QCOMPARE(QString::fromStdString(info.m_strUnknownOption), unknown);
    }

    // The window's refusal is worded as the report's, the option made safe for a terminal.
    void theRefusalNamesTheOptionAsTheReportDoes_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("shown");
        QTest::newRow("long") << "--reprot"
                              << "--reprot";
        QTest::newRow("short") << "-x"
                               << "-x";
        QTest::newRow("an escape sequence") << "--\033[2J"
                                            << "--\\033[2J";
        QTest::newRow("a line break") << "--a\nb"
                                      << "--a\\nb";
    }
    void theRefusalNamesTheOptionAsTheReportDoes() {
        QFETCH(QString, option);
        QFETCH(QString, shown);
        CCommandLineInfo info;
        info.ParseCommandLine({"/data", option.toStdString()});
        QCOMPARE(
            QString::fromStdString(info.UnknownOptionMessage()),
            "brask: unknown option '" + shown + "'\nTry 'brask --help' for more information.\n");
    }
};

QTEST_APPLESS_MAIN(CommandLineInfoTest)

#include "commandlineinfo_test.moc"
