// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The options that Qt takes for itself (-platform NAME, -style=NAME, -reverse...), known
// before Qt is started: the window's own options are checked first, so that a mistyped one is
// said as such even where no display could be opened, and Qt, which removes its options from
// the command line only once it runs, is never started for a command line it would refuse.
class CToolkitOptions {
public:
    // args without Qt's options and their values, up to a "--" (kept, with all after it).
    // Options of every platform plugin count, so that none that Qt takes is refused; what the
    // plugin in use leaves is refused once Qt has run.
    static std::vector<std::string> Remove(const std::vector<std::string>& args);

private:
    // How many arguments from args[i] on are Qt's: 0, 1, or 2 for an option with its value.
    static std::size_t Count(const std::vector<std::string>& args, std::size_t i);
};
