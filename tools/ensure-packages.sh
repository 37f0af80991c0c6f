# SPDX-License-Identifier: MIT
# Sourced by run.sh and test.sh: installs the Debian packages and generates the locales that
# are missing.

# Runs a command as root: directly when root already, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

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
    echo "Installing ${missing[*]}..." >&2
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# Generates each locale ("de_DE.UTF-8") that `locale -a` does not list, the Debian way:
# enabled in /etc/locale.gen, built by locale-gen (from the locales package).
ensure_locales() {
    local missing=() name charset
    for name in "$@"; do
        charset=${name#*.}
        # locale -a writes "de_DE.utf8" for "de_DE.UTF-8".
        if ! locale -a 2>/dev/null | grep -qix "${name%%.*}.${charset//-/}"; then
            missing+=("$name")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    echo "Generating the locales ${missing[*]}..." >&2
    for name in "${missing[@]}"; do
        charset=${name#*.}
        as_root sed -i "s/^# *\($name $charset\)\$/\1/" /etc/locale.gen
        if ! grep -qx "$name $charset" /etc/locale.gen; then
            echo "$name $charset" | as_root tee -a /etc/locale.gen >/dev/null
        fi
    done
    as_root locale-gen >&2
}

# What building Brask needs.
BRASK_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libx11-dev fonts-noto-cjk)
# What running the window needs besides: Qt's own dialogs and buttons in Japanese.
BRASK_RUN_PACKAGES=(qt6-translations-l10n)
# What the tests need besides.
# python3-pyatspi, at-spi2-core and dbus: the window as a screen reader sees it, through AT-SPI.
# libglib2.0-bin (gio, which reaches the trash through gvfs) and trash-cli: the desktop's own
# tools list and restore what Brask trashed.
# xdg-utils: the desktop's default application, as xdg-mime reads it from mimeapps.list.
BRASK_TEST_PACKAGES=(googletest libgtest-dev clang libclang-rt-14-dev python3 findutils xvfb xdotool poppler-utils dpkg-dev desktop-file-utils file locales lintian appstream man-db
    python3-pyatspi at-spi2-core dbus libglib2.0-bin gvfs trash-cli xdg-utils)
# The locales that the tests pin: number formats must not follow them.
BRASK_TEST_LOCALES=(de_DE.UTF-8)
