// SPDX-License-Identifier: MIT
#include "trash/trashdirectorysizes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/filedescriptor.h"
#include "text/percentencoding.h"

namespace {

// The file's name, fixed by the trash's layout.
constexpr const char* kFileName = "directorysizes";
// Temporary names tried before giving up (a crash may leave one behind).
constexpr int kMaxTempTries = 100;

// The text of the file, or "" when there is none yet (or no plain file to read).
std::string ReadAll(int nTrash) {
    // With O_NOFOLLOW a link in the file's place fails to open and reads as empty text.
    const CFileDescriptor file(::openat(nTrash, kFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string strText;
    char buffer[4096];
    ssize_t nRead = 0;
    // An interrupted read appends nothing and is tried again; only 0, the end of the file, ends
    // the loop normally.
    while (file.IsOpen() && (nRead = ::read(file.Get(), buffer, sizeof buffer)) != 0) {
        if (nRead < 0 && errno != EINTR) {
            // The part already read is dropped, so callers get the whole text or none of it.
            return {};
        }
        strText.append(buffer, nRead > 0 ? static_cast<std::size_t>(nRead) : 0);
    }
    return strText;
}

// The name field of one line, "" for a line that has none.
std::string_view NameOf(std::string_view line) {
    const std::size_t nFirst = line.find(' ');
    const std::size_t nSecond =
        nFirst == std::string_view::npos ? nFirst : line.find(' ', nFirst + 1);
    // Everything after the second space is the name: "4096 1700000000 a%20b" gives "a%20b".
    return nSecond == std::string_view::npos ? std::string_view() : line.substr(nSecond + 1);
}

// Puts strText in place of the file, through a temporary one renamed over it.
int WriteWhole(int nTrash, const std::string& strText) {
    for (int nTry = 0; nTry < kMaxTempTries; ++nTry) {
        // Process 1234 tries directorysizes.1234.0 first, then directorysizes.1234.1.
        const std::string strTemp =
            std::string(kFileName) + '.' + std::to_string(::getpid()) + '.' + std::to_string(nTry);
        // O_EXCL ensures the file is newly made here, so no existing file or link is written
        // through.
        const CFileDescriptor temp(::openat(
            nTrash, strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!temp.IsOpen() && errno == EEXIST) {
            // Only a taken name is worth another try; any other error would meet the next name too
            // and is returned below.
            continue;
        }
        int nError = temp.IsOpen() ? temp.WriteAll(strText) : errno;
        // Both names are in the same folder, so the rename replaces the old file in one step, and
        // only after all the text was written.
        if (nError == 0 && ::renameat(nTrash, strTemp.c_str(), nTrash, kFileName) != 0) {
            nError = errno;
        }
        // An open descriptor means this call created the file, so a leftover of another process is
        // never removed here.
        if (nError != 0 && temp.IsOpen()) {
            ::unlinkat(nTrash, strTemp.c_str(), 0);
        }
        return nError;
    }
    return EEXIST;
}

}  // namespace

std::string CTrashDirectorySizes::Read(int nTrash) {
    return ReadAll(nTrash);
}

int CTrashDirectorySizes::KeepOnly(int nTrash, const std::unordered_set<std::string>& names) {
    std::unordered_set<std::string> encoded;
    for (const std::string& strName : names) {
        // Encoding the wanted names once lets the lines be compared as they stand, without
        // decoding any.
        encoded.insert(PercentEncode(strName));
    }
    std::string_view text;
    // The view taken from strOld is cut down in the loop below, so strOld must stay alive and
    // unchanged until the final comparison.
    const std::string strOld = ReadAll(nTrash);
    text = strOld;
    std::string strNew;
    while (!text.empty()) {
        const std::size_t nEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(std::min(nEnd + 1, text.size()));
        // A line without a name field gives "", which is no folder's name, so malformed lines go
        // as well. Kept lines are copied unchanged.
        if (!line.empty() && encoded.contains(std::string(NameOf(line)))) {
            strNew.append(line).push_back('\n');
        }
    }
    // The comparison covers the exact text: a lost blank line or a newline added to the last line
    // also causes a rewrite. With no file and nothing to keep both are empty, and no file is made.
    return strNew == strOld ? 0 : WriteWhole(nTrash, strNew);
}

std::string CTrashDirectorySizes::Line(std::string_view strName, std::uint64_t nBytes,
                                       std::time_t tInfo) {
    return std::to_string(nBytes) + ' ' + std::to_string(tInfo) + ' ' + PercentEncode(strName) +
           '\n';
}

std::string CTrashDirectorySizes::LinesWithout(std::string_view strText, std::string_view strName) {
    const std::string strEncoded = PercentEncode(strName);
    std::string strLines;
    while (!strText.empty()) {
        const std::size_t nEnd = std::min(strText.find('\n'), strText.size());
        const std::string_view line = strText.substr(0, nEnd);
        strText.remove_prefix(std::min(nEnd + 1, strText.size()));
        // Unlike in KeepOnly, a malformed line survives here, since its empty name differs from
        // the one sought.
        if (!line.empty() && NameOf(line) != strEncoded) {
            strLines.append(line).push_back('\n');
        }
    }
    return strLines;
}

int CTrashDirectorySizes::Add(int nTrash, std::string_view strName, std::uint64_t nBytes,
                              std::time_t tInfo) {
    // The new line goes last: adding b with 20 bytes at time 7 to "10 5 b\n10 6 c\n" writes "10 6
    // c\n20 7 b\n".
    return WriteWhole(nTrash,
                      LinesWithout(ReadAll(nTrash), strName) + Line(strName, nBytes, tInfo));
}
