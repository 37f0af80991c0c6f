// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "model/keptfolder.h"
#include "overview/filekind.h"

// What kinds of files fill a kept folder, at any depth below it, from what was kept.
class CFileKindTotals {
public:
    struct CTotal {
        ByteCount m_nBytes = 0;
        std::uint64_t m_nFiles = 0;
        bool operator==(const CTotal&) const = default;
    };
    struct CExtension {
        std::string m_strExtension;  // in lower case; empty for the files that have none
        CTotal m_total;
        // The part of m_total that counts as programs by the executable bit, of an extension
        // that does not tell the kind; the rest is of the extension's kind.
        CTotal m_programs;
        bool operator==(const CExtension&) const = default;
    };

    // Nothing at all.
    CFileKindTotals() = default;
    // By disk usage, the space of each name (an unstatable file counts with no bytes). Each
    // file counts once under its kind and once under its extension.
    CFileKindTotals(const CKeptFolder& folder, bool bDiskUsage);

    const CTotal& OfKind(EFileKind eKind) const { return m_kinds[static_cast<std::size_t>(eKind)]; }
    // Largest first; of the same size, by extension.
    const std::vector<CExtension>& GetExtensions() const { return m_extensions; }

private:
    std::array<CTotal, CFileKind::kCount> m_kinds{};
    std::vector<CExtension> m_extensions;
};
