// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

// Paths as the program holds them: byte strings split at '/', never decoded (a name may hold
// any byte but '/' and NUL) and never checked against the disk: a link is never followed.

// folder with exactly the one '/' that its entries' paths continue after: "/" stays "/",
// "/a" gives "/a/". What a folder's children's paths begin with.
std::string FolderPrefix(std::string_view folder);

// The path of name in folder: "/a" and "b" give "/a/b", "/" and "b" give "/b".
std::string JoinPath(std::string_view folder, std::string_view name);

// path without the slashes at its end: "/a//" gives "/a"; "/" and "//" give "/".
std::string_view WithoutTrailingSlashes(std::string_view path);

// The last name in path, slashes at its end aside: "/a/b/" gives "b"; "/" gives "" (the root
// has no name of its own); "a" gives "a".
std::string_view LastComponent(std::string_view path);

// The folder that holds path, slashes at its end aside: "/a/b" gives "/a", "/a" gives "/",
// "/" stays "/"; "" for a single relative name, which says nothing of its folder.
std::string_view ParentPath(std::string_view path);

// Whether path is folder or lies below it, by whole names: "/a/b" is below "/a", "/ab" is not.
bool IsBelowOrSame(std::string_view path, std::string_view folder);

// The path of a node from its name and its parents' up to the root, in that order (as a walk
// up meets them): the root's name as it stands, each name below joined by JoinPath.
std::string PathFromNames(std::span<const std::string_view> leafToRoot);

// path made absolute, a relative one taken in workingFolder, and cleaned by its names: no
// ".", "..", repeated or trailing slashes ("/a/./b/../c/" gives "/a/c"; ".." of the root is
// the root). "" names nothing and stays "".
std::string AbsolutePath(std::string_view path, std::string_view workingFolder);

// The same in the process's working folder; a relative path stays as it is when that folder
// cannot be had (it was removed).
std::string AbsolutePath(std::string_view path);
