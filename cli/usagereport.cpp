// SPDX-License-Identifier: MIT
#include "cli/usagereport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "base/path.h"
#include "text/displayname.h"
#include "text/displaywidth.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"
#include "text/terminaltext.h"
#include "text/utf8sequence.h"

namespace {

// Returns pointers into the list that result owns, so nothing is copied, and they hold only while
// result lives and its list stays unchanged. Scan matches neither sort below and leaves the
// entries as the list gave them.
std::vector<const CUsageEntry*> SortedEntries(const CScanResult& result,
                                              CUsageReport::ESortOrder order, EMeasure eMeasure) {
    std::vector<const CUsageEntry*> entries;
    entries.reserve(static_cast<std::size_t>(result.m_entries.GetCount()));
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        entries.push_back(&result.m_entries.GetNext(pos));
    }
    if (order == CUsageReport::ESortOrder::Bytes) {
        std::stable_sort(entries.begin(), entries.end(), [eMeasure](auto* pA, auto* pB) {
            return pA->GetBytes(eMeasure) > pB->GetBytes(eMeasure);
        });
    } else if (order == CUsageReport::ESortOrder::Name) {
        // By path, as the names of one folder compare as their paths do.
        std::stable_sort(entries.begin(), entries.end(), [&result](auto* pA, auto* pB) {
            // Bare names can stand in for paths only while both entries share the folder's prefix.
            // Once either one carries a whole path in m_strName, both paths are compared, or a
            // bare name would be ranked against a full path.
            return pA->m_bWholePath || pB->m_bWholePath ? result.PathOf(*pA) < result.PathOf(*pB)
                                                        : pA->m_strName < pB->m_strName;
        });
    }
    return entries;
}

int BarLength(double dPermille, double dMaxPermille) {
    // The share is taken relative to the largest one and then cut to whole characters: 500 against
    // a maximum of 750 gives 30 * 500 / 750 = 20.
    const double dLength = CUsageReport::kBarWidth * dPermille / dMaxPermille;
    // With a maximum of 0 the division yields NaN or infinity, and converting either to int is
    // undefined, so the test has to come before the cast. Such a row gets no bar.
    return std::isfinite(dLength)
               ? std::clamp(static_cast<int>(dLength), 0, CUsageReport::kBarWidth)
               : 0;
}

// text filled with spaces to nWidth terminal columns.
std::string Padded(std::string text, std::size_t nWidth, bool bRight) {
    const std::size_t nText = DisplayWidth(text);
    // Text already as wide as the column, or wider, is returned whole and unfilled. The comparison
    // also keeps the unsigned subtraction from wrapping to a huge fill.
    const std::string strFill(nWidth > nText ? nWidth - nText : 0, ' ');
    return bRight ? strFill + text : text + strFill;
}

void AppendHex4(std::string& strOut, unsigned nValue) {
    static constexpr char s_szHex[] = "0123456789abcdef";
    strOut += "\\u";
    for (int nShift = 12; nShift >= 0; nShift -= 4) {
        strOut += s_szHex[(nValue >> nShift) & 0xF];
    }
}

void AppendNumber(std::string& strOut, auto value) {
    char szText[64];
    // to_chars ignores the locale, so a fraction gets the '.' that JSON requires even where the
    // locale uses a comma. It writes no terminating zero, hence the append up to result.ptr.
    const auto result = std::to_chars(szText, szText + sizeof szText, value);
    strOut.append(szText, result.ptr);
}

bool IsPlainAscii(char c) {
    // Bytes from 0x80 up fail here whether char is signed (they are negative) or unsigned (they
    // exceed 0x7F), so multi-byte sequences always reach the UTF-8 check in AppendJsonText.
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

// Appends bytes as the inside of a JSON string literal.
void AppendJsonText(std::string& strOut, std::string_view bytes) {
    while (!bytes.empty()) {
        // A run of plain characters is copied in one go; the rest of each round then deals with
        // exactly one character or one invalid byte.
        const auto itEnd = std::find_if_not(bytes.begin(), bytes.end(), IsPlainAscii);
        strOut.append(bytes.begin(), itEnd);
        bytes.remove_prefix(static_cast<std::size_t>(itEnd - bytes.begin()));
        if (bytes.empty()) {
            break;
        }
        const unsigned char c = static_cast<unsigned char>(bytes.front());
        std::size_t nLength = Utf8SequenceAt(bytes).m_nLength;
        if (nLength == 0) {
            AppendHex4(strOut, 0xDC00 + c);
            nLength = 1;
        } else if (c == '"' || c == '\\') {
            strOut += '\\';
            strOut += static_cast<char>(c);
        } else if (c == '\n') {
            strOut += "\\n";
        } else if (c == '\t') {
            strOut += "\\t";
        } else if (c < 0x20) {
            AppendHex4(strOut, c);
        } else {
            strOut.append(bytes.substr(0, nLength));
        }
        bytes.remove_prefix(nLength);
    }
}

}  // namespace

// The quotes are added here and not in AppendJsonText, which lets WriteJson join the folder's
// prefix and a name inside a single literal.
std::string CUsageReport::JsonString(std::string_view bytes) {
    std::string strOut = "\"";
    AppendJsonText(strOut, bytes);
    return strOut + '"';
}

void CUsageReport::WriteJson(const CScanResult& result, std::ostream& out, EMeasure eMeasure) {
    // Built in a buffer written out in large pieces: a folder may have 100,000 children.
    constexpr std::size_t kFlushBytes = 64 * 1024;
    std::string strBuffer = "{\"folder\": " + JsonString(result.m_strFolder) + ", \"total\": ";
    strBuffer += FormatByteCountDigits(result.GetTotalBytes(eMeasure));
    strBuffer += ", \"unreadable\": ";
    AppendNumber(strBuffer, result.m_nUnreadableFolders);
    strBuffer += ", \"entries\": [";
    // The first entry gets no comma; the separator is swapped for one with a comma after each
    // entry, so no comma trails the last and an empty list still closes as a valid array.
    const char* pszSeparator = "\n  {\"path\": \"";
    // Escaped once: it ends in '/', so no character of it runs on into a name.
    std::string strPrefix;
    AppendJsonText(strPrefix, FolderPrefix(result.m_strFolder));
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = result.m_entries.GetNext(pos);
        strBuffer += pszSeparator;
        if (!entry.m_bWholePath) {
            strBuffer += strPrefix;
        }
        AppendJsonText(strBuffer, entry.m_strName);
        strBuffer += "\", \"bytes\": ";
        strBuffer += FormatByteCountDigits(entry.GetBytes(eMeasure));
        strBuffer += ", \"permille\": ";
        AppendNumber(strBuffer, entry.GetPermille(eMeasure));
        strBuffer += entry.m_bFolder != 0 ? ", \"folder\": true" : ", \"folder\": false";
        strBuffer += entry.m_bExcluded ? ", \"excluded\": true}" : "}";
        pszSeparator = ",\n  {\"path\": \"";
        // Checked between entries, so the buffer can pass the threshold by up to one entry's text.
        if (strBuffer.size() >= kFlushBytes) {
            out.write(strBuffer.data(), static_cast<std::streamsize>(strBuffer.size()));
            strBuffer.clear();
        }
    }
    strBuffer += "\n]}\n";
    // Writes what the last flush left over. A failed write shows only in the state of out, which
    // is for the caller to check.
    out.write(strBuffer.data(), static_cast<std::streamsize>(strBuffer.size()));
}

void CUsageReport::WriteText(const CScanResult& result, ESortOrder order, std::ostream& out,
                             EMeasure eMeasure) {
    const std::vector<const CUsageEntry*> entries = SortedEntries(result, order, eMeasure);
    std::size_t nNameWidth = 0;
    std::size_t nBytesWidth = 0;
    for (const CUsageEntry* pEntry : entries) {
        // Measures the same converted text that the second loop prints; a width taken from the raw
        // name could differ and push the columns out of line.
        nNameWidth =
            std::max(nNameWidth, DisplayWidth(TerminalText(DisplayName(pEntry->m_strName))));
        nBytesWidth = std::max(nBytesWidth, FormatByteCount(pEntry->GetBytes(eMeasure)).size());
    }

    out << TerminalText(result.MakeTitle(eMeasure)) << '\n';
    for (const CUsageEntry* pEntry : entries) {
        const double dPermille = pEntry->GetPermille(eMeasure);
        const int nBar = BarLength(dPermille, result.GetMaxPermille(eMeasure));
        out << Padded(TerminalText(DisplayName(pEntry->m_strName)), nNameWidth, false) << "  "
            << Padded(FormatByteCount(pEntry->GetBytes(eMeasure)), nBytesWidth, true) << "  "
            << Padded(FormatPercent(dPermille), 7, true) << "  "
            << (pEntry->m_bExcluded ? std::string(kExcludedMark)
                                    : std::string(static_cast<std::size_t>(nBar), '#'))
            << '\n';
    }
}
