// SPDX-License-Identifier: MIT
#include "overview/filekindtotals.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/kepttree.h"

namespace {

// Adds up the files below a folder by extension, then by kind. The constructor first gathers one
// tally for each extension, in a map keyed by number for short extensions and in one keyed by text
// for the others. It then folds the tallies into the sums by kind and the list of extensions, and
// sorts the list. The kind is looked up once for each extension, not for each file.
struct CCount {
    CFileKindTotals::CTotal m_total;
    CFileKindTotals::CTotal m_programs;
    EFileKind m_eKind = EFileKind::kOther;
    // True until the first file of the extension has set m_eKind.
    bool m_bNew = true;
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An extension of up to seven bytes, in lower case, packed into a number after its length:
// most files cost a few shifts and a lookup by number, not a string.
constexpr std::size_t kPackedLength = 7;

// "JS" gives 0x026A73: the length 2, then "j" and "s". Seven characters and the length fill the 64
// bits exactly, so a longer extension would push its length out. No extension packs to 0.
std::uint64_t Pack(std::string_view extension) {
    std::uint64_t nKey = extension.size();
    for (const char c : extension) {
        nKey = (nKey << 8) | static_cast<unsigned char>(Lower(c));
    }
    return nKey;
}

std::string Unpack(std::uint64_t nKey) {
    std::string strExtension;
    // While a character is left, the length above it keeps the key over 0xFF; the loop stops when
    // only the length remains. Characters come off last to first, hence the insertion at the
    // front.
    while (nKey > 0xFF) {
        strExtension.insert(strExtension.begin(), static_cast<char>(nKey & 0xFF));
        nKey >>= 8;
    }
    return strExtension;
}

}  // namespace

CFileKindTotals::CFileKindTotals(const CKeptFolder& folder, bool bDiskUsage) {
    std::unordered_map<std::uint64_t, CCount> byShort;
    std::unordered_map<std::string, CCount> byLong;
    std::string strLower;
    CKeptTree::ForEachFileBelow(folder, [&](const CKeptFolder&, const CKeptEntry& entry) {
        const std::string_view extension = CFileKind::ExtensionOf(entry.m_name);
        CCount* pCount = nullptr;
        if (extension.size() <= kPackedLength) {
            pCount = &byShort[Pack(extension)];
        } else {
            CFileKind::LowerExtensionOf(entry.m_name, strLower);
            pCount = &byLong[strLower];
        }
        if (pCount->m_bNew) {
            CFileKind::LowerExtensionOf(entry.m_name, strLower);
            pCount->m_eKind = CFileKind::OfLowerExtension(strLower);
            pCount->m_bNew = false;
        }
        const ByteCount nBytes = entry.m_bUnstatable ? 0
                                 : bDiskUsage        ? entry.m_nAllocated
                                                     : entry.m_nBytes;
        const auto add = [nBytes](CTotal& total) {
            total.m_nBytes += nBytes;
            ++total.m_nFiles;
        };
        add(pCount->m_total);
        // The kind changes only for an executable file of kOther. It is added to both sums, so
        // m_programs stays a part of m_total.
        if (CFileKind::WithMode(pCount->m_eKind, entry.m_bExecutable) != pCount->m_eKind) {
            add(pCount->m_programs);
        }
    });
    const auto take = [this](std::string strExtension, const CCount& count) {
        CTotal& kind = m_kinds[static_cast<std::size_t>(count.m_eKind)];
        // Cannot drop below zero, as m_programs is part of m_total. Of five files without an
        // extension, two of them executable, kOther gets three and kBinary two.
        kind.m_nBytes += count.m_total.m_nBytes - count.m_programs.m_nBytes;
        kind.m_nFiles += count.m_total.m_nFiles - count.m_programs.m_nFiles;
        CTotal& programs = m_kinds[static_cast<std::size_t>(EFileKind::kBinary)];
        programs.m_nBytes += count.m_programs.m_nBytes;
        programs.m_nFiles += count.m_programs.m_nFiles;
        m_extensions.push_back({std::move(strExtension), count.m_total, count.m_programs});
    };
    for (const auto& [nKey, count] : byShort) {
        take(Unpack(nKey), count);
    }
    for (const auto& [strExtension, count] : byLong) {
        take(strExtension, count);
    }
    // The maps yield their tallies in no fixed order. An extension occurs only once in the list,
    // so the tie-break by name makes the result the same each time.
    std::sort(m_extensions.begin(), m_extensions.end(),
              [](const CExtension& a, const CExtension& b) {
                  return a.m_total.m_nBytes != b.m_total.m_nBytes
                             ? a.m_total.m_nBytes > b.m_total.m_nBytes
                             : a.m_strExtension < b.m_strExtension;
              });
}
