# SPDX-License-Identifier: MIT
# Sourced by run.sh and test.sh: installs the Debian packages that are missing.

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]}..." >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

# What building Brask needs.
BRASK_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libx11-dev fonts-noto-cjk)
# What running the window needs besides: Qt's own dialogs and buttons in Japanese.
BRASK_RUN_PACKAGES=(qt6-translations-l10n)
# What the tests need besides.
BRASK_TEST_PACKAGES=(googletest libgtest-dev clang libclang-rt-14-dev python3 findutils xvfb xdotool poppler-utils dpkg-dev desktop-file-utils file)
