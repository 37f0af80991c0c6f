// SPDX-License-Identifier: MIT
// The program's settings: each key's default in an empty store, each key written and read
// back under its own name, the file a full store makes, and values as a user may have
// edited them.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "settings/brasksettings.h"

namespace {

// One key: how it is read (as a QVariant, so that one table holds them all), its default,
// how a value other than the default is written, and that value as the store holds it.
struct CKeyCase {
    // The key as "Group/Name". It names the test row and also looks the value up in the store, so
    // it must match what m_write stores to the letter.
    const char* m_pszKey;
    std::function<QVariant(const CBraskSettings&)> m_read;
    QVariant m_default;
    // Must write something other than m_default: a setter that stored nothing would otherwise pass
    // the read-back.
    std::function<void(CBraskSettings&)> m_write;
    // Kept apart from m_written because the two can differ in form: the measure is stored as
    // "disk" but read as an enum value, and the widths are stored as strings but read as ints.
    QVariant m_stored;   // in the store, as written
    QVariant m_written;  // read back
};

// A store without widths gives a QVariant holding an empty list, not an invalid QVariant, and the
// default in KeyCases has the same form.
QVariant WidthsOf(const CBraskSettings& settings) {
    const std::vector<int> widths = settings.GetColumnWidths();
    return QVariant::fromValue(QList<int>(widths.begin(), widths.end()));
}

// No budget becomes an invalid QVariant, which keeps "none" apart from a budget of 0. The explicit
// qulonglong picks one QVariant constructor whatever integer type std::size_t is.
QVariant BudgetOf(const CBraskSettings& settings) {
    const std::optional<std::size_t> nBudget = settings.GetWatchBudget();
    return nBudget ? QVariant(qulonglong{*nBudget}) : QVariant();
}

// This and the next three helpers each change a single rule and leave the rest at their defaults,
// so a scan key read back from another rule's value would show.
CScanRulesSettings PatternsRules() {
    CScanRulesSettings rules;
    rules.m_patterns = {QStringLiteral("*.o"), QStringLiteral("/tmp")};
    return rules;
}

CScanRulesSettings PatternFileRules() {
    CScanRulesSettings rules;
    // A name outside ASCII, so that the path's encoding in the file is tested as well.
    rules.m_strPatternFile = QStringLiteral("/home/u/パターン");
    return rules;
}

CScanRulesSettings CachesRules() {
    CScanRulesSettings rules;
    rules.m_bExcludeCaches = true;
    return rules;
}

CScanRulesSettings OneFileSystemRules() {
    CScanRulesSettings rules;
    rules.m_bOneFileSystem = true;
    return rules;
}

// The length is given because the data starts with a NUL: taken as a C string it would be empty,
// the same as the default. Two escaped bytes and the five letters of "split" make 7.
const QByteArray s_split("\x00\xffsplit", 7);

const std::vector<CKeyCase>& KeyCases() {
    // Built on the first call, which comes from a running test, so s_split is already constructed
    // when it is copied in. A new entry gets a row in each test that uses AddKeyRows and also
    // needs its line in s_pszFullStore.
    static const std::vector<CKeyCase> s_cases = {
        {"View/Measure", [](const CBraskSettings& s) { return int(s.GetMeasure()); },
         int(EMeasure::kApparent), [](CBraskSettings& s) { s.SetMeasure(EMeasure::kDiskUsage); },
         QStringLiteral("disk"), int(EMeasure::kDiskUsage)},
        {"View/FollowDisk", [](const CBraskSettings& s) { return s.IsFollowingDisk(); }, true,
         [](CBraskSettings& s) { s.SetFollowingDisk(false); }, false, false},
        {"View/Units", [](const CBraskSettings& s) { return s.IsShowingUnits(); }, false,
         [](CBraskSettings& s) { s.SetShowingUnits(true); }, true, true},
        {"View/KeepSort", [](const CBraskSettings& s) { return s.IsSortKept(); }, false,
         [](CBraskSettings& s) { s.SetSortKept(true); }, true, true},
        {"View/SortColumn", [](const CBraskSettings& s) { return s.GetSortColumn(); }, -1,
         [](CBraskSettings& s) { s.SetSortColumn(2); }, 2, 2},
        {"View/SortAscending", [](const CBraskSettings& s) { return s.IsSortAscending(); }, true,
         [](CBraskSettings& s) { s.SetSortAscending(false); }, false, false},
        {"View/Treemap", [](const CBraskSettings& s) { return s.IsTreemapShown(); }, true,
         [](CBraskSettings& s) { s.SetTreemapShown(false); }, false, false},
        {"View/LargestFiles", [](const CBraskSettings& s) { return s.AreLargestFilesShown(); },
         true, [](CBraskSettings& s) { s.SetLargestFilesShown(false); }, false, false},
        {"View/FileKinds", [](const CBraskSettings& s) { return s.AreFileKindsShown(); }, true,
         [](CBraskSettings& s) { s.SetFileKindsShown(false); }, false, false},
        {"View/WatchBudget", BudgetOf, QVariant(),
         [](CBraskSettings& s) { s.SetWatchBudget(5000); }, qulonglong{5000}, qulonglong{5000}},
        {"Window/OverviewSplit", [](const CBraskSettings& s) { return s.GetOverviewSplit(); },
         QByteArray(), [](CBraskSettings& s) { s.SetOverviewSplit(s_split); }, s_split, s_split},
        {"Columns/Widths", WidthsOf, QVariant::fromValue(QList<int>()),
         [](CBraskSettings& s) {
             // Neither sorted nor repeated, so widths that came back in another order would be
             // noticed.
             s.SetColumnWidths({300, 100, 50, 500});
         },
         QStringList{"300", "100", "50", "500"},
         QVariant::fromValue(QList<int>{300, 100, 50, 500})},
        {"Scan/Exclude", [](const CBraskSettings& s) { return s.GetScanRules().m_patterns; },
         QStringList(), [](CBraskSettings& s) { s.SetScanRules(PatternsRules()); },
         PatternsRules().m_patterns, PatternsRules().m_patterns},
        {"Scan/ExcludeFrom",
         [](const CBraskSettings& s) { return s.GetScanRules().m_strPatternFile; }, QString(),
         [](CBraskSettings& s) { s.SetScanRules(PatternFileRules()); },
         PatternFileRules().m_strPatternFile, PatternFileRules().m_strPatternFile},
        {"Scan/ExcludeCaches",
         [](const CBraskSettings& s) { return s.GetScanRules().m_bExcludeCaches; }, false,
         [](CBraskSettings& s) { s.SetScanRules(CachesRules()); }, true, true},
        {"Scan/OneFileSystem",
         [](const CBraskSettings& s) { return s.GetScanRules().m_bOneFileSystem; }, false,
         [](CBraskSettings& s) { s.SetScanRules(OneFileSystemRules()); }, true, true},
    };
    return s_cases;
}

// The scan rules are written together: a rule's key comes with the other three.
QStringList KeysWrittenWith(const QString& strKey) {
    if (strKey.startsWith(QStringLiteral("Scan/"))) {
        // In alphabetical order, because the caller compares the list with allKeys() element by
        // element.
        return {"Scan/Exclude", "Scan/ExcludeCaches", "Scan/ExcludeFrom", "Scan/OneFileSystem"};
    }
    return {strKey};
}

// A store as the program writes it: every key set to a value other than its default.
const char* const s_pszFullStore =
    "[Columns]\n"
    "Widths=300, 100, 50, 500\n"
    "\n"
    "[Scan]\n"
    "Exclude=*.o, /tmp\n"
    "ExcludeCaches=true\n"
    "ExcludeFrom=/home/u/パターン\n"
    "OneFileSystem=true\n"
    "\n"
    "[View]\n"
    "FileKinds=false\n"
    "FollowDisk=false\n"
    "KeepSort=true\n"
    "LargestFiles=false\n"
    "Measure=disk\n"
    "SortAscending=false\n"
    "SortColumn=2\n"
    "Treemap=false\n"
    "Units=true\n"
    "WatchBudget=5000\n"
    "\n"
    "[Window]\n"
    "OverviewSplit=@ByteArray(\\0\\xffsplit)\n";

}  // namespace

class CBraskSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_nStore = 0;

    // A file of its own for each case: Qt keeps what it read of a file, and would not see a
    // rewrite of the same size within the same second.
    QString StorePath() const {
        // The number changes only in init(), so within one case each call names the same file, and
        // a second store can read what the first one wrote.
        return m_folder.filePath(QStringLiteral("brask%1.ini").arg(m_nStore));
    }
    // The caller owns the store. Destroying it writes pending changes to the file, which is why
    // the tests that go on to read the file close the store first.
    std::unique_ptr<QSettings> OpenStore() const {
        return std::make_unique<QSettings>(StorePath(), QSettings::IniFormat);
    }
    // Call it before OpenStore(). The file is closed on return, so the store that is opened next
    // finds the whole text.
    void WriteStore(const QByteArray& text) const {
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
    }
    // A row carries the index of its case, not the case itself, so CKeyCase need not be known to
    // Qt's meta-type system.
    static void AddKeyRows() {
        QTest::addColumn<std::size_t>("nCase");
        for (std::size_t nCase = 0; nCase < KeyCases().size(); ++nCase) {
            QTest::newRow(KeyCases()[nCase].m_pszKey) << nCase;
        }
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so rows do not
    // share a file either.
    void init() { ++m_nStore; }

    void anEmptyStoreGivesEachDefaultAndStaysEmpty_data() { AddKeyRows(); }
    void anEmptyStoreGivesEachDefaultAndStaysEmpty() {
        QFETCH(std::size_t, nCase);
        const CKeyCase& keyCase = KeyCases()[nCase];
        const auto pStore = OpenStore();
        const CBraskSettings settings(*pStore);
        QCOMPARE(keyCase.m_read(settings), keyCase.m_default);
        // A getter that saved the default it returned would leave its key here.
        QCOMPARE(pStore->allKeys(), QStringList());
    }

    // Written under its own name and nothing else, and read back from the file by a store
    // opened afresh, as the next run does.
    void eachKeyIsWrittenUnderItsNameAndReadBack_data() { AddKeyRows(); }
    void eachKeyIsWrittenUnderItsNameAndReadBack() {
        QFETCH(std::size_t, nCase);
        const CKeyCase& keyCase = KeyCases()[nCase];
        const QString strKey = QLatin1String(keyCase.m_pszKey);
        {
            // The block closes this store before the next one opens. Two QSettings open on one
            // file in the same process see each other's unsaved changes, so the second would prove
            // nothing about the file.
            const auto pStore = OpenStore();
            CBraskSettings settings(*pStore);
            keyCase.m_write(settings);
            QCOMPARE(pStore->allKeys(), KeysWrittenWith(strKey));
            // Checks the stored form by itself: a setter and getter that agreed on a different
            // form would pass the read-back alone.
            QCOMPARE(pStore->value(strKey), keyCase.m_stored);
            QCOMPARE(keyCase.m_read(settings), keyCase.m_written);
        }
        const auto pStore = OpenStore();
        // An INI file keeps no type for numbers and booleans, so here the getter has to turn text
        // such as "5000" or "false" back into its value.
        QCOMPARE(keyCase.m_read(CBraskSettings(*pStore)), keyCase.m_written);
    }

    // The file's text is what settings files already on disk hold: the next version must
    // read them, so the keys and the form of their values stay.
    void aFullStoreWritesTheFileItAlwaysHas() {
        {
            const auto pStore = OpenStore();
            CBraskSettings settings(*pStore);
            for (const CKeyCase& keyCase : KeyCases()) {
                // Each SetScanRules call writes all four scan keys, so running those cases in turn
                // would leave only the last one's rule set. They are combined into one call below.
                if (!QByteArray(keyCase.m_pszKey).startsWith("Scan/")) {
                    keyCase.m_write(settings);
                }
            }
            CScanRulesSettings rules = PatternsRules();
            rules.m_strPatternFile = PatternFileRules().m_strPatternFile;
            rules.m_bExcludeCaches = rules.m_bOneFileSystem = true;
            settings.SetScanRules(rules);
        }
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected text has its groups and keys in alphabetical order, not in the order of
        // KeyCases.
        QCOMPARE(QString::fromUtf8(file.readAll()), QString::fromUtf8(s_pszFullStore));
    }

    // Reads the fixed text without using a setter, so a key renamed in both setter and getter
    // still fails here.
    void aFileWrittenBeforeReadsAsWritten_data() { AddKeyRows(); }
    void aFileWrittenBeforeReadsAsWritten() {
        QFETCH(std::size_t, nCase);
        const CKeyCase& keyCase = KeyCases()[nCase];
        // The text spells the split's first byte as a backslash and a zero, not as a real NUL, so
        // converting it to QByteArray does not cut it short.
        WriteStore(s_pszFullStore);
        const auto pStore = OpenStore();
        QCOMPARE(keyCase.m_read(CBraskSettings(*pStore)), keyCase.m_written);
    }

    // Values a user may have typed into the file: what cannot be read falls back.
    void editedValuesFallBackWhereTheyCannotBeRead_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("expected");
        const auto widths = [](QList<int> list) { return QVariant::fromValue(list); };
        QTest::newRow("budget not a number")
            << QByteArray("[View]\nWatchBudget=lots") << QVariant();
        // Zero is a number like another and stays a budget, while the -1 of the next row reads as
        // none.
        QTest::newRow("budget zero")
            << QByteArray("[View]\nWatchBudget=0") << QVariant(qulonglong{0});
        QTest::newRow("budget negative") << QByteArray("[View]\nWatchBudget=-1") << QVariant();
        QTest::newRow("unknown measure")
            << QByteArray("[View]\nMeasure=blocks") << QVariant(int(EMeasure::kApparent));
        // Each entry keeps its column: the quoted " 300" still reads as 300, "x" and the gap
        // become 0, and -5 passes through unchanged. Dropping the gap would move -5 to the column
        // before it.
        QTest::newRow("widths with gaps and words")
            << QByteArray("[Columns]\nWidths=\" 300\", x, , -5") << widths({300, 0, 0, -5});
        // Without a comma QSettings returns a plain string instead of a list, and the getter must
        // still make one width of it.
        QTest::newRow("one width") << QByteArray("[Columns]\nWidths=300") << widths({300});
        // Quotes make the commas part of the text, so this is a single pattern with its spaces
        // kept. The next row has no quotes: it splits into three entries, and the two empty ones
        // are dropped.
        QTest::newRow("one quoted pattern holding commas")
            << QByteArray("[Scan]\nExclude=\", *.o, \"") << QVariant(QStringList{", *.o, "});
        QTest::newRow("empty patterns in a list")
            << QByteArray("[Scan]\nExclude=, *.o, ") << QVariant(QStringList{"*.o"});
    }
    void editedValuesFallBackWhereTheyCannotBeRead() {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, expected);
        WriteStore(line + '\n');
        const auto pStore = OpenStore();
        const CBraskSettings settings(*pStore);
        // The row does not name its key, so it is taken from the file, which holds just one. If
        // none was parsed, value(0) gives an empty string, no case matches and the test ends in
        // QFAIL.
        const QString strKey = pStore->allKeys().value(0);
        for (const CKeyCase& keyCase : KeyCases()) {
            if (strKey == QLatin1String(keyCase.m_pszKey)) {
                QCOMPARE(keyCase.m_read(settings), expected);
                return;
            }
        }
        QFAIL(qPrintable("no such key: " + strKey));
    }

    void aBudgetSetToNoneRemovesItsKey() {
        const auto pStore = OpenStore();
        CBraskSettings settings(*pStore);
        // Set first so that there is a key to remove: on an empty store the checks below would
        // pass even if setting none did nothing.
        settings.SetWatchBudget(5000);
        settings.SetWatchBudget(std::nullopt);
        QCOMPARE(pStore->allKeys(), QStringList());
        QCOMPARE(settings.GetWatchBudget(), std::nullopt);
    }
};

// Creates a QCoreApplication only, so the test runs without a display. The .moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CBraskSettingsTest)
#include "brasksettings_test.moc"
