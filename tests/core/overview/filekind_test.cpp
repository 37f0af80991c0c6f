// SPDX-License-Identifier: MIT
#include "overview/filekind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names as a Linux system has them: versioned libraries and programs whose names end in
// numbers, files of no extension told by their mode, the kinds that fill /usr.
TEST(FileKindTest, NamesOfALinuxSystemFallIntoTheirGroups) {
    const std::string strLongName = std::string(251, 'n') + ".ttf";  // 255 bytes
    const struct {
        std::string strName;
        bool bExecutable;
        EFileKind eKind;
        const char* pszExtension;
    } cases[] = {
        {"libLLVM.so.13", false, EFileKind::kBinary, "so"},
        {"libc.so.6", true, EFileKind::kBinary, "so"},
        {"libfoo.so.13.0.1", false, EFileKind::kBinary, "so"},
        {"ld-2.31.so", false, EFileKind::kBinary, "so"},
        {"python3.11", false, EFileKind::kOther, ""},
        {"python3.11", true, EFileKind::kBinary, ""},
        {"x.00", false, EFileKind::kOther, ""},
        {"x.00", true, EFileKind::kBinary, ""},
        {".13", false, EFileKind::kOther, ""},
        {"a..13", false, EFileKind::kOther, ""},
        {".bashrc", false, EFileKind::kOther, ""},
        {".bashrc", true, EFileKind::kBinary, ""},
        {".config.json", false, EFileKind::kCode, "json"},
        {"Makefile", false, EFileKind::kOther, ""},
        {"name.", false, EFileKind::kOther, ""},
        {"a.tar.gz", false, EFileKind::kArchive, "gz"},
        {"a.tar.gz", true, EFileKind::kArchive, "gz"},  // the name places it: the mode is not asked
        {"run.sh", true, EFileKind::kCode, "sh"},
        {"IMG_0001.CR2", false, EFileKind::kPicture, "CR2"},
        {"disk.qcow2", false, EFileKind::kDiskImage, "qcow2"},
        {"x.AppImage", true, EFileKind::kPackage, "AppImage"},
        {"a.flatpakref", false, EFileKind::kPackage, "flatpakref"},
        {"messages.mo", false, EFileKind::kTranslation, "mo"},
        {"NotoSansCJK.ttc", false, EFileKind::kFont, "ttc"},
        {"places.sqlite", false, EFileKind::kDatabase, "sqlite"},
        {"pkg_1.0-1_amd64.deb", false, EFileKind::kPackage, "deb"},
        {"a.flatpakrefs", false, EFileKind::kOther, "flatpakrefs"},  // one letter past the longest
        {"a.flatpakrefs", true, EFileKind::kBinary, "flatpakrefs"},
        {strLongName, false, EFileKind::kFont, "ttf"},
        {"caf\xe9.\xff\xfe", false, EFileKind::kOther, "\xff\xfe"},
        {"caf\xe9.\xff\xfe", true, EFileKind::kBinary, "\xff\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strName + (c.bExecutable ? " +x" : ""));
        EXPECT_EQ(CFileKind::Of(c.strName, c.bExecutable), c.eKind);
        EXPECT_EQ(CFileKind::ExtensionOf(c.strName), c.pszExtension);
    }
}

// The extension rows of the overview are keyed by the lower-case extension: a key and the
// kind found from the name agree, and no key is a number.
TEST(FileKindTest, TheLowerExtensionGivesTheNamesKind) {
    std::string strLower;
    for (const char* pszName : {"libQt6Core.so.6.4.2", "IMG_0001.CR2", "x.AppImage", "a.7z",
                                "font.WOFF2", "v1.2.3", "core.1234"}) {
        SCOPED_TRACE(pszName);
        CFileKind::LowerExtensionOf(pszName, strLower);
        EXPECT_EQ(CFileKind::OfLowerExtension(strLower), CFileKind::Of(pszName));
        EXPECT_FALSE(!strLower.empty() &&
                     strLower.find_first_not_of("0123456789") == std::string::npos);
    }
    CFileKind::LowerExtensionOf("libQt6Core.so.6.4.2", strLower);
    EXPECT_EQ(strLower, "so");
    CFileKind::LowerExtensionOf("x.AppImage", strLower);
    EXPECT_EQ(strLower, "appimage");
}

}  // namespace
