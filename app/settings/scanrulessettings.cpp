// SPDX-License-Identifier: MIT
#include "settings/scanrulessettings.h"

#include <QFile>
#include <QSettings>

namespace {

const QString s_strPatternsKey = QStringLiteral("Scan/Exclude");
const QString s_strPatternFileKey = QStringLiteral("Scan/ExcludeFrom");
const QString s_strCachesKey = QStringLiteral("Scan/ExcludeCaches");
const QString s_strOneFileSystemKey = QStringLiteral("Scan/OneFileSystem");

}  // namespace

CScanRulesSettings CScanRulesSettings::Load(const QSettings& settings) {
    CScanRulesSettings loaded;
    loaded.m_patterns = settings.value(s_strPatternsKey).toStringList();
    loaded.m_patterns.removeAll(QString());
    loaded.m_strPatternFile = settings.value(s_strPatternFileKey).toString();
    loaded.m_bExcludeCaches = settings.value(s_strCachesKey, false).toBool();
    loaded.m_bOneFileSystem = settings.value(s_strOneFileSystemKey, false).toBool();
    return loaded;
}

void CScanRulesSettings::Save(QSettings& settings) const {
    settings.setValue(s_strPatternsKey, m_patterns);
    settings.setValue(s_strPatternFileKey, m_strPatternFile);
    settings.setValue(s_strCachesKey, m_bExcludeCaches);
    settings.setValue(s_strOneFileSystemKey, m_bOneFileSystem);
}

// Patterns are names and paths as the file system has them: bytes, taken from UTF-8.
CScanRules CScanRulesSettings::MakeRules(std::string& strError) const {
    CScanRules rules;
    for (const QString& strPattern : m_patterns) {
        rules.AddPattern(strPattern.toStdString());
    }
    strError.clear();
    if (!m_strPatternFile.isEmpty()) {
        strError = rules.AddPatternFile(QFile::encodeName(m_strPatternFile).toStdString());
    }
    rules.SetExcludeCaches(m_bExcludeCaches);
    rules.SetOneFileSystem(m_bOneFileSystem);
    return rules;
}
