// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "usageentry.h"

// The texts a row shows and says about its entry. A figure that lacks part of what lies
// below the entry is never shown as if it were whole: such a row is marked and says why.

// Whether the entry's figure lacks something: a folder below it could not be read, or the
// scan was stopped before it had reached everything (which may hold for any folder).
bool IsIncomplete(const CUsageEntry& entry, bool bScanStopped);

// The name column's text: the last component of the path, behind "⚠ " when incomplete.
QString EntryRowName(const CUsageEntry& entry, bool bScanStopped);

// Why the figure is incomplete: the scan was stopped, or how many folders below could not be
// read. Empty for a complete entry.
QString IncompleteNote(const CUsageEntry& entry, bool bScanStopped);

// What assistive technologies read for the row, so that folder and file are told apart by
// more than their colour: "フォルダ sub、1,234 バイト、12.5 %" (the figures by eMeasure), then the
// note when incomplete.
QString EntryAccessibleText(const CUsageEntry& entry, bool bScanStopped,
                            EMeasure eMeasure = EMeasure::kApparent);
