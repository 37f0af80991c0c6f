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
    // Whether the [Desktop Entry] group says Terminal=true: the program runs in a terminal
    // and does nothing useful (or waits for ever) without one.
    static bool ReadTerminal(const std::string& strFile);

    // The command line an Exec value gives for one file, never for a shell: the value is split
    // at blanks into arguments, an argument in double quotes as a whole, with \" \` \$ \\ as
    // the only escapes inside them; %f %u, or %F %U as an argument of their own, become
    // strPath as one argument (or part of one, as in --file=%f) and are never looked into;
    // %% becomes %; %i %c %k and the deprecated codes are dropped, and an argument that held
    // nothing else with them. When the value has no file code the path is added as the last
    // argument. Empty when the value is malformed, which desktop entries must not be: an
    // unclosed quote, a reserved character (" ' \ > < ~ | & ; $ * ? # ( ) ` or a line break)
    // outside quotes, a field code other than %% inside them, an unknown code, a second file
    // code, no program or one with "=" in it or taken from the path.
    static std::vector<std::string> ExpandExec(const std::string& strExec,
                                               const std::string& strPath);
};
