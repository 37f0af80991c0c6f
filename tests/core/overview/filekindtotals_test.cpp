// SPDX-License-Identifier: MIT
#include "overview/filekindtotals.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/support/keptbuilder.h"

// Checks the sums of bytes and files that CFileKindTotals makes for the tree below a folder, once
// by group and once by extension. Each test builds a small tree with CKeptBuilder, calls Finish,
// and only then constructs the totals from a folder of it. The constructor's flag chooses between
// the files' sizes and their space on disk. Extension rows are compared as a whole vector, so
// their order, largest first, is tested along with their figures.
TEST(FileKindTotalsTest, BytesAndFilesBelowAFolderByGroupAndByExtension) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pSub = builder.Folder(pRoot, "sub");
    builder.File(pRoot, "a.JPG", 1000, 4096);
    builder.File(pSub, "b.jpg", 3000, 4096);
    builder.File(pSub, "c.png", 500, 4096);
    builder.File(pSub, "movie.mkv", 2000, 8192);
    builder.File(pRoot, "README", 10, 4096);
    // A file without a stat still counts as a file, with no bytes: it gives the document group and
    // the "txt" row their {0, 1}.
    builder.Unstatable(pSub, "gone.txt");
    builder.Finish();

    const CFileKindTotals byBytes(*pRoot, false);
    using CTotal = CFileKindTotals::CTotal;
    EXPECT_EQ(byBytes.OfKind(EFileKind::kPicture), (CTotal{4500, 3}));
    EXPECT_EQ(byBytes.OfKind(EFileKind::kVideo), (CTotal{2000, 1}));
    EXPECT_EQ(byBytes.OfKind(EFileKind::kDocument), (CTotal{0, 1}));
    EXPECT_EQ(byBytes.OfKind(EFileKind::kOther), (CTotal{10, 1}));
    // "a.JPG" and "b.jpg" share one lower-case row of 1000 + 3000 bytes. The last pair in a row is
    // the part taken by programs, empty here as no file is executable.
    const std::vector<CFileKindTotals::CExtension> expected = {
        {"jpg", {4000, 2}, {}}, {"mkv", {2000, 1}, {}}, {"png", {500, 1}, {}},
        {"", {10, 1}, {}},      {"txt", {0, 1}, {}},
    };
    EXPECT_EQ(byBytes.GetExtensions(), expected);

    // Starting at the sub-folder leaves out "a.JPG" and "README", so the pictures are "b.jpg" and
    // "c.png" with 2 * 4096 bytes.
    const CFileKindTotals byDisk(*pSub, true);
    EXPECT_EQ(byDisk.OfKind(EFileKind::kPicture), (CTotal{8192, 2}));
    EXPECT_EQ(byDisk.OfKind(EFileKind::kVideo), (CTotal{8192, 1}));
    ASSERT_EQ(byDisk.GetExtensions().size(), 4u);
    EXPECT_EQ(byDisk.GetExtensions()[0].m_strExtension, "mkv");
    EXPECT_EQ(byDisk.GetExtensions()[1].m_strExtension, "jpg");  // of the same size, by name
    EXPECT_EQ(byDisk.GetExtensions()[2].m_strExtension, "png");
}

// Extensions longer than the packed ones are counted too, in lower case, as other files.
TEST(FileKindTotalsTest, LongExtensionsAreCountedAsOthers) {
    CKeptBuilder builder;
    builder.File(builder.Root(), "a.VeryLongExt", 7, 4096);
    builder.File(builder.Root(), "b.verylongext", 8, 4096);
    builder.File(builder.Root(), "c.sevenxx", 9, 4096);
    builder.Finish();
    const CFileKindTotals kinds(*builder.Root(), false);
    using CExtension = CFileKindTotals::CExtension;
    // The two spellings add up to 7 + 8 = 15 bytes, which puts their row ahead of the single file
    // of 9.
    const std::vector<CExtension> expected = {{"verylongext", {15, 2}, {}},
                                              {"sevenxx", {9, 1}, {}}};
    EXPECT_EQ(kinds.GetExtensions(), expected);
    EXPECT_EQ(kinds.OfKind(EFileKind::kOther), (CFileKindTotals::CTotal{24, 3}));
}

// Executable files that no extension places are programs, and only they: the extension row
// keeps all its files and says which part of them the programs took.
TEST(FileKindTotalsTest, ExecutablesWithoutAKnownExtensionCountAsPrograms) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    // The number after the dot is no extension, so this file shares the row of the empty extension
    // with "README": 6010 bytes in two files, 6000 of them in one program.
    builder.Executable(pRoot, "python3.11", 6000, 8192);
    builder.File(pRoot, "README", 10, 4096);
    builder.Executable(pRoot, "run.sh", 70, 4096);  // code, whatever its mode
    // The name already places this one as a binary, so the "so" row shows no program part although
    // the file is executable.
    builder.Executable(pRoot, "libfoo.so.13.0.1", 900, 4096);
    builder.File(pRoot, "libbar.so.2", 100, 4096);
    builder.Executable(pRoot, "tool.unknownext", 30, 4096);  // longer than the packed keys
    builder.Executable(pRoot, "x.AppImage", 5, 4096);
    builder.Finish();

    const CFileKindTotals kinds(*pRoot, false);
    using CTotal = CFileKindTotals::CTotal;
    // Two libraries found by name and two programs found by mode meet in this group, 7030 bytes in
    // all.
    EXPECT_EQ(kinds.OfKind(EFileKind::kBinary), (CTotal{6000 + 900 + 100 + 30, 4}));
    EXPECT_EQ(kinds.OfKind(EFileKind::kOther), (CTotal{10, 1}));
    EXPECT_EQ(kinds.OfKind(EFileKind::kCode), (CTotal{70, 1}));
    EXPECT_EQ(kinds.OfKind(EFileKind::kPackage), (CTotal{5, 1}));
    const std::vector<CFileKindTotals::CExtension> expected = {
        {"", {6010, 2}, {6000, 1}},       {"so", {1000, 2}, {}},    {"sh", {70, 1}, {}},
        {"unknownext", {30, 1}, {30, 1}}, {"appimage", {5, 1}, {}},
    };
    EXPECT_EQ(kinds.GetExtensions(), expected);
}
