// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

// The parts of the desktop's application entries (.desktop files) that starting an
// application on one file needs.
class CDesktopEntry {
public:
    // The file of the application whose desktop file id is strId ("org.example.Editor.desktop"):
    // the first applications/strId under $XDG_DATA_HOME (default ~/.local/share), then under
    // each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Nothing when none has it,
    // or when strId is not a plain file name ending in ".desktop".
    static std::optional<std::string> FindApplication(const std::string& strId);

    // The Exec value of the [Desktop Entry] group of a desktop file, with the escapes of a
    // string value (\s \n \t \r \\) resolved. Nothing when the file or the key is missing.
    static std::optional<std::string> ReadExec(const std::string& strFile);

    // The command line an Exec value gives for one file: split at blanks, double quotes
    // holding an argument with \" \` \$ \\ escaped in it; %f %F %u %U become strPath, always
    // as part of one argument and never looked into; %% becomes %; every other field code
    // is dropped, and an argument that held nothing else with it. When the value has no
    // file field code the path is added as the last argument. Empty when the value is not
    // a valid command line (an unclosed quote, nothing at all, or a program taken from the
    // path).
    static std::vector<std::string> ExpandExec(const std::string& strExec,
                                               const std::string& strPath);
};
