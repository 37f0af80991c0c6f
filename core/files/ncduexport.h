// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class CFileTarget;
struct CKeptFolder;

// Writes a kept tree in the JSON export format of the common terminal disk-usage viewers
// (major version 1, minor 2: nested arrays of folders, each file an object), so that they
// and Brask read each other's scans. Names are written as the file system holds them,
// bytes that are not UTF-8 included, as those viewers do; only '"', '\' and control
// characters are escaped. Folders carry no apparent size of their own (Brask counts files
// only) and their own blocks as dsize, so that a reader's totals are Brask's.
class CNcduExport {
public:
    // When and where an export is made, for its metadata; the host is Brask's own key, which
    // the other readers pass by.
    struct CMade {
        std::int64_t m_nTimestamp = 0;
        std::string m_strHost;  // left out when empty
        // Now, on this machine.
        static CMade Now();
    };
    // The whole of root, named strFolder (an absolute path). The root's inode goes with its
    // device, so that a reader can tell whether the folder it has at that path is the same.
    static void Write(const CKeptFolder& root, const std::string& strFolder, const CMade& made,
                      std::ostream& out);
    // The same into strFile, found as CFileTarget finds it: a file is written in full beside
    // it and only then given its name, so that a failed export never leaves a truncated file
    // where a good one was. Returns what went wrong, or nothing.
    static std::string WriteFile(const CKeptFolder& root, const std::string& strFolder,
                                 const CMade& made, const std::string& strFile);
    // The same into a target already open, which it then commits (or abandons after a failed
    // write). Returns what went wrong, or nothing.
    static std::string WriteInto(CFileTarget& target, const CKeptFolder& root,
                                 const std::string& strFolder, const CMade& made);
    // text as a JSON string, quotes included.
    static void WriteString(std::string_view text, std::ostream& out);
};
