// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Whether the window has a display to show on, asked before Qt is: Qt's platform plugin
// ends the program with an abort when it finds none.
class CDisplayCheck {
public:
    // "" when the window may start; else why not, for a line "brask: ...": neither DISPLAY
    // nor WAYLAND_DISPLAY is set, or the X server that DISPLAY (or -display NAME) names does
    // not answer. args are the arguments after the program's name; a platform asked for by
    // name (-platform NAME or QT_QPA_PLATFORM) other than xcb is left to Qt.
    static std::string FindProblem(const std::vector<std::string>& args);

private:
    // The value of Qt's option strName (-NAME VALUE or --NAME VALUE), or "".
    static std::string QtOption(const std::vector<std::string>& args, const std::string& strName);
    // Whether an X server answers at strDisplay ("" for DISPLAY's).
    static bool XServerAnswers(const std::string& strDisplay);
};
