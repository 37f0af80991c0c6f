// SPDX-License-Identifier: MIT
#include "cli/overviewreport.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cli/usagereport.h"
#include "text/formatbytecount.h"
#include "text/terminaltext.h"

namespace {

// Per cent with one decimal of nPart in nWhole.
std::string Share(ByteCount nPart, ByteCount nWhole) {
    // An empty folder has a total of 0, and dividing by it would print "nan" instead of a share.
    // The part is turned into a double before it is multiplied, so large counts cannot overflow
    // and nothing is cut to whole per cent: 1 of 3 gives 33.3.
    const double dShare =
        nWhole == 0 ? 0 : 100.0 * static_cast<double>(nPart) / static_cast<double>(nWhole);
    // The longest share expected, "100.0%", needs seven characters with its terminator; snprintf
    // cuts off a longer one rather than writing past the array.
    std::array<char, 16> szShare{};
    // The number is padded to five columns, so "  0.0%", " 33.3%" and "100.0%" stand under each
    // other.
    std::snprintf(szShare.data(), szShare.size(), "%5.1f%%", dShare);
    return szShare.data();
}

// Pads on the left: "1,234" at width 7 gets two spaces. The sizes are compared before they are
// subtracted, because the unsigned difference would wrap to a huge count for a text wider than
// nWidth; such a text is returned whole.
std::string RightAligned(const std::string& strText, std::size_t nWidth) {
    return std::string(nWidth > strText.size() ? nWidth - strText.size() : 0, ' ') + strText;
}

// "in 73,827 files": the count grouped as the bytes beside it are.
std::string FilesText(std::uint64_t nFiles) {
    // Continues a line on which the caller has just written the byte count, and ends that line.
    // Only a count of exactly 1 takes the singular, so 0 gives "0 files".
    return " Bytes in " + FormatByteCount(nFiles) + (nFiles == 1 ? " file\n" : " files\n");
}

// Goes through the list twice: the column's width is known only when each count has been
// formatted, and the first line already needs it. m_pLargest must not be null, which WriteText
// checks before the call.
void WriteLargestText(const COverviewReport::COverview& overview, std::ostream& out) {
    std::size_t nWidth = 0;
    for (const CLargeFile& file : *overview.m_pLargest) {
        nWidth = std::max(nWidth, FormatByteCount(file.m_nBytes).size());
    }
    out << "\nLargest files:\n";
    for (const CLargeFile& file : *overview.m_pLargest) {
        out << RightAligned(FormatByteCount(file.m_nBytes), nWidth) << "  "
            << Share(file.m_nBytes, overview.m_nTotal) << "  " << TerminalText(file.m_strPath)
            << '\n';
    }
}

void WriteKindsText(const CFileKindTotals& kinds, std::ostream& out) {
    out << "\nKinds of files:\n";
    // Counting through the kinds relies on EFileKind running from 0 to kCount - 1 without gaps.
    // Kinds without files are listed too, with 0 bytes.
    for (int i = 0; i < CFileKind::kCount; ++i) {
        const auto eKind = static_cast<EFileKind>(i);
        const CFileKindTotals::CTotal& total = kinds.OfKind(eKind);
        out << "  " << COverviewReport::KindName(eKind) << ": " << FormatByteCount(total.m_nBytes)
            << FilesText(total.m_nFiles);
    }
    out << "\nExtensions:\n";
    for (const CFileKindTotals::CExtension& extension : kinds.GetExtensions()) {
        out << "  ";
        // An empty extension would leave a lone dot on the line, so it gets a label without a dot.
        if (extension.m_strExtension.empty()) {
            out << "(none)";
        } else {
            out << '.' << TerminalText(extension.m_strExtension);
        }
        out << ": " << FormatByteCount(extension.m_total.m_nBytes)
            << FilesText(extension.m_total.m_nFiles);
    }
}

// Finishes an object that the caller has opened: it starts with a comma, so one member must
// already be written, and it adds the closing brace. The bytes go through FormatByteCountDigits
// because a number with grouping commas would not be valid JSON.
void AppendTotalJson(std::string& strOut, const CFileKindTotals::CTotal& total) {
    strOut += ", \"bytes\": " + FormatByteCountDigits(total.m_nBytes) +
              ", \"files\": " + std::to_string(total.m_nFiles) + '}';
}

}  // namespace

// WriteJson uses these names as values of "kind" as well, so rewording one also changes what
// programs reading the JSON see. kOther leaves the switch and shares the last return with values
// that match no case.
const char* COverviewReport::KindName(EFileKind eKind) {
    switch (eKind) {
        case EFileKind::kPicture:
            return "pictures";
        case EFileKind::kVideo:
            return "video";
        case EFileKind::kAudio:
            return "audio";
        case EFileKind::kArchive:
            return "archives";
        case EFileKind::kDocument:
            return "documents";
        case EFileKind::kCode:
            return "code";
        case EFileKind::kBinary:
            return "binaries";
        case EFileKind::kFont:
            return "fonts";
        case EFileKind::kTranslation:
            return "translations";
        case EFileKind::kDiskImage:
            return "disk images";
        case EFileKind::kPackage:
            return "packages";
        case EFileKind::kDatabase:
            return "databases";
        case EFileKind::kOther:
            break;
    }
    return "other";
}

void COverviewReport::WriteText(const COverview& overview, std::ostream& out) {
    out << TerminalText(overview.m_strFolder) << " - " << FormatByteCount(overview.m_nTotal)
        << " Bytes\n";
    // A null pointer means the part was not asked for. A list that was asked for but is empty
    // still gets its heading.
    if (overview.m_pLargest != nullptr) {
        WriteLargestText(overview, out);
    }
    if (overview.m_pKinds != nullptr) {
        WriteKindsText(*overview.m_pKinds, out);
    }
}

void COverviewReport::WriteJson(const COverview& overview, std::ostream& out) {
    // The outer object stays open until the end of the method, so each part below starts with a
    // comma of its own.
    std::string strOut = "{\"folder\": " + CUsageReport::JsonString(overview.m_strFolder);
    if (overview.m_pLargest != nullptr) {
        strOut += ", \"files\": [";
        // The separator goes before each entry and gains its comma after the first, so no comma
        // trails the last one. An empty list comes out as "[", a line break and "]", which is
        // still valid JSON.
        const char* pszSeparator = "\n  ";
        for (const CLargeFile& file : *overview.m_pLargest) {
            strOut += pszSeparator;
            strOut += "{\"path\": " + CUsageReport::JsonString(file.m_strPath) +
                      ", \"bytes\": " + FormatByteCountDigits(file.m_nBytes) + '}';
            pszSeparator = ",\n  ";
        }
        strOut += "\n]";
    }
    if (overview.m_pKinds != nullptr) {
        strOut += ", \"kinds\": [";
        const char* pszSeparator = "\n  ";
        for (int i = 0; i < CFileKind::kCount; ++i) {
            const auto eKind = static_cast<EFileKind>(i);
            strOut += pszSeparator;
            // The name goes in without JsonString, which holds as long as KindName's texts have no
            // quotes or backslashes.
            strOut += "{\"kind\": \"" + std::string(KindName(eKind)) + '"';
            AppendTotalJson(strOut, overview.m_pKinds->OfKind(eKind));
            pszSeparator = ",\n  ";
        }
        strOut += "\n], \"extensions\": [";
        // Set back for the new array, since the loop above has left the separator with a comma.
        pszSeparator = "\n  ";
        for (const CFileKindTotals::CExtension& extension : overview.m_pKinds->GetExtensions()) {
            strOut += pszSeparator;
            strOut += "{\"extension\": " + CUsageReport::JsonString(extension.m_strExtension);
            AppendTotalJson(strOut, extension.m_total);
            pszSeparator = ",\n  ";
        }
        strOut += "\n]";
    }
    strOut += "}\n";
    out << strOut;
}
