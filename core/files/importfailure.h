// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Why an export could not be read, as a code that the window and the report each word in
// their own language, with what the wording needs.
enum class EImportReason {
    kNone,
    kEmpty,
    kCutShort,
    kEndsTooEarly,  // the top array closes before its folder
    kTooLarge,      // m_nLimit bytes of JSON text
    kVersion,       // m_strDetail is the major version as written
    kMinorVersion,
    kMisplacedArray,
    kMisplacedObject,
    kMisplacedNumber,
    kMisplacedString,
    kMisplacedValue,
    kFolderWithoutInfo,
    kFoldersTooDeep,  // m_nLimit
    kValuesTooDeep,   // m_nLimit
    kRepeatedName,    // m_strDetail is the name
    kNameNotString,
    kNotWholeNumber,  // m_strDetail is the key
    kLoneLowSurrogate,
    kLoneHighSurrogate,
    kLongName,    // m_nLimit
    kLongPath,    // m_nLimit
    kLongString,  // m_nLimit
    kLongNumber,  // m_nLimit
    kNoName,
    kNameWithSlash,
    kNameWithNul,
    kDotName,  // m_strDetail is "." or ".."
    kRelativePath,
    kPathWithDot,  // m_strDetail is "." or ".."
    kSyntax,       // m_nSyntaxCode is the JSON parser's code
    kGzipCannotStart,
    kGzipCutShort,
    kGzipCorrupt,
};

struct CImportFailure {
    EImportReason m_eReason = EImportReason::kNone;
    // The byte of the JSON text where reading stopped; none for the whole's length and the
    // gzip layer, whose faults are of no one place of the text.
    std::optional<std::uint64_t> m_nOffset;
    std::string m_strDetail;
    std::uint64_t m_nLimit = 0;
    int m_nSyntaxCode = 0;
};
