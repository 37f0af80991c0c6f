// SPDX-License-Identifier: MIT
#include "base/path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// An absolute path as a walk makes it: nothing for lexically_normal to do.
bool IsNormalAbsolute(std::string_view path) {
    // The root is the one normal path that ends in a slash, so it must pass before the test below
    // refuses it.
    if (path == "/") {
        return true;
    }
    if (!path.starts_with('/') || path.ends_with('/') ||
        path.find("//") != std::string_view::npos) {
        return false;
    }
    const auto isDots = [](std::string_view component) {
        return component == "." || component == "..";
    };
    // "/a/.." gives "a" at 1, then ".." at 3, where find returns npos and min clips the end to the
    // size, 5.
    for (std::size_t nStart = 1; nStart <= path.size();) {
        const std::size_t nEnd = std::min(path.find('/', nStart), path.size());
        if (isDots(path.substr(nStart, nEnd - nStart))) {
            return false;
        }
        nStart = nEnd + 1;
    }
    return true;
}

}  // namespace

// "/a" gives "/a/", while "/" stays as it is. An empty folder gives "/".
std::string FolderPrefix(std::string_view folder) {
    std::string strPrefix;
    strPrefix.reserve(folder.size() + 1);
    strPrefix += folder;
    if (!folder.ends_with('/')) {
        strPrefix += '/';
    }
    return strPrefix;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string strPath;
    strPath.reserve(folder.size() + 1 + name.size());
    strPath += folder;
    if (!folder.ends_with('/')) {
        strPath += '/';
    }
    strPath += name;
    return strPath;
}

// One character is always left, so "//" becomes "/" and not an empty path. The result is a view
// into the caller's characters.
std::string_view WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return path;
}

// "/a/b/" gives "b", and "/" gives an empty name, as nothing follows its slash.
std::string_view LastComponent(std::string_view path) {
    path = WithoutTrailingSlashes(path);
    const std::size_t nSlash = path.rfind('/');
    return nSlash == std::string_view::npos ? path : path.substr(nSlash + 1);
}

// "/a" gives "/", "a" gives an empty view, and "/" is its own parent, so a loop going up must stop
// there itself.
std::string_view ParentPath(std::string_view path) {
    path = WithoutTrailingSlashes(path);
    const std::size_t nSlash = path.rfind('/');
    if (nSlash == std::string_view::npos) {
        return {};
    }
    // "/a//b": the slashes between the parent and the name are not the parent's.
    return WithoutTrailingSlashes(path.substr(0, nSlash == 0 ? 1 : nSlash));
}

bool IsBelowOrSame(std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder)) {
        return false;
    }
    // The prefix must end at a component: for folder "/a", "/a/b" has a slash at index 2 and
    // matches, "/ab" does not. The size test comes first and keeps that index within path.
    return path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/';
}

// Joins from the back: {"c", "b", "/"} gives "/b/c". The root's name may itself end in a slash,
// which is then not doubled.
std::string PathFromNames(std::span<const std::string_view> leafToRoot) {
    if (leafToRoot.empty()) {
        return {};
    }
    std::size_t nLength = 0;
    for (const std::string_view name : leafToRoot) {
        nLength += name.size() + 1;
    }
    std::string strPath;
    strPath.reserve(nLength);
    strPath += leafToRoot.back();
    for (auto it = leafToRoot.rbegin() + 1; it != leafToRoot.rend(); ++it) {
        if (!strPath.ends_with('/')) {
            strPath += '/';
        }
        strPath += *it;
    }
    return strPath;
}

// Works on the text alone, without following links: "../x" in "/a/b" gives "/a/x". workingFolder
// is not used for a path that starts with a slash.
std::string AbsolutePath(std::string_view path, std::string_view workingFolder) {
    if (path.empty()) {
        return {};
    }
    if (IsNormalAbsolute(path)) {
        return std::string(path);
    }
    std::filesystem::path absolute(path);
    if (!path.starts_with('/')) {
        absolute = std::filesystem::path(workingFolder) / absolute;
    }
    // lexically_normal keeps a trailing slash, hence the trimming. The view points into a
    // temporary, so it is copied into a string within the same statement.
    return std::string(WithoutTrailingSlashes(absolute.lexically_normal().native()));
}

std::string AbsolutePath(std::string_view path) {
    if (path.empty() || path.starts_with('/')) {
        return AbsolutePath(path, "/");
    }
    std::error_code error;
    const std::filesystem::path workingFolder = std::filesystem::current_path(error);
    // Without a working folder the path comes back unchanged, so the result can still be relative.
    return error ? std::string(path) : AbsolutePath(path, workingFolder.native());
}
