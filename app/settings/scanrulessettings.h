// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "scan/scanrules.h"

// The scan rules as the user gave them in the window, kept in the settings store (through
// CBraskSettings): patterns, a file of more patterns, caches, one file system.
struct CScanRulesSettings {
    QStringList m_patterns;
    QString m_strPatternFile;  // empty for none
    bool m_bExcludeCaches = false;
    bool m_bOneFileSystem = false;

    // The rules they make. When the pattern file cannot be read, strError says why and its
    // patterns are left out; the others hold.
    CScanRules MakeRules(std::string& strError) const;

    bool operator==(const CScanRulesSettings&) const = default;
};
