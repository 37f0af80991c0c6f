// SPDX-License-Identifier: MIT
// The window speaks Japanese: no English sentence is left in a text that reaches the screen,
// and a dialog's title is a name, never a field's label with its access key.
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "fw/resstring.h"
#include "res/menus.h"
#include "res/stringtable.h"

namespace {

// Words that stay as they are in a Japanese text: the program's and its file's names, key
// and pane names as the keyboard and the other programs write them, units, format and
// program names, a system error's name, and the patterns that the scan rules give as
// examples (*.tmp, build/cache).
const std::set<QString> s_allowed = {
    QStringLiteral("Brask"),        QStringLiteral("BRASK"),     QStringLiteral("brask"),
    QStringLiteral("report"),       QStringLiteral("bsk"),       QStringLiteral("Name"),
    QStringLiteral("Bytes"),        QStringLiteral("Alt"),       QStringLiteral("Ctrl"),
    QStringLiteral("Shift"),        QStringLiteral("Del"),       QStringLiteral("Delete"),
    QStringLiteral("Ins"),          QStringLiteral("Backspace"), QStringLiteral("Enter"),
    QStringLiteral("Esc"),          QStringLiteral("Left"),      QStringLiteral("Right"),
    QStringLiteral("Caps"),         QStringLiteral("Num"),       QStringLiteral("Scroll"),
    QStringLiteral("Lock"),         QStringLiteral("CAP"),       QStringLiteral("NUM"),
    QStringLiteral("SCRL"),         QStringLiteral("KiB"),       QStringLiteral("MiB"),
    QStringLiteral("GiB"),          QStringLiteral("TiB"),       QStringLiteral("JSON"),
    QStringLiteral("json"),         QStringLiteral("ncdu"),      QStringLiteral("gdu"),
    QStringLiteral("xterm"),        QStringLiteral("sysctl"),    QStringLiteral("FUSE"),
    QStringLiteral("OLE"),          QStringLiteral("CACHEDIR"),  QStringLiteral("TAG"),
    QStringLiteral("ENAMETOOLONG"), QStringLiteral("tmp"),       QStringLiteral("build"),
    QStringLiteral("cache"),
};

// The runs of three or more Latin letters of strText that are not allowed words.
QStringList EnglishWords(const QString& strText) {
    static const QRegularExpression s_word(QStringLiteral("[A-Za-z]{3,}"));
    QStringList words;
    for (const QRegularExpressionMatch& match : s_word.globalMatch(strText)) {
        if (!s_allowed.contains(match.captured())) {
            words << match.captured();
        }
    }
    return words;
}

// What of a string reaches the screen: of the document template only the title, the new
// file's name and the filter (the rest are an extension and names for the desktop).
QString ShownPart(UINT nID, const QString& strText) {
    return nID == IDR_MAINFRAME ? strText.split(QLatin1Char('\n')).mid(0, 4).join(QLatin1Char('\n'))
                                : strText;
}

void AddMenuTexts(const std::vector<CMenuItemDef>& items, QStringList& texts) {
    for (const CMenuItemDef& item : items) {
        if (!item.IsSeparator()) {
            texts << QString::fromUtf8(item.m_pszText);
            AddMenuTexts(item.m_items, texts);
        }
    }
}

}  // namespace

class TextsTest : public QObject, private CAppHarness {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_tree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        WriteFile(m_tree.filePath(QStringLiteral("a.txt")), 10);
    }
    void cleanup() { theApp.ExitInstance(); }

    // The check itself: English is found, names and keys pass.
    void englishIsFoundAndNamesPass_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("sentence") << QStringLiteral("Failed to launch help.")
                                  << QStringList{QStringLiteral("Failed"), QStringLiteral("launch"),
                                                 QStringLiteral("help")};
        QTest::newRow("inside Japanese")
            << QStringLiteral("%1 を開けません: Unexpected file format.")
            << QStringList{QStringLiteral("Unexpected"), QStringLiteral("file"),
                           QStringLiteral("format")};
        QTest::newRow("filter") << QStringLiteral("Brask ファイル (*.bsk)") << QStringList();
        QTest::newRow("keys and units")
            << QStringLiteral("完全に削除(&W)\tShift+Delete 12.0 KiB (Esc で中止)")
            << QStringList();
        QTest::newRow("two letters") << QStringLiteral("%1 (*.gz) F5") << QStringList();
    }
    void englishIsFoundAndNamesPass() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(EnglishWords(text), words);
    }

    // Every string of the table, every What's This text and every menu item.
    void noShownTextHoldsEnglish() {
        QStringList faults;
        int nStrings = 0;
        for (UINT nID = 0; nID <= 0xFFFF; ++nID) {
            for (const char* pszText : {LoadResString(nID), LoadWhatsThisString(nID)}) {
                if (pszText != nullptr) {
                    ++nStrings;
                    const QString strText = ShownPart(nID, QString::fromUtf8(pszText));
                    for (const QString& strWord : EnglishWords(strText)) {
                        faults << QStringLiteral("%1: %2 in \"%3\"").arg(nID).arg(strWord, strText);
                    }
                }
            }
        }
        QVERIFY2(nStrings > 150, "the string table was not reached");
        QStringList menuTexts;
        AddMenuTexts(LoadMenuResource(IDR_MAINFRAME), menuTexts);
        // The item menu's one top item only holds its items; its text is never shown.
        AddMenuTexts(LoadMenuResource(IDR_POPUP_ITEM).at(0).m_items, menuTexts);
        for (const QString& strText : menuTexts) {
            for (const QString& strWord : EnglishWords(strText)) {
                faults << QStringLiteral("menu: %1 in \"%2\"").arg(strWord, strText);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each dialog the window opens for a file or a folder, and the scan rules' own: a name,
    // in Japanese, with no access key and no label's colon.
    void dialogTitlesAreNamesNotLabels() {
        ShowWindow(m_tree.path());
        m_dialogs.m_onDialog = [](QDialog& dialog) {
            const QString strBrowse = CResString::Load(IDS_RULES_BROWSE);
            for (QPushButton* pButton : dialog.findChildren<QPushButton*>()) {
                if (pButton->text() == strBrowse) {
                    pButton->click();
                }
            }
        };
        for (UINT nID :
             {ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_FILE_EXPORT, ID_VIEW_SCAN_RULES, ID_FILE_NEW}) {
            Frame()->RouteCommand(nID);
        }
        m_dialogs.m_onDialog = nullptr;
        // Open, Save As, Export, the pattern file.
        QCOMPARE(m_dialogs.m_fileTitles.size(), 4);
        const QStringList titles =
            m_dialogs.m_fileTitles + m_dialogs.m_dialogTitles + m_dialogs.m_folderTitles;
        QCOMPARE(titles.size(), 6);
        for (const QString& strTitle : titles) {
            QVERIFY2(!strTitle.isEmpty(), "a dialog without a title");
            QVERIFY2(!strTitle.contains(QLatin1Char('&')), qPrintable(strTitle));
            QVERIFY2(!strTitle.endsWith(QLatin1Char(':')) && !strTitle.endsWith(QChar(0xFF1A)),
                     qPrintable(strTitle));
            QVERIFY2(EnglishWords(strTitle).isEmpty(), qPrintable(strTitle));
        }
        QCOMPARE(m_dialogs.m_fileTitles.at(3), CResString::Load(IDS_RULES_PATTERN_FILE_TITLE));
    }
};

QTEST_MAIN(TextsTest)
#include "texts_test.moc"
