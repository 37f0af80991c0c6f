// SPDX-License-Identifier: MIT
#include "settings/scanrulessettings.h"

#include <QFile>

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
