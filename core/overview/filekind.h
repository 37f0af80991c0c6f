// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a file holds, as far as its name's extension and its mode tell: the groups that colour
// a treemap and sum up what fills a folder. The numbers are the program's own: the report
// and the window name the kinds, so a new kind may come before kOther.
enum class EFileKind : std::uint8_t {
    kPicture,
    kVideo,
    kAudio,
    kArchive,
    kDocument,
    kCode,
    kBinary,  // programs and libraries
    kFont,
    kTranslation,
    kDiskImage,  // disk images and virtual machines
    kPackage,
    kDatabase,
    kOther,
};

class CFileKind {
public:
    static constexpr int kCount = static_cast<int>(EFileKind::kOther) + 1;

    // The group of a file named name (case does not matter; a name with no extension, or
    // one that only starts with a dot, is kOther), or a program where the name tells nothing
    // and the file is executable.
    static EFileKind Of(std::string_view name, bool bExecutable = false);
    // The extension of name without its dot, as written: its last dot-separated part that is
    // not all digits, so that a versioned library (libfoo.so.13.0.1) is "so" and no
    // extension is a number; empty when it has none (python3.11, name., .bashrc).
    static std::string_view ExtensionOf(std::string_view name);
    // The same in lower case (ASCII only, whatever the locale: extensions are), into
    // strLower, whose room is reused from call to call.
    static void LowerExtensionOf(std::string_view name, std::string& strLower);
    // The group of an extension given in lower case, without its dot.
    static EFileKind OfLowerExtension(std::string_view extension);
    // What a file of an extension's group is once its mode is known: only a file the
    // extension does not place becomes a program by its executable bit.
    static EFileKind WithMode(EFileKind eKind, bool bExecutable) {
        return eKind == EFileKind::kOther && bExecutable ? EFileKind::kBinary : eKind;
    }
};
