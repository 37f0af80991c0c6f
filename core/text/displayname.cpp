// SPDX-License-Identifier: MIT
#include "text/displayname.h"

#include "base/path.h"

std::string DisplayName(std::string_view path) {
    return std::string(LastComponent(path));
}
