// SPDX-License-Identifier: MIT
#include "scan/mountinfo.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/path.h"

namespace {

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string DecodeOctalEscapes(std::string_view field) {
    std::string strDecoded;
    strDecoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash needs three more characters after it; with a shorter tail it is copied as it
        // stands.
        const bool bEscape = field[i] == '\\' && i + 3 < field.size();
        if (bEscape && std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                                   [](char c) { return c >= '0' && c <= '7'; })) {
            // Each digit carries three bits: \040 gives 0, 4 << 3 and 0, which is 32, a space.
            strDecoded.push_back(static_cast<char>(
                ((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            strDecoded.push_back(field[i]);
        }
    }
    return strDecoded;
}

// The fields are views into line, so they are valid only as long as its text. Runs of spaces give
// no empty fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t nStart = 0;
    while (nStart < line.size()) {
        // After the last field find gives npos; cut to the size, it moves nStart past the end and
        // the loop stops.
        const std::size_t nEnd = std::min(line.find(' ', nStart), line.size());
        if (nEnd > nStart) {
            fields.push_back(line.substr(nStart, nEnd - nStart));
        }
        nStart = nEnd + 1;
    }
    return fields;
}

// Calls onMount(line, mount) for each well-formed line of the table.
template <typename OnMount>
void ForEachMount(std::string_view text, OnMount onMount) {
    while (!text.empty()) {
        const std::size_t nEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(std::min(nEnd + 1, text.size()));

        // id parent major:minor root mount-point options [optional...] - type source options
        const std::vector<std::string_view> fields = SplitFields(line);
        // The number of optional fields varies, so the type can only be found from the lone dash,
        // as the field after it.
        const auto itDash = std::find(fields.begin(), fields.end(), "-");
        // Six fixed fields come first, so the dash has index 6 at the earliest, and a type must
        // follow it, since itDash[1] is read below.
        if (fields.size() < 5 || itDash == fields.end() || itDash - fields.begin() < 6 ||
            itDash + 1 == fields.end()) {
            continue;
        }
        // Decoding comes after splitting: a mount point written /mnt/my\040disk stays one field,
        // though its decoded name holds a space.
        onMount(line, CMountPoint{DecodeOctalEscapes(fields[4]), std::string(itDash[1])});
    }
}

// Whether one of the two absolute paths holds the other.
bool AreNested(std::string_view outer, std::string_view inner) {
    // The test is symmetric, so a caller that needs to know which path is the outer one must also
    // compare lengths.
    return IsBelowOrSame(inner, outer) || IsBelowOrSame(outer, inner);
}

}  // namespace

std::vector<CMountPoint> CMountInfo::Parse(std::string_view text) {
    std::vector<CMountPoint> mounts;
    ForEachMount(
        text, [&](std::string_view, CMountPoint&& mount) { mounts.push_back(std::move(mount)); });
    return mounts;
}

std::string CMountInfo::Concerning(std::string_view text, std::string_view path) {
    std::string strLines;
    ForEachMount(text, [&](std::string_view line, const CMountPoint& mount) {
        if (AreNested(mount.m_strPath, path)) {
            // The line is kept raw, escapes included, so that the result can be parsed again as a
            // table.
            strLines.append(line).push_back('\n');
        }
    });
    return strLines;
}

std::optional<CMountPoint> CMountInfo::Holding(std::string_view text, std::string_view path) {
    std::optional<CMountPoint> holding;
    ForEachMount(text, [&](std::string_view, CMountPoint&& mount) {
        // Nested and not longer means at or above: for /a/b, the mount point /a passes, while
        // /a/b/c is nested but longer and drops out.
        const bool bAbove =
            AreNested(mount.m_strPath, path) && mount.m_strPath.size() <= path.size();
        // Two mount points above the same path with equal length are the same point, so >= lets
        // the later line, which covers the earlier, win.
        if (bAbove && (!holding || mount.m_strPath.size() >= holding->m_strPath.size())) {
            holding = std::move(mount);
        }
    });
    return holding;
}

bool CMountInfo::IsUnwatchedFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 17> s_remoteTypes = {
        "nfs",  "nfs4", "cifs",  "smb3", "smbfs", "9p",      "ceph",     "glusterfs", "lustre",
        "gpfs", "afs",  "ocfs2", "gfs2", "fuse",  "fuseblk", "virtiofs", "davfs"};
    // The prefix takes in subtypes such as fuse.sshfs; the table needs the whole name to match.
    return type.starts_with("fuse.") ||
           std::find(s_remoteTypes.begin(), s_remoteTypes.end(), type) != s_remoteTypes.end();
}

bool CMountInfo::IsPseudoFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 13> s_pseudoTypes = {
        "proc",       "sysfs",  "devtmpfs", "cgroup",   "cgroup2", "debugfs", "tracefs",
        "securityfs", "pstore", "bpf",      "configfs", "fusectl", "efivarfs"};
    return std::find(s_pseudoTypes.begin(), s_pseudoTypes.end(), type) != s_pseudoTypes.end();
}
