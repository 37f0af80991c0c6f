#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of `brask --report`, `brask --export` and the window on 50,000 empty files,
# once in a folder with a short path and once in one whose path is about 3,800 bytes, so
# that what a row costs for the length of its folder's path shows beside what it costs
# anyway.
#
#   bench/longpath_bench.sh PROGRAM_FOLDER [ROUNDS]
#
# PROGRAM_FOLDER holds brask and brask-window.so (build/app). ROUNDS is at least 5. The
# folders are made once under $BRASK_BENCH_BASE (default: /tmp/brask-longpath) and kept.
# Report and export: max RSS from /usr/bin/time. The window runs offscreen with the folder
# on its command line and a settings folder of its own, and is ended with SIGTERM once its
# scan is over, which an offscreen window does not show: when its processor time and its
# peak (VmHWM) have not moved for 2 s. Prints one Markdown row for each program: median,
# lowest and highest KiB of the rounds.
set -euo pipefail
export LC_ALL=C

usage() {
    echo "usage: longpath_bench.sh PROGRAM_FOLDER [ROUNDS>=5]" >&2
    exit 2
}
[[ $# -ge 1 ]] || usage
bin=$(realpath "$1")
rounds=${2:-5}
[[ -x $bin/brask && -f $bin/brask-window.so && $rounds =~ ^[0-9]+$ && $rounds -ge 5 ]] || usage
[[ -x /usr/bin/time ]] || { echo "longpath_bench: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }

base=${BRASK_BENCH_BASE:-/tmp/brask-longpath}
short=$base/s/files
# 19 components of 199 bytes: about 3,800 bytes in all, below PATH_MAX and NAME_MAX.
long=$base/l
for i in $(seq 1 19); do long=$long/$(printf 'd%02d%0196d' "$i" 0); done
long=$long/files

make_folder() {
    [[ -e $1.done ]] && return 0
    mkdir -p "$1"
    (cd "$1" && seq -f "f%05g" 0 49999 | xargs touch) && touch "$1.done"
}
make_folder "$short"
make_folder "$long"

work=$(mktemp -d)
window_pid=
cleanup() {
    [[ -z $window_pid ]] || kill -TERM "$window_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

made=$(stat -c %Y "$short.done")
echo "short path: ${#short} bytes; long path: ${#long} bytes;" \
    "$(find "$short" -mindepth 1 -maxdepth 1 | wc -l) entries each;" \
    "made $((($(date +%s) - made) / 60)) min ago"
echo "brask $("$bin/brask" --version | cut -d' ' -f2); $rounds rounds;" \
    "$(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

peak_of_run() {  # KiB
    /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
        tail -3 "$work/err" >&2
        return 1
    }
    tail -1 "$work/time"
}
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hwm_of() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
peak_of_window() {  # KiB
    local last=-1 now stable=0
    XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen "$bin/brask" "$1" >/dev/null 2>&1 &
    window_pid=$!
    sleep 1
    while ((stable < 4)); do
        sleep 0.5
        now="$(cpu_of "$window_pid") $(hwm_of "$window_pid")"
        if [[ $now == "$last" ]]; then stable=$((stable + 1)); else stable=0; fi
        last=$now
    done
    hwm_of "$window_pid"
    kill -TERM "$window_pid"
    wait "$window_pid" 2>/dev/null || true
    window_pid=
}
measure() {  # WHAT FOLDER
    case $1 in
        report) peak_of_run "$bin/brask" --report "$2" ;;
        export) peak_of_run "$bin/brask" --export "$work/out.json" "$2" ;;
        window) peak_of_window "$2" ;;
    esac
}
# median lowest highest
summary() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2); print m, v[1], v[NR] }'; }
grouped() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }

echo
echo "| what | short path: median KiB (lowest-highest) | long path: median KiB (lowest-highest) | long / short |"
echo "| --- | ---: | ---: | ---: |"
for what in report export window; do
    row="| $what"
    for folder in "$short" "$long"; do
        for ((r = 0; r < rounds; r++)); do measure "$what" "$folder"; done >"$work/kib"
        read -r median lowest highest < <(summary <"$work/kib")
        row+=" | $(grouped "$median") ($(grouped "$lowest")-$(grouped "$highest"))"
        [[ $folder == "$short" ]] && short_median=$median || long_median=$median
    done
    echo "$row | $(awk -v l="$long_median" -v s="$short_median" 'BEGIN { printf "%.1fx", l / s }') |"
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
