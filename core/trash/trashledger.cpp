// SPDX-License-Identifier: MIT
#include "trash/trashledger.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/atomicfile.h"
#include "text/percentencoding.h"

namespace {

// Keeps the list of trashed items as text, one line of five fields each. Reading splits the text
// into lines and fields, decodes them, then checks each item against the disk, so callers of Read
// get only entries whose inode still matches. Add and Prune both start from such a checked reading
// and write the whole list back, which is how outdated lines disappear.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// PercentEncode's inverse; false for a field that no encoding could have written.
bool Decode(std::string_view field, std::string& strOut) {
    strOut.clear();
    for (std::size_t n = 0; n < field.size(); ++n) {
        if (field[n] != '%') {
            strOut.push_back(field[n]);
            continue;
        }
        // Both hex digits must lie inside the field: "%4" fails here, while "%2F" gives 2 * 16 +
        // 15 = 47, a slash.
        if (n + 2 >= field.size()) {
            return false;
        }
        const int nHigh = HexValue(field[n + 1]);
        const int nLow = HexValue(field[n + 2]);
        if (nHigh < 0 || nLow < 0) {
            return false;
        }
        strOut.push_back(static_cast<char>(nHigh * 16 + nLow));
        n += 2;
    }
    // An empty path or name counts as malformed, so it fails the whole line.
    return !strOut.empty();
}

bool Number(std::string_view field, std::uint64_t& nOut) {
    const char* pEnd = field.data() + field.size();
    const auto result = std::from_chars(field.data(), pEnd, nOut);
    // The whole field must be digits that fit 64 bits: "12x" stops before pEnd and an overflow
    // sets ec, and both are refused.
    return !field.empty() && result.ec == std::errc() && result.ptr == pEnd;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t nEnd = std::min(line.find(' '), line.size());
        fields.push_back(line.substr(0, nEnd));
        // Skips one space only, so a doubled space yields an empty field and the count in
        // ParseLine no longer comes to five.
        line.remove_prefix(std::min(nEnd + 1, line.size()));
    }
    return fields;
}

// The name is tested after decoding, so an encoded slash is caught too; otherwise the path built
// in IsStillThere could point outside files/. On false, item may be partly filled and must be
// dropped.
bool ParseLine(std::string_view line, CTrashedItem& item) {
    const std::vector<std::string_view> fields = Fields(line);
    return fields.size() == 5 && Decode(fields[0], item.m_strTrash) &&
           Decode(fields[1], item.m_strName) && item.m_strName.find('/') == std::string::npos &&
           item.m_strName != "." && item.m_strName != ".." &&
           Number(fields[2], item.m_identity.m_nDevice) &&
           Number(fields[3], item.m_identity.m_nInode) && Number(fields[4], item.m_nDiskBytes);
}

// A file that cannot be opened gives empty text, so the first Add starts from an empty list.
std::string ReadText(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string CTrashLedger::DefaultPath() {
    const char* pszState = std::getenv("XDG_STATE_HOME");
    // A relative value is ignored, since the ledger's place would then depend on the working
    // directory.
    if (pszState != nullptr && pszState[0] == '/') {
        return std::string(pszState) + "/brask/trashed";
    }
    const char* pszHome = std::getenv("HOME");
    return std::string(pszHome != nullptr ? pszHome : "") + "/.local/state/brask/trashed";
}

CTrashLedger::CTrashLedger(std::string strPath) : m_strPath(std::move(strPath)) {}

std::string CTrashLedger::Format(const std::vector<CTrashedItem>& items) {
    std::string strText;
    for (const CTrashedItem& item : items) {
        // Field order and separators must match what ParseLine and Fields expect.
        strText += PercentEncode(item.m_strTrash) + ' ' + PercentEncode(item.m_strName) + ' ' +
                   std::to_string(item.m_identity.m_nDevice) + ' ' +
                   std::to_string(item.m_identity.m_nInode) + ' ' +
                   std::to_string(item.m_nDiskBytes) + '\n';
    }
    return strText;
}

std::vector<CTrashedItem> CTrashLedger::Parse(std::string_view strText) {
    std::vector<CTrashedItem> items;
    while (!strText.empty()) {
        // Without a final newline, find gives npos and the minimum takes the rest as the last
        // line.
        const std::size_t nEnd = std::min(strText.find('\n'), strText.size());
        CTrashedItem item;
        if (ParseLine(strText.substr(0, nEnd), item)) {
            items.push_back(std::move(item));
        }
        strText.remove_prefix(std::min(nEnd + 1, strText.size()));
    }
    return items;
}

bool CTrashLedger::IsStillThere(const CTrashedItem& item) {
    struct stat st;
    const std::string strEntry = item.m_strTrash + "/files/" + item.m_strName;
    // lstat judges a trashed symbolic link by its own inode, not its target's.
    return ::lstat(strEntry.c_str(), &st) == 0 &&
           CFolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino)} == item.m_identity;
}

std::vector<CTrashedItem> CTrashLedger::Read() const {
    std::vector<CTrashedItem> items = Parse(ReadText(m_strPath));
    std::erase_if(items, [](const CTrashedItem& item) { return !IsStillThere(item); });
    return items;
}

std::vector<CTrashedItem> CTrashLedger::ReadTrash(std::string_view strTrash) const {
    std::vector<CTrashedItem> items = Read();
    // Paths are compared as plain text, so "/t" and "/t/" count as different trashes.
    std::erase_if(items, [&](const CTrashedItem& item) { return item.m_strTrash != strTrash; });
    return items;
}

int CTrashLedger::Add(const CTrashedItem& item) const {
    std::vector<CTrashedItem> items = Read();
    // Keeps one line per trash and name; the new record replaces the old one.
    std::erase_if(items, [&](const CTrashedItem& old) {
        return old.m_strTrash == item.m_strTrash && old.m_strName == item.m_strName;
    });
    items.push_back(item);
    return Write(items);
}

int CTrashLedger::Prune() const {
    return Write(Read());
}

int CTrashLedger::Write(const std::vector<CTrashedItem>& items) const {
    const std::filesystem::path folder = std::filesystem::path(m_strPath).parent_path();
    std::error_code error;
    // True only when a folder was newly made, so an existing folder keeps its permissions.
    if (std::filesystem::create_directories(folder, error)) {
        // What a user trashed is nobody else's business.
        ::chmod(folder.c_str(), 0700);
    }
    if (error) {
        return error.value();
    }
    return WriteFileAtomically(m_strPath, Format(items));
}
