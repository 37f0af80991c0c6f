// SPDX-License-Identifier: MIT
#include "fw/displaycheck.h"

#include <cstdlib>

#ifdef BRASK_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

std::string Environment(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

}  // namespace

std::string CDisplayCheck::FindProblem(const std::vector<std::string>& args) {
    std::string strPlatform = QtOption(args, "platform");
    if (strPlatform.empty()) {
        strPlatform = Environment("QT_QPA_PLATFORM");
    }
    // Another platform (offscreen, wayland, a list to try) is Qt's to find; so is a Wayland
    // session, which Qt prefers when it is there.
    const bool bXcb = strPlatform == "xcb" || strPlatform.starts_with("xcb:");
    if ((!strPlatform.empty() && !bXcb) ||
        (strPlatform.empty() && !Environment("WAYLAND_DISPLAY").empty())) {
        return {};
    }
    std::string strDisplay = QtOption(args, "display");
    if (strDisplay.empty()) {
        strDisplay = Environment("DISPLAY");
    }
    if (strDisplay.empty()) {
        return "no display to show the window on (DISPLAY is not set)";
    }
    if (!XServerAnswers(strDisplay)) {
        return "no X server answers on the display '" + strDisplay + "'";
    }
    return {};
}

std::string CDisplayCheck::QtOption(const std::vector<std::string>& args,
                                    const std::string& strName) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--") {
            break;
        }
        if (args[i] == "-" + strName || args[i] == "--" + strName) {
            return args[i + 1];
        }
    }
    return {};
}

bool CDisplayCheck::XServerAnswers(const std::string& strDisplay) {
#ifdef BRASK_HAVE_X11
    Display* pDisplay = XOpenDisplay(strDisplay.c_str());
    if (pDisplay == nullptr) {
        return false;
    }
    XCloseDisplay(pDisplay);
#else
    (void)strDisplay;  // Qt's plugin finds out (see CToolkitFailure)
#endif
    return true;
}
