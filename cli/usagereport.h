// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "model/scanresult.h"

// A scan result as text for a terminal or as JSON for other programs.
class CUsageReport {
public:
    enum class ESortOrder { Bytes, Name, Scan };

    // The title line, then one row per child: name, bytes, per cent and a bar of '#'
    // scaled to the largest share, or kExcludedMark for a child that the scan rules left out. Names
    // are padded by the columns they take on a terminal (DisplayWidth), so the figures line up
    // after wide and combining characters too. Bytes: largest first; Name: by full path, byte
    // order; Scan: listing order. Equal keys keep listing order.
    static void WriteText(const CScanResult& result, ESortOrder order, std::ostream& out,
                          EMeasure eMeasure = EMeasure::kApparent);
    // {"folder": ..., "total": ..., "unreadable": ..., "entries": [{"path", "bytes",
    // "permille", "folder"}]}, entries in listing order; "unreadable" counts the folders
    // that could not be read in full. A child that the scan rules left out has
    // "excluded": true besides.
    static void WriteJson(const CScanResult& result, std::ostream& out,
                          EMeasure eMeasure = EMeasure::kApparent);
    // A JSON string literal for a byte string. Bytes that are not valid UTF-8 become the
    // lone surrogates \udc80 to \udcff (byte 0x80 + k -> \udc80 + k), as Python's
    // "surrogateescape" does, so the exact bytes can be recovered.
    static std::string JsonString(std::string_view bytes);

    static constexpr int kBarWidth = 30;  // characters of the largest child's bar
    static constexpr const char* kExcludedMark = "(excluded)";
};
