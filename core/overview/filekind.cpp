// SPDX-License-Identifier: MIT
#include "overview/filekind.h"

#include <algorithm>
#include <array>

namespace {

struct CExtensionKind {
    std::string_view m_extension;  // lower case
    EFileKind m_eKind;
};

// Sorted by extension for the binary search.
constexpr std::array kExtensions = std::to_array<CExtensionKind>({
    {"7z", EFileKind::kArchive},    {"a", EFileKind::kBinary},      {"aac", EFileKind::kAudio},
    {"apk", EFileKind::kArchive},   {"avi", EFileKind::kVideo},     {"avif", EFileKind::kPicture},
    {"bin", EFileKind::kBinary},    {"bmp", EFileKind::kPicture},   {"bz2", EFileKind::kArchive},
    {"c", EFileKind::kCode},        {"cc", EFileKind::kCode},       {"class", EFileKind::kBinary},
    {"cpp", EFileKind::kCode},      {"cs", EFileKind::kCode},       {"css", EFileKind::kCode},
    {"csv", EFileKind::kDocument},  {"deb", EFileKind::kArchive},   {"dll", EFileKind::kBinary},
    {"doc", EFileKind::kDocument},  {"docx", EFileKind::kDocument}, {"epub", EFileKind::kDocument},
    {"exe", EFileKind::kBinary},    {"flac", EFileKind::kAudio},    {"gif", EFileKind::kPicture},
    {"go", EFileKind::kCode},       {"gz", EFileKind::kArchive},    {"h", EFileKind::kCode},
    {"heic", EFileKind::kPicture},  {"hpp", EFileKind::kCode},      {"htm", EFileKind::kDocument},
    {"html", EFileKind::kDocument}, {"img", EFileKind::kBinary},    {"iso", EFileKind::kArchive},
    {"jar", EFileKind::kArchive},   {"java", EFileKind::kCode},     {"jpeg", EFileKind::kPicture},
    {"jpg", EFileKind::kPicture},   {"js", EFileKind::kCode},       {"json", EFileKind::kCode},
    {"m4a", EFileKind::kAudio},     {"md", EFileKind::kDocument},   {"mkv", EFileKind::kVideo},
    {"mov", EFileKind::kVideo},     {"mp3", EFileKind::kAudio},     {"mp4", EFileKind::kVideo},
    {"o", EFileKind::kBinary},      {"odp", EFileKind::kDocument},  {"ods", EFileKind::kDocument},
    {"odt", EFileKind::kDocument},  {"ogg", EFileKind::kAudio},     {"opus", EFileKind::kAudio},
    {"pdf", EFileKind::kDocument},  {"pl", EFileKind::kCode},       {"png", EFileKind::kPicture},
    {"ppt", EFileKind::kDocument},  {"pptx", EFileKind::kDocument}, {"py", EFileKind::kCode},
    {"qcow2", EFileKind::kBinary},  {"rar", EFileKind::kArchive},   {"rb", EFileKind::kCode},
    {"rpm", EFileKind::kArchive},   {"rs", EFileKind::kCode},       {"sh", EFileKind::kCode},
    {"so", EFileKind::kBinary},     {"svg", EFileKind::kPicture},   {"tar", EFileKind::kArchive},
    {"tgz", EFileKind::kArchive},   {"tif", EFileKind::kPicture},   {"tiff", EFileKind::kPicture},
    {"ts", EFileKind::kCode},       {"txt", EFileKind::kDocument},  {"wasm", EFileKind::kBinary},
    {"wav", EFileKind::kAudio},     {"webm", EFileKind::kVideo},    {"webp", EFileKind::kPicture},
    {"wmv", EFileKind::kVideo},     {"xls", EFileKind::kDocument},  {"xlsx", EFileKind::kDocument},
    {"xml", EFileKind::kCode},      {"xz", EFileKind::kArchive},    {"zip", EFileKind::kArchive},
    {"zst", EFileKind::kArchive},
});

static_assert(std::is_sorted(kExtensions.begin(), kExtensions.end(),
                             [](const CExtensionKind& a, const CExtensionKind& b) {
                                 return a.m_extension < b.m_extension;
                             }));

constexpr std::size_t kLongestExtension = 5;

}  // namespace

std::string_view CFileKind::ExtensionOf(std::string_view name) {
    const std::size_t nDot = name.rfind('.');
    if (nDot == std::string_view::npos || nDot == 0 || nDot + 1 == name.size()) {
        return {};
    }
    return name.substr(nDot + 1);
}

void CFileKind::LowerExtensionOf(std::string_view name, std::string& strLower) {
    strLower.assign(ExtensionOf(name));
    for (char& c : strLower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

EFileKind CFileKind::Of(std::string_view name) {
    if (ExtensionOf(name).size() > kLongestExtension) {
        return EFileKind::kOther;
    }
    thread_local std::string strLower;
    LowerExtensionOf(name, strLower);
    return OfLowerExtension(strLower);
}

EFileKind CFileKind::OfLowerExtension(std::string_view extension) {
    if (extension.empty() || extension.size() > kLongestExtension) {
        return EFileKind::kOther;
    }
    const auto it = std::lower_bound(
        kExtensions.begin(), kExtensions.end(), extension,
        [](const CExtensionKind& entry, std::string_view key) { return entry.m_extension < key; });
    return it != kExtensions.end() && it->m_extension == extension ? it->m_eKind
                                                                   : EFileKind::kOther;
}
