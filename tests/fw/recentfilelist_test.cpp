// SPDX-License-Identifier: MIT
#include "fw/recentfilelist.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class RecentFileListTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheMostRecentFirstAndDropsTheOldest() {
        CRecentFileList list(4, QStringLiteral("Recent File List"), QStringLiteral("File%1"));
        for (const char* pszPath :
             {"/r/1.bsk", "/r/2.bsk", "/r/3.bsk", "/r/4.bsk", "/r/5.bsk", "/r/3.bsk"}) {
            list.Add(pszPath);
        }
        QCOMPARE(list.GetSize(), 4);
        QCOMPARE(list[0], std::string("/r/3.bsk"));
        QCOMPARE(list[1], std::string("/r/5.bsk"));
        QCOMPARE(list[2], std::string("/r/4.bsk"));
        QCOMPARE(list[3], std::string("/r/2.bsk"));
    }

    void abbreviatesLongPathsKeepingTheName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "/home/a/short.bsk"
                              << "/home/a/short.bsk";
        QTest::newRow("exactly 30") << "/home/alice/data/result-01.bsk"
                                    << "/home/alice/data/result-01.bsk";
        QTest::newRow("leading folders go") << "/home/alice/projects/results/today.bsk"
                                            << "/.../results/today.bsk";
        QTest::newRow("name alone too long") << "/x/a-very-long-file-name-of-forty-chars.bsk"
                                             << "a-very-long-file-name-of-forty-chars.bsk";
    }
    void abbreviatesLongPathsKeepingTheName() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(CRecentFileList::AbbreviateName(path, 30), shown);
    }

    // Paths of a megabyte and more, with a folder every two characters: the name is found
    // in one pass over the path. Trying every folder in turn copies the rest of the path each
    // time, which on the largest row takes over an hour.
    void abbreviatesPathsOfMegabytes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        const QString strFolders = QStringLiteral("/d").repeated(512 * 1024);
        const QString strName(1024 * 1024, QLatin1Char('n'));
        QTest::newRow("1 MiB, folders go") << strFolders + "/result.bsk"
                                           << "/.../d/d/d/d/d/d/d/result.bsk";
        QTest::newRow("1 MiB name") << strFolders + "/" + strName << strName;
        QTest::newRow("1 MiB, relative") << strFolders.mid(1) + "/result.bsk"
                                         << ".../d/d/d/d/d/d/d/d/result.bsk";
        QTest::newRow("16 MiB, folders go") << strFolders.repeated(16) + "/result.bsk"
                                            << "/.../d/d/d/d/d/d/d/result.bsk";
    }
    void abbreviatesPathsOfMegabytes() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(CRecentFileList::AbbreviateName(path, 30), shown);
    }

    void menuTextIsNumberedWithAmpersandsDoubled() {
        CRecentFileList list(4, QStringLiteral("Recent File List"), QStringLiteral("File%1"));
        list.Add("/r/a&b.bsk");
        QCOMPARE(list.GetMenuText(0, 30), QStringLiteral("&1 /r/a&&b.bsk"));
    }

    void menuTextOfAHugePathIsBounded() {
        CRecentFileList list(4, QStringLiteral("Recent File List"), QStringLiteral("File%1"));
        list.Add("/r/" + std::string(1024 * 1024, 'n'));
        list.Add(QStringLiteral("/d").repeated(512 * 1024).toStdString() + "/result.bsk");
        QCOMPARE(list.GetMenuText(0, 30), QStringLiteral("&1 /.../d/d/d/d/d/d/d/result.bsk"));
        QCOMPARE(list.GetMenuText(1, 30),
                 "&2 " + QString(507, QLatin1Char('n')) + "…" + QString(511, QLatin1Char('n')));
    }

    void roundTripsThroughTheSettingsStoreWithExactBytes() {
        QTemporaryDir dir;
        const QString strFile = dir.filePath(QStringLiteral("Brask.ini"));
        CRecentFileList list(4, QStringLiteral("Recent File List"), QStringLiteral("File%1"));
        list.Add("/r/latin\xe9.bsk");
        list.Add("/r/\xe6\x97\xa5\xe6\x9c\xac.bsk");
        {
            QSettings settings(strFile, QSettings::IniFormat);
            list.WriteList(settings);
        }
        QSettings settings(strFile, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(),
                 QString::fromUtf8("/r/\xe6\x97\xa5\xe6\x9c\xac.bsk"));
        CRecentFileList reread(4, QStringLiteral("Recent File List"), QStringLiteral("File%1"));
        reread.ReadList(settings);
        QCOMPARE(reread.GetSize(), 2);
        QCOMPARE(reread[0], list[0]);
        QCOMPARE(reread[1], std::string("/r/latin\xe9.bsk"));
    }
};

QTEST_MAIN(RecentFileListTest)
#include "recentfilelist_test.moc"
