// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// The most bytes of a path that go into a window's text: the title, the status bar, menus
// and dialogs. Paths come from result files and the settings store and may be megabytes
// long; a title that long breaks the connection to the X11 server. Longer than any path
// that a user reads in one line.
inline constexpr std::size_t kMaxShownPathBytes = 1024;

// text as it is when it has at most nMaxBytes bytes; otherwise its start, "…" and its end,
// nMaxBytes bytes at most, cut only between UTF-8 characters (in bytes that are not UTF-8,
// anywhere). A limit below the ellipsis's 3 bytes leaves the ellipsis alone. With a limit
// of 9: "/a/b/c/d/e" -> "/a/…d/e", "日本語日本語" -> "日…語".
std::string ElideMiddle(std::string_view text, std::size_t nMaxBytes);

// A path (bytes, as the file system gives them) as a widget shows it: elided to
// kMaxShownPathBytes, with the bytes that are not UTF-8, control characters and the backslash
// escaped as the report writes them ("caf\351", "new\nline", "back\\slash"). So no two paths
// look alike: a name holding U+FFFD is not taken for one that is not UTF-8.
QString ShownPath(std::string_view path);
// The same path read as text, elided alike: what is not UTF-8 becomes U+FFFD, and controls
// and backslashes are left as they are.
QString DecodedPath(std::string_view path);
