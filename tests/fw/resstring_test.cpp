// SPDX-License-Identifier: MIT
// Texts of the string table as the widgets take them.
#include <QTest>

#include "fw/resourcetables.h"
#include "fw/resstring.h"
#include "res/brasktables.h"
#include "res/resource.h"

namespace {

// Tables of one string, to tell whose tables are in force.
class COneStringTables : public CBraskTables {
public:
    explicit COneStringTables(const char* pszText) : m_pszText(pszText) {}
    const char* String(UINT nID) const override {
        return nID == ID_FILE_OPEN ? m_pszText : nullptr;
    }

private:
    const char* m_pszText;
};

}  // namespace

class ResStringTest : public QObject {
    Q_OBJECT

    CBraskTables m_tables;

private slots:
    // Without the program's tables the framework has no texts; a scope hands tables over and
    // gives back, when it ends, the ones it replaced.
    void theTablesInForceAreTheScopesAndComeBackAfter() {
        QCOMPARE(CResString::Load(ID_FILE_OPEN), QString());
        QVERIFY(CResourceTables::InForce().Menu(IDR_MAINFRAME).empty());
        const COneStringTables outer("outer");
        const CScopedResourceTables outerScope(outer);
        {
            const COneStringTables inner("inner");
            const CScopedResourceTables innerScope(inner);
            QCOMPARE(CResString::Load(ID_FILE_OPEN), QStringLiteral("inner"));
        }
        QCOMPARE(CResString::Load(ID_FILE_OPEN), QStringLiteral("outer"));
        QCOMPARE(CResString::Load(ID_FILE_SAVE), QString());
    }

    void promptTooltipAndFields() {
        const CScopedResourceTables tables(m_tables);
        QCOMPARE(CResString::Prompt(ID_FILE_OPEN), QStringLiteral("既存のファイルを開く"));
        QCOMPARE(CResString::Tooltip(ID_FILE_OPEN), QStringLiteral("開く"));
        QCOMPARE(CResString::Tooltip(ID_GO_UP), QString());
        QCOMPARE(CResString::Field(IDR_MAINFRAME, 4), QStringLiteral(".bsk"));
    }

    void plainMenuTextKeepsTheWordsAlone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("key after a tab") << "新規作成(&N)\tCtrl+N"
                                         << "新規作成";
        QTest::newRow("dots before the access key") << "開く...(&O)\tCtrl+O"
                                                    << "開く";
        QTest::newRow("dots after it") << "名前を付けて保存(&A)..."
                                       << "名前を付けて保存";
        QTest::newRow("access key inside") << "&Open file"
                                           << "Open file";
        QTest::newRow("doubled ampersand") << "Save && quit"
                                           << "Save & quit";
        QTest::newRow("no marks") << "最近使ったファイル"
                                  << "最近使ったファイル";
        QTest::newRow("blank around") << " ツール バー(&T) "
                                      << "ツール バー";
    }
    void plainMenuTextKeepsTheWordsAlone() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(CResString::PlainMenuText(text), plain);
    }
};

QTEST_GUILESS_MAIN(ResStringTest)
#include "resstring_test.moc"
