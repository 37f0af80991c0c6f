#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the .deb that `cpack -G DEB` made in BUILD_DIR: exactly the expected files, the
# control fields, lintian without errors or warnings, a valid desktop entry and AppStream
# metadata under one id, a manual page that man formats without warnings, icons of their
# stated sizes, binaries that name no folder of the build machine, a program that runs.
set -euo pipefail

fail() {
    echo "check_package: FAIL: $*" >&2
    exit 1
}

build=${1:?usage: check_package.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
deb=$build/brask_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "$deb is missing"
module_dir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/brask

# The id is the one that the metadata's file names; every file named after it must agree.
metainfo=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed -n 's|^\./usr/share/metainfo/||p')
[[ "$metainfo" =~ ^([a-z0-9_]+\.)+[a-z0-9_]+\.metainfo\.xml$ ]] ||
    fail "not one metainfo file named after a reverse-DNS id: '$metainfo'"
id=${metainfo%.metainfo.xml}

# The help folder may gain images, so its files come from the source tree; the page is
# listed on its own so that an empty folder still fails.
expected=$({
    printf '%s\n' usr/bin/brask "$module_dir/brask-window.so" \
        "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
        usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/brask.png \
        usr/share/icons/hicolor/scalable/apps/brask.svg usr/share/brask/help/index.html \
        usr/share/man/man1/brask.1.gz usr/share/doc/brask/copyright \
        usr/share/doc/brask/changelog.gz
    find "$source_dir/res/help" -type f -printf 'usr/share/brask/help/%P\n'
} | LC_ALL=C sort -u)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
missing=$(LC_ALL=C comm -23 <(echo "$expected") <(echo "$actual"))
unexpected=$(LC_ALL=C comm -13 <(echo "$expected") <(echo "$actual"))
[ -z "$missing" ] || fail "missing from the package: ${missing//$'\n'/ }"
[ -z "$unexpected" ] || fail "not meant for the package: ${unexpected//$'\n'/ }"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brask ] || fail "Package is '$(field Package)', not brask"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[[ "$(field Depends)" =~ (^|[ ,])libqt6widgets6([ ,]|$) ]] ||
    fail "Depends does not name libqt6widgets6: '$(field Depends)'"

# Policy, permissions, copyright, changelog, manual page, binaries: what lintian knows.
# Informational tags are shown but do not fail; there are no overrides.
lintian --display-info --fail-on error,warning "$deb" ||
    fail "lintian reports errors or warnings (above)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate --no-hints "$root/usr/share/applications/$id.desktop" ||
    fail "the desktop entry does not pass desktop-file-validate"

# Every finding fails, pedantic hints included; validate-tree also matches the metadata
# with the desktop entry that it launches.
for check in "validate $root/usr/share/metainfo/$metainfo" "validate-tree $root"; do
    # shellcheck disable=SC2086 # the command and its file are two words
    report=$(appstreamcli $check --no-net --pedantic 2>&1) ||
        fail "appstreamcli $check failed: $report"
    ! grep -qE '^ *[EWIP]: ' <<<"$report" || fail "appstreamcli $check: $report"
done
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$root/usr/share/metainfo/$metainfo" || fail "the metadata does not launch $id.desktop"

page=$root/usr/share/man/man1/brask.1.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
    fail "man could not format the manual page: $warnings"
[ -z "$warnings" ] || fail "man warns about the manual page: $warnings"
zcat "$page" | grep -q "^\.TH BRASK 1 .* \"Brask $version\"" ||
    fail "the manual page is not that of version $version"
zcat "$root/usr/share/doc/brask/changelog.gz" | head -n 1 | grep -qF "brask ($version) " ||
    fail "the changelog's latest entry is not version $version"

for size in 16 32 48 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/brask.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "${size}x$size/apps/brask.png is $(file -b "$icon")"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/brask.svg" | grep -q "^SVG " ||
    fail "scalable/apps/brask.svg is not an SVG image"
# What the package installs is the same whichever folder it was built in: no path of this
# checkout or of its build tree is compiled into the program or the window's module.
build_path=$(cd "$build" && pwd)
for binary in usr/bin/brask "$module_dir/brask-window.so"; do
    for tree in "$source_dir" "$build_path"; do
        ! grep -qaF "$tree" "$root/$binary" || fail "$binary holds the build machine's path $tree"
    done
done
# The stripped program from the package still starts; --version needs no display.
packed=$("$root/usr/bin/brask" --version) || fail "the packed brask --version failed"
[ "$packed" = "brask $version" ] || fail "the packed brask --version printed '$packed'"

echo "check_package: OK: $deb"
