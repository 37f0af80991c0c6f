// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "model/keptfolder.h"
#include "scan/scanrules.h"

// Which events of a kept folder change nothing kept because the scan rules leave their entry
// out. What is left out counts by its name alone: writes to a left-out log, or anything done
// inside a cache but to its tag, would otherwise have their folder read again at every update
// for nothing.
class CLeftOutFilter {
public:
    // The rules in force from now on; empty rules leave nothing out.
    void SetRules(const CScanRules& rules) { m_rules = rules; }

    // Whether an event about the entry name of folder (a folder itself when bFolder) changes
    // nothing kept: bContentsOnly when the event tells of the entry's contents or attributes
    // only, not of its name coming or going.
    bool ChangesNothing(const CKeptFolder& folder, std::string_view name, bool bFolder,
                        bool bContentsOnly) const;

private:
    CScanRules m_rules;
};
