// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "model/resultcomparison.h"
#include "model/usageentry.h"

// The texts a row shows and says about its entry. A figure that lacks part of what lies
// below the entry is never shown as if it were whole: such a row is marked and says why.

// Whether the entry's figure lacks something: a folder below it could not be read, or the
// scan was stopped before it had reached everything (which may hold for any folder).
bool IsIncomplete(const CUsageEntry& entry, bool bScanStopped);

// The name column's text: the last component of the path, behind "⚠ " when incomplete. What
// is not UTF-8 is escaped as ShownPath does it.
QString EntryRowName(const CUsageEntry& entry, bool bScanStopped);
// The tooltip's line that reads the path strPath as text, for a path shown with escapes:
// "文字として読むと: café�..."; empty when the path shows as it reads.
QString DecodedPathTip(const std::string& strPath);

// Why the figure is incomplete: the scan was stopped, or how many folders below could not be
// read. Empty for a complete entry.
QString IncompleteNote(const CUsageEntry& entry, bool bScanStopped);

// What assistive technologies read for the row, so that folder and file are told apart by
// more than their colour: "フォルダ sub、1,234 バイト、12.5 %" (the figures by eMeasure), then the
// note when incomplete.
QString EntryAccessibleText(const CUsageEntry& entry, bool bScanStopped,
                            EMeasure eMeasure = EMeasure::kApparent);

// A size as the Bytes column shows it: exact and grouped ("1,536"), or with bUnits in binary
// units ("1.5 KiB").
QString SizeText(ByteCount nBytes, bool bUnits);

// What the change column shows for a child: its signed change ("+1,234" or with bUnits
// "+1.2 KiB"), "新規" for a new one, "削除" for a gone one, nothing for none.
QString ChangeText(const CResultComparison::CChange* pChange, bool bUnits);

// The lines of a row's tooltip about its size, contents, time and change, each in its own
// words: "サイズ: 1,536 バイト (1.5 KiB)" (by eMeasure), "中身: 3 個のファイル、2 個のフォルダ"
// (files are entries other than folders), "更新日時: 2021-03-04 05:06:07" (empty when
// strPath cannot be read), and the change in apparent bytes, which result files hold.
QString SizeTip(ByteCount nBytes, EMeasure eMeasure);
QString ContentsTip(std::uint64_t nFiles, std::uint64_t nFolders);
QString ModifiedTip(const std::string& strPath);
QString ChangeTip(const CResultComparison::CChange& change);
