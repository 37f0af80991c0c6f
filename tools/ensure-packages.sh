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

# The locks that apt and dpkg hold while they work; apt-get fails at once on a held one, as
# on a fresh machine doing its first updates.
BRASK_PACKAGE_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)
# How long to wait for another package manager, in seconds.
BRASK_LOCK_TIMEOUT=${BRASK_LOCK_TIMEOUT:-1800}

# Whether another process holds one of the package manager's locks. apt and dpkg take fcntl
# locks, which flock(1) does not see: lslocks lists them, fuser names who has the file open.
package_lock_held() {
    local held lock
    held=$(as_root lslocks --noheadings --raw --output PATH 2>/dev/null)
    for lock in "${BRASK_PACKAGE_LOCKS[@]}"; do
        if grep -qxF "$lock" <<<"$held" ||
            { command -v fuser >/dev/null && as_root fuser -s "$lock" 2>/dev/null; }; then
            return 0
        fi
    done
    return 1
}

# Waits until no other package manager holds a lock, saying so once; false when it still does
# after BRASK_LOCK_TIMEOUT seconds.
wait_for_package_manager() {
    local waited=0
    while package_lock_held; do
        if ((waited == 0)); then
            echo "waiting for another package manager (apt/dpkg) to finish..." >&2
        fi
        if ((waited >= BRASK_LOCK_TIMEOUT)); then
            echo "another package manager still holds its lock after ${BRASK_LOCK_TIMEOUT} s" >&2
            return 1
        fi
        sleep 2
        waited=$((waited + 2))
    done
}

# apt-get with its arguments, once no other package manager works. dpkg's lock is waited for
# by apt itself (DPkg::Lock::Timeout); apt-get update takes the lists lock without waiting, so
# a lock taken meanwhile by another means one more wait and try.
apt_get() {
    local try
    for try in 1 2 3; do
        wait_for_package_manager || return 1
        if as_root env DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$BRASK_LOCK_TIMEOUT" "$@"; then
            return 0
        fi
        package_lock_held || return 1  # it failed for another reason
    done
    return 1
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
    apt_get update -qq || return 1
    apt_get install -y -qq "${missing[@]}" >&2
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
BRASK_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libx11-dev fonts-noto-cjk rapidjson-dev zlib1g-dev)
# What running the window needs besides: Qt's own dialogs and buttons in Japanese.
BRASK_RUN_PACKAGES=(qt6-translations-l10n)
# What the tests need besides.
# python3-pyatspi, at-spi2-core and dbus: the window as a screen reader sees it, through AT-SPI.
# libglib2.0-bin (gio, which reaches the trash through gvfs) and trash-cli: the desktop's own
# tools list and restore what Brask trashed.
# xdg-utils: the desktop's default application, as xdg-mime reads it from mimeapps.list.
# ncdu and gdu: the terminal viewers that must read what --export writes.
BRASK_TEST_PACKAGES=(googletest libgtest-dev clang libclang-rt-14-dev python3 findutils xvfb xdotool poppler-utils dpkg-dev desktop-file-utils file locales lintian appstream man-db
    python3-pyatspi at-spi2-core dbus libglib2.0-bin gvfs trash-cli xdg-utils ncdu gdu)
# The locales that the tests pin: number formats must not follow them.
BRASK_TEST_LOCALES=(de_DE.UTF-8)
