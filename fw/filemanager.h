// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <string>

// The desktop's file manager as the session bus offers it (org.freedesktop.FileManager1):
// asked to show an item selected in its folder, which xdg-open cannot do.
class CFileManager {
public:
    // How long the file manager, started by the bus if need be, may take to answer.
    static constexpr int kReplyTimeoutMs = 10000;

    // Asks the file manager to show strPath, an absolute path, selected in its folder, and
    // does not wait for the answer. False at once when there is no session bus to ask; else
    // true, and onNoAnswer runs later on this thread when no file manager took the call:
    // none on the bus, an error, or no answer within kReplyTimeoutMs.
    static bool ShowItem(const std::string& strPath, std::function<void()> onNoAnswer);
    // The file: URI of an absolute path, byte for byte: every byte but the unreserved ones
    // and "/" percent-encoded. "/a b/\xe9" -> "file:///a%20b/%E9".
    static QString FileUri(const std::string& strPath);
};
