// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a file holds, as far as its name's extension tells: the groups that colour a treemap
// and sum up what fills a folder.
enum class EFileKind : std::uint8_t {
    kPicture,
    kVideo,
    kAudio,
    kArchive,
    kDocument,
    kCode,
    kBinary,
    kOther,
};

class CFileKind {
public:
    static constexpr int kCount = static_cast<int>(EFileKind::kOther) + 1;

    // The group of a file named name (case does not matter; a name with no extension, or
    // one that only starts with a dot, is kOther).
    static EFileKind Of(std::string_view name);
    // The extension of name without its dot, as written; empty when it has none.
    static std::string_view ExtensionOf(std::string_view name);
    // The same in lower case (ASCII only, whatever the locale: extensions are), into
    // strLower, whose room is reused from call to call.
    static void LowerExtensionOf(std::string_view name, std::string& strLower);
    // The group of an extension given in lower case, without its dot.
    static EFileKind OfLowerExtension(std::string_view extension);
};
