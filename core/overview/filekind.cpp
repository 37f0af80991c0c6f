// SPDX-License-Identifier: MIT
#include "overview/filekind.h"

#include <algorithm>
#include <array>

namespace {

// Sorts a file into a group by its name and, when the name settles nothing, by its executable bit.
// Control runs from the name to its extension, from there to a lower-case copy, and then to a
// binary search in a constant table whose order is checked when the program is built. An extension
// the table lacks is kOther, the one group that the executable bit can still turn into kBinary. A
// caller that already holds a lower-case extension can enter at the search and apply the mode
// itself. The only state kept between calls is a text buffer, one for each thread.
struct CExtensionKind {
    std::string_view m_extension;  // lower case
    EFileKind m_eKind;
};

// Sorted by extension for the binary search.
constexpr std::array kExtensions = std::to_array<CExtensionKind>({
    {"7z", EFileKind::kArchive},       {"a", EFileKind::kBinary},
    {"aac", EFileKind::kAudio},        {"accdb", EFileKind::kDatabase},
    {"adb", EFileKind::kCode},         {"ads", EFileKind::kCode},
    {"afm", EFileKind::kFont},         {"apk", EFileKind::kPackage},
    {"appimage", EFileKind::kPackage}, {"arw", EFileKind::kPicture},
    {"avi", EFileKind::kVideo},        {"avif", EFileKind::kPicture},
    {"bc", EFileKind::kBinary},        {"bdf", EFileKind::kFont},
    {"beam", EFileKind::kBinary},      {"bin", EFileKind::kBinary},
    {"bmp", EFileKind::kPicture},      {"bz2", EFileKind::kArchive},
    {"c", EFileKind::kCode},           {"cc", EFileKind::kCode},
    {"class", EFileKind::kBinary},     {"cmake", EFileKind::kCode},
    {"cpp", EFileKind::kCode},         {"cr2", EFileKind::kPicture},
    {"cr3", EFileKind::kPicture},      {"cs", EFileKind::kCode},
    {"css", EFileKind::kCode},         {"csv", EFileKind::kDocument},
    {"db", EFileKind::kDatabase},      {"dbf", EFileKind::kDatabase},
    {"deb", EFileKind::kPackage},      {"dll", EFileKind::kBinary},
    {"dmg", EFileKind::kDiskImage},    {"dng", EFileKind::kPicture},
    {"doc", EFileKind::kDocument},     {"docx", EFileKind::kDocument},
    {"dylib", EFileKind::kBinary},     {"el", EFileKind::kCode},
    {"elc", EFileKind::kBinary},       {"epub", EFileKind::kDocument},
    {"exe", EFileKind::kBinary},       {"flac", EFileKind::kAudio},
    {"flatpak", EFileKind::kPackage},  {"flatpakref", EFileKind::kPackage},
    {"gem", EFileKind::kPackage},      {"gif", EFileKind::kPicture},
    {"gmo", EFileKind::kTranslation},  {"go", EFileKind::kCode},
    {"gz", EFileKind::kArchive},       {"h", EFileKind::kCode},
    {"heic", EFileKind::kPicture},     {"hpp", EFileKind::kCode},
    {"hs", EFileKind::kCode},          {"htm", EFileKind::kDocument},
    {"html", EFileKind::kDocument},    {"ibd", EFileKind::kDatabase},
    {"ico", EFileKind::kPicture},      {"img", EFileKind::kDiskImage},
    {"inc", EFileKind::kCode},         {"iso", EFileKind::kDiskImage},
    {"jar", EFileKind::kArchive},      {"java", EFileKind::kCode},
    {"jmod", EFileKind::kBinary},      {"jpeg", EFileKind::kPicture},
    {"jpg", EFileKind::kPicture},      {"js", EFileKind::kCode},
    {"jsa", EFileKind::kBinary},       {"json", EFileKind::kCode},
    {"jxl", EFileKind::kPicture},      {"kdbx", EFileKind::kDatabase},
    {"ko", EFileKind::kBinary},        {"kt", EFileKind::kCode},
    {"ldb", EFileKind::kDatabase},     {"lib", EFileKind::kBinary},
    {"lua", EFileKind::kCode},         {"m4", EFileKind::kCode},
    {"m4a", EFileKind::kAudio},        {"md", EFileKind::kDocument},
    {"mdb", EFileKind::kDatabase},     {"mk", EFileKind::kCode},
    {"mkv", EFileKind::kVideo},        {"mo", EFileKind::kTranslation},
    {"mov", EFileKind::kVideo},        {"mp3", EFileKind::kAudio},
    {"mp4", EFileKind::kVideo},        {"nef", EFileKind::kPicture},
    {"nrw", EFileKind::kPicture},      {"o", EFileKind::kBinary},
    {"odp", EFileKind::kDocument},     {"ods", EFileKind::kDocument},
    {"odt", EFileKind::kDocument},     {"ogg", EFileKind::kAudio},
    {"opus", EFileKind::kAudio},       {"orf", EFileKind::kPicture},
    {"otf", EFileKind::kFont},         {"ova", EFileKind::kDiskImage},
    {"pas", EFileKind::kCode},         {"pcf", EFileKind::kFont},
    {"pdf", EFileKind::kDocument},     {"pef", EFileKind::kPicture},
    {"pfa", EFileKind::kFont},         {"pfb", EFileKind::kFont},
    {"php", EFileKind::kCode},         {"pl", EFileKind::kCode},
    {"pm", EFileKind::kCode},          {"png", EFileKind::kPicture},
    {"po", EFileKind::kTranslation},   {"pot", EFileKind::kTranslation},
    {"pp", EFileKind::kCode},          {"ppt", EFileKind::kDocument},
    {"pptx", EFileKind::kDocument},    {"ppu", EFileKind::kBinary},
    {"psd", EFileKind::kPicture},      {"py", EFileKind::kCode},
    {"pyc", EFileKind::kBinary},       {"pyi", EFileKind::kCode},
    {"pyo", EFileKind::kBinary},       {"qcow", EFileKind::kDiskImage},
    {"qcow2", EFileKind::kDiskImage},  {"qm", EFileKind::kTranslation},
    {"raf", EFileKind::kPicture},      {"rar", EFileKind::kArchive},
    {"raw", EFileKind::kDiskImage},    {"rb", EFileKind::kCode},
    {"rpm", EFileKind::kPackage},      {"rs", EFileKind::kCode},
    {"rw2", EFileKind::kPicture},      {"sh", EFileKind::kCode},
    {"snap", EFileKind::kPackage},     {"so", EFileKind::kBinary},
    {"sqlite", EFileKind::kDatabase},  {"sqlite3", EFileKind::kDatabase},
    {"sr2", EFileKind::kPicture},      {"srf", EFileKind::kPicture},
    {"srw", EFileKind::kPicture},      {"svg", EFileKind::kPicture},
    {"swift", EFileKind::kCode},       {"t1", EFileKind::kFont},
    {"tar", EFileKind::kArchive},      {"tcl", EFileKind::kCode},
    {"tgz", EFileKind::kArchive},      {"tif", EFileKind::kPicture},
    {"tiff", EFileKind::kPicture},     {"ts", EFileKind::kCode},
    {"ttc", EFileKind::kFont},         {"ttf", EFileKind::kFont},
    {"txt", EFileKind::kDocument},     {"udeb", EFileKind::kPackage},
    {"vala", EFileKind::kCode},        {"vdi", EFileKind::kDiskImage},
    {"vhd", EFileKind::kDiskImage},    {"vhdx", EFileKind::kDiskImage},
    {"vmdk", EFileKind::kDiskImage},   {"wasm", EFileKind::kBinary},
    {"wav", EFileKind::kAudio},        {"webm", EFileKind::kVideo},
    {"webp", EFileKind::kPicture},     {"whl", EFileKind::kPackage},
    {"wmv", EFileKind::kVideo},        {"woff", EFileKind::kFont},
    {"woff2", EFileKind::kFont},       {"x3f", EFileKind::kPicture},
    {"xcf", EFileKind::kPicture},      {"xls", EFileKind::kDocument},
    {"xlsx", EFileKind::kDocument},    {"xml", EFileKind::kCode},
    {"xpm", EFileKind::kPicture},      {"xz", EFileKind::kArchive},
    {"zip", EFileKind::kArchive},      {"zst", EFileKind::kArchive},
});

// The order is by byte value: digits come before letters ("7z" is first) and a prefix comes before
// the longer word ("woff", then "woff2"). An entry put in the wrong place stops the build here,
// rather than making the search miss some extensions. Equal neighbours would pass this test, and
// the search would then find the first of the two.
static_assert(std::is_sorted(kExtensions.begin(), kExtensions.end(),
                             [](const CExtensionKind& a, const CExtensionKind& b) {
                                 return a.m_extension < b.m_extension;
                             }));

// Raise this along with the table when a longer extension is added. Both lookups below turn away
// anything longer before they search.
constexpr std::size_t kLongestExtension = 10;  // "flatpakref"

// Without this check an entry longer than the limit could sit in the table and never be found,
// since OfLowerExtension answers kOther by length alone.
static_assert(std::all_of(kExtensions.begin(), kExtensions.end(), [](const CExtensionKind& e) {
    return e.m_extension.size() <= kLongestExtension;
}));

// True for an empty part as well, but ExtensionOf returns before it would ask about one.
bool IsAllDigits(std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Walks from the last dot to the left, dropping one all-digit part in each round. For
// "libfoo.so.13.0.1" the dots at 14, 12 and 9 part off "1", "0" and "13"; the dot at 6 then gives
// "so". The result is a view into name, so it is valid only as long as the characters of name are.
std::string_view CFileKind::ExtensionOf(std::string_view name) {
    // A dot that starts the name hides it rather than parts it.
    for (std::size_t nEnd = name.size(); nEnd > 0;) {
        // The search starts one character before nEnd, so the dot that ended the last round is not
        // found again. The loop condition keeps nEnd - 1 from wrapping below zero.
        const std::size_t nDot = name.rfind('.', nEnd - 1);
        // Three ways to have no extension: no dot is left ("python3.11" once "11" is dropped), the
        // dot starts the name (".bashrc"), or nothing stands between the dot and the end ("name.",
        // or "a..1" once "1" is dropped).
        if (nDot == std::string_view::npos || nDot == 0 || nDot + 1 == nEnd) {
            return {};
        }
        const std::string_view part = name.substr(nDot + 1, nEnd - nDot - 1);
        if (!IsAllDigits(part)) {
            return part;
        }
        // Each round moves nEnd to the left, so the loop ends. It never becomes 0 here, because a
        // dot at 0 has already returned.
        nEnd = nDot;
    }
    // Reached only for an empty name, for which the loop does not run at all.
    return {};
}

// Copies the extension first and then changes the copy in place, so name keeps its case. A name
// without an extension leaves strLower empty, whatever it held before.
void CFileKind::LowerExtensionOf(std::string_view name, std::string& strLower) {
    strLower.assign(ExtensionOf(name));
    for (char& c : strLower) {
        // Only A to Z change: "JPG" becomes "jpg", while digits and the bytes of UTF-8 letters
        // outside ASCII stay as they are.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

EFileKind CFileKind::Of(std::string_view name, bool bExecutable) {
    // The search would answer kOther for such a length too, so this only spares the copy. The mode
    // still has to be applied, or an executable file with a long unknown extension would not count
    // as a program.
    if (ExtensionOf(name).size() > kLongestExtension) {
        return WithMode(EFileKind::kOther, bExecutable);
    }
    // One buffer for each thread lets calls run side by side without a lock. It never has to hold
    // more than kLongestExtension characters, as longer extensions have returned above.
    thread_local std::string strLower;
    LowerExtensionOf(name, strLower);
    return WithMode(OfLowerExtension(strLower), bExecutable);
}

// The comparison is exact, so the caller has to lower the case first: "JPG" would come out as
// kOther.
EFileKind CFileKind::OfLowerExtension(std::string_view extension) {
    if (extension.empty() || extension.size() > kLongestExtension) {
        return EFileKind::kOther;
    }
    // Finds the first entry that is not less than the key, which need not be equal to it: for
    // "jpx" it stops at "js".
    const auto it = std::lower_bound(
        kExtensions.begin(), kExtensions.end(), extension,
        [](const CExtensionKind& entry, std::string_view key) { return entry.m_extension < key; });
    // The end has to be tested before the entry is read, since a key such as "zzz" sorts after the
    // last entry.
    return it != kExtensions.end() && it->m_extension == extension ? it->m_eKind
                                                                   : EFileKind::kOther;
}
