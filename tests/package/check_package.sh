#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the .deb that `cpack -G DEB` made in BUILD_DIR: exactly the expected files, the
# control fields, a valid desktop entry, icons of their stated sizes, a program that runs.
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

# The help folder may gain images, so its files come from the source tree; the page is
# listed on its own so that an empty folder still fails.
expected=$({
    printf '%s\n' usr/bin/brask "$module_dir/brask-window.so" \
        usr/share/applications/brask.desktop \
        usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/brask.png \
        usr/share/icons/hicolor/scalable/apps/brask.svg usr/share/brask/help/index.html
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

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate --no-hints "$root/usr/share/applications/brask.desktop" ||
    fail "the desktop entry does not pass desktop-file-validate"
for size in 16 32 48 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/brask.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "${size}x$size/apps/brask.png is $(file -b "$icon")"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/brask.svg" | grep -q "^SVG " ||
    fail "scalable/apps/brask.svg is not an SVG image"
# The stripped program from the package still starts; --version needs no display.
packed=$("$root/usr/bin/brask" --version) || fail "the packed brask --version failed"
[ "$packed" = "brask $version" ] || fail "the packed brask --version printed '$packed'"

echo "check_package: OK: $deb"
