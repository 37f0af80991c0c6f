// SPDX-License-Identifier: MIT
#include "fw/toolkitoptions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Qt 6's options, with one dash or two: those of the application classes and those of the xcb
// plugin (-display, -geometry, -name...).
constexpr std::array<std::string_view, 17> kWithValue = {"platform",
                                                         "platformpluginpath",
                                                         "platformtheme",
                                                         "plugin",
                                                         "qwindowgeometry",
                                                         "qwindowicon",
                                                         "qwindowtitle",
                                                         "session",
                                                         "style",
                                                         "stylesheet",
                                                         "qmljsdebugger",
                                                         "display",
                                                         "geometry",
                                                         "title",
                                                         "icon",
                                                         "name",
                                                         "visual"};
constexpr std::array<std::string_view, 6> kFlags = {"reverse", "widgetcount", "testability",
                                                    "qdevel",  "nograb",      "dograb"};
// The ones that Qt also takes as -NAME=VALUE.
constexpr std::array<std::string_view, 3> kWithJoinedValue = {"style", "stylesheet",
                                                              "qmljsdebugger"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> CToolkitOptions::Remove(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    std::size_t i = 0;
    while (i < args.size() && args[i] != "--") {
        const std::size_t nCount = Count(args, i);
        if (nCount == 0) {
            kept.push_back(args[i]);
        }
        i += std::max<std::size_t>(nCount, 1);
    }
    kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return kept;
}

std::size_t CToolkitOptions::Count(const std::vector<std::string>& args, std::size_t i) {
    std::string_view name = args[i];
    if (!name.starts_with('-')) {
        return 0;
    }
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    if (const std::size_t nEquals = name.find('=');
        nEquals != std::string_view::npos && Contains(kWithJoinedValue, name.substr(0, nEquals))) {
        return 1;
    }
    if (Contains(kFlags, name)) {
        return 1;
    }
    // A last option without its value is Qt's as well: Qt keeps some such and takes others,
    // and what it keeps is refused after it has run.
    if (!Contains(kWithValue, name)) {
        return 0;
    }
    return i + 1 < args.size() ? 2 : 1;
}
