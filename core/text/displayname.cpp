// SPDX-License-Identifier: MIT
#include "text/displayname.h"

std::string DisplayName(std::string_view path) {
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t nSlash = path.rfind('/');
    return std::string(nSlash == std::string_view::npos ? path : path.substr(nSlash + 1));
}
