// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>

// The trash's directorysizes file (freedesktop.org trash): a line "SIZE MTIME NAME" for each
// trashed folder, with its size in bytes, the modification time of its information file in
// seconds since the epoch and its name in files/ percent-encoded, so that a trash can tell its
// size without walking every folder in it. A cache: a line lost or stale costs a reader a
// walk, never a wrong figure, as the time shows whether the line still belongs to the folder.
class CTrashDirectorySizes {
public:
    // Records the folder strName (its name in files/) of nBytes, whose information file was
    // modified at tInfo, in the trash open at nTrash (any descriptor of the folder, O_PATH
    // will do). The lines already there are kept, but one of the same name is replaced; the
    // whole is written to a temporary file in the trash and renamed over directorysizes, so
    // that a reader never sees half of it. 0 or the errno value.
    static int Add(int nTrash, std::string_view strName, std::uint64_t nBytes, std::time_t tInfo);
    // Drops the lines of every folder not in names (names in files/, not encoded), written
    // whole as Add writes; nothing is written when every line stays. 0 or the errno value.
    static int KeepOnly(int nTrash, const std::unordered_set<std::string>& names);
    // The text of the file in the trash open at nTrash, "" when there is none.
    static std::string Read(int nTrash);
    // The line for one folder, with its newline: ("a b", 4096, 1700000000) ->
    // "4096 1700000000 a%20b\n".
    static std::string Line(std::string_view strName, std::uint64_t nBytes, std::time_t tInfo);
    // The lines of strText that name another folder than strName, each ending in a newline.
    static std::string LinesWithout(std::string_view strText, std::string_view strName);
};
