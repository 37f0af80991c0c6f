// SPDX-License-Identifier: MIT
#include "settings/brasksettings.h"

#include <QSettings>
#include <QStringList>

namespace {

// Maps the program's preferences to key/value pairs of one QSettings store, with a getter and a
// setter sharing each key constant. Nothing is cached: a getter asks the store on each call, so it
// sees what a setter has just written. Defaults live in the getters and are not written to the
// store, so an absent key keeps following the default in the code. Stored values may have been
// edited by hand, so the getters convert what they find and do not report errors. Renaming a key
// here makes the value already stored under the old name go unread.
const QString s_strMeasureKey = QStringLiteral("View/Measure");
const QString s_strFollowDiskKey = QStringLiteral("View/FollowDisk");
const QString s_strUnitsKey = QStringLiteral("View/Units");
const QString s_strKeepSortKey = QStringLiteral("View/KeepSort");
const QString s_strSortColumnKey = QStringLiteral("View/SortColumn");
const QString s_strSortAscendingKey = QStringLiteral("View/SortAscending");
const QString s_strTreemapKey = QStringLiteral("View/Treemap");
const QString s_strLargestFilesKey = QStringLiteral("View/LargestFiles");
const QString s_strFileKindsKey = QStringLiteral("View/FileKinds");
const QString s_strWatchBudgetKey = QStringLiteral("View/WatchBudget");
const QString s_strOverviewSplitKey = QStringLiteral("Window/OverviewSplit");
const QString s_strColumnWidthsKey = QStringLiteral("Columns/Widths");
const QString s_strExcludeKey = QStringLiteral("Scan/Exclude");
const QString s_strExcludeFromKey = QStringLiteral("Scan/ExcludeFrom");
const QString s_strExcludeCachesKey = QStringLiteral("Scan/ExcludeCaches");
const QString s_strOneFileSystemKey = QStringLiteral("Scan/OneFileSystem");

// The words the measure is stored as.
const QString s_strDiskUsage = QStringLiteral("disk");
const QString s_strApparent = QStringLiteral("apparent");

}  // namespace

// Only "disk" is compared, so a missing key, a misspelt word and "apparent" all give kApparent.
EMeasure CBraskSettings::GetMeasure() const {
    return m_store.value(s_strMeasureKey).toString() == s_strDiskUsage ? EMeasure::kDiskUsage
                                                                       : EMeasure::kApparent;
}

// Stores a word and not the enum's number, so that reordering EMeasure cannot change what existing
// settings mean.
void CBraskSettings::SetMeasure(EMeasure eMeasure) {
    m_store.setValue(s_strMeasureKey,
                     eMeasure == EMeasure::kDiskUsage ? s_strDiskUsage : s_strApparent);
}

// The second argument of value() is used only when the key is absent. A text value goes through
// QVariant's rule, where "false", "0" and an empty text are false and other texts are true. The
// other yes/no settings work the same way.
bool CBraskSettings::IsFollowingDisk() const {
    return m_store.value(s_strFollowDiskKey, true).toBool();
}

void CBraskSettings::SetFollowingDisk(bool bFollow) {
    m_store.setValue(s_strFollowDiskKey, bFollow);
}

bool CBraskSettings::IsShowingUnits() const {
    return m_store.value(s_strUnitsKey, false).toBool();
}

void CBraskSettings::SetShowingUnits(bool bUnits) {
    m_store.setValue(s_strUnitsKey, bUnits);
}

bool CBraskSettings::IsSortKept() const {
    return m_store.value(s_strKeepSortKey, false).toBool();
}

void CBraskSettings::SetSortKept(bool bKept) {
    m_store.setValue(s_strKeepSortKey, bKept);
}

// Column 0 is a real column, so having no sort column needs a value outside the valid indices.
int CBraskSettings::GetSortColumn() const {
    return m_store.value(s_strSortColumnKey, -1).toInt();
}

void CBraskSettings::SetSortColumn(int nColumn) {
    m_store.setValue(s_strSortColumnKey, nColumn);
}

bool CBraskSettings::IsSortAscending() const {
    return m_store.value(s_strSortAscendingKey, true).toBool();
}

void CBraskSettings::SetSortAscending(bool bAscending) {
    m_store.setValue(s_strSortAscendingKey, bAscending);
}

bool CBraskSettings::IsTreemapShown() const {
    return m_store.value(s_strTreemapKey, true).toBool();
}

void CBraskSettings::SetTreemapShown(bool bShown) {
    m_store.setValue(s_strTreemapKey, bShown);
}

bool CBraskSettings::AreLargestFilesShown() const {
    return m_store.value(s_strLargestFilesKey, true).toBool();
}

void CBraskSettings::SetLargestFilesShown(bool bShown) {
    m_store.setValue(s_strLargestFilesKey, bShown);
}

bool CBraskSettings::AreFileKindsShown() const {
    return m_store.value(s_strFileKindsKey, true).toBool();
}

void CBraskSettings::SetFileKindsShown(bool bShown) {
    m_store.setValue(s_strFileKindsKey, bShown);
}

// A missing key fails the conversion just as a word does, so both end as nullopt without a
// separate check for the key.
std::optional<std::size_t> CBraskSettings::GetWatchBudget() const {
    bool bNumber = false;
    const qulonglong nBudget = m_store.value(s_strWatchBudgetKey).toULongLong(&bNumber);
    // The flag decides, not the number: "8192" gives 8192 and "0" gives a real budget of zero,
    // while "many" gives nullopt.
    return bNumber ? std::optional<std::size_t>(nBudget) : std::nullopt;
}

void CBraskSettings::SetWatchBudget(std::optional<std::size_t> nBudget) {
    if (nBudget) {
        // QVariant has no constructor for unsigned long, which std::size_t is on 64-bit Linux, so
        // the value is turned into a type it does take. The braces refuse to compile if that
        // conversion could lose bits.
        m_store.setValue(s_strWatchBudgetKey, qulonglong{*nBudget});
    } else {
        // Taking the key out is what makes GetWatchBudget return nullopt again; no number is
        // reserved to mean "none".
        m_store.remove(s_strWatchBudgetKey);
    }
}

// The bytes pass through uninterpreted in both directions.
QByteArray CBraskSettings::GetOverviewSplit() const {
    return m_store.value(s_strOverviewSplitKey).toByteArray();
}

void CBraskSettings::SetOverviewSplit(const QByteArray& state) {
    m_store.setValue(s_strOverviewSplitKey, state);
}

// Stored as a list of decimal texts, which a user may have edited.
std::vector<int> CBraskSettings::GetColumnWidths() const {
    std::vector<int> widths;
    // An absent key converts to an empty list, so the loop does not run and the result is empty. A
    // single stored text converts to a list of one.
    for (const QString& strWidth : m_store.value(s_strColumnWidthsKey).toStringList()) {
        bool bNumber = false;
        const int cx = strWidth.trimmed().toInt(&bNumber);
        // The position in the list is the column, so an unreadable width must still take its
        // place: "120", "x", "80" gives 120, 0, 80. Skipping the "x" would give the second column
        // the third one's width.
        widths.push_back(bNumber ? cx : 0);
    }
    return widths;
}

void CBraskSettings::SetColumnWidths(const std::vector<int>& widths) {
    QStringList texts;
    for (const int cx : widths) {
        // QString::number ignores the locale, as toInt does when reading, so widths survive a
        // change of language.
        texts << QString::number(cx);
    }
    m_store.setValue(s_strColumnWidthsKey, texts);
}

CScanRulesSettings CBraskSettings::GetScanRules() const {
    CScanRulesSettings rules;
    rules.m_patterns = m_store.value(s_strExcludeKey).toStringList();
    // A null QString equals an empty one, so this drops both. A key left with nothing after its
    // "=" reads as a list holding one empty text, which would otherwise count as a pattern.
    rules.m_patterns.removeAll(QString());
    rules.m_strPatternFile = m_store.value(s_strExcludeFromKey).toString();
    rules.m_bExcludeCaches = m_store.value(s_strExcludeCachesKey, false).toBool();
    rules.m_bOneFileSystem = m_store.value(s_strOneFileSystemKey, false).toBool();
    return rules;
}

// All four keys are written, even for empty or false values, so a rule the user cleared overwrites
// the one stored before.
void CBraskSettings::SetScanRules(const CScanRulesSettings& rules) {
    m_store.setValue(s_strExcludeKey, rules.m_patterns);
    m_store.setValue(s_strExcludeFromKey, rules.m_strPatternFile);
    m_store.setValue(s_strExcludeCachesKey, rules.m_bExcludeCaches);
    m_store.setValue(s_strOneFileSystemKey, rules.m_bOneFileSystem);
}
