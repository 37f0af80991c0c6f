#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of the kept tree, beside gdu's and ncdu's whole trees, side by side in one
# run on one tree: what keeping every entry costs, per entry. See bench/README.md.
set -euo pipefail
export LC_ALL=C  # awk's printf needs "." as the decimal point

usage() {
    cat <<'EOF'
Usage: bench/memory_bench.sh [--rounds N] [TREE]

  TREE         the tree to scan (default /tmp/brask-bench/large, made by
               bench/make_tree.py large /tmp/brask-bench/large)
  --rounds N   interleaved rounds; the figures are their medians (default 3)

Environment: SCAN_BENCH (default build-bench/bench/scan_bench in this repository) is
the binary under test, built with -DBRASK_BENCH=ON.
EOF
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
default_tree=/tmp/brask-bench/large
scan_bench=${SCAN_BENCH:-$repo/build-bench/bench/scan_bench}
tree=$default_tree
rounds=3
wait_minutes=15

while (($#)); do
    case $1 in
        --rounds) rounds=${2:?--rounds needs a number}; shift 2 ;;
        -h | --help) usage; exit 0 ;;
        -*) usage >&2; exit 2 ;;
        *) tree=$1; shift ;;
    esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "--rounds needs a positive number" >&2; exit 2; }
tree=$(realpath -m "$tree")

install_peers() {
    local -a missing=()
    command -v gdu >/dev/null || missing+=(gdu)
    command -v ncdu >/dev/null || missing+=(ncdu)
    command -v tmux >/dev/null || missing+=(tmux)
    [[ -x /usr/bin/time ]] || missing+=(time)
    if ((${#missing[@]})); then
        echo "Installing ${missing[*]}" >&2
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
    fi
}

# Polls a condition (a command) every few seconds, for at most wait_minutes.
wait_for() {
    local what=$1 deadline=$((SECONDS + wait_minutes * 60))
    shift
    "$@" && return 0
    echo "Waiting for $what (up to $wait_minutes minutes)" >&2
    until "$@"; do
        if ((SECONDS >= deadline)); then
            echo "Gave up waiting for $what" >&2
            exit 1
        fi
        sleep 5
    done
}

# make_tree.py builds in TREE.partial, renames it and writes TREE.tree.json last, so its
# tree is whole only once the marker is there; a folder it never made is taken as it is.
tree_complete() {
    [[ -e $tree.tree.json && ! -e $tree.partial && -d $tree ]]
}
tree_being_built() {
    [[ $tree == "$default_tree" || -e $tree.partial || ! -e $tree ]]
}

# The binary may be half linked while another build writes it: it is ready once it runs.
scan_bench_ready() {
    [[ -x $scan_bench ]] && "$scan_bench" --benchmark_list_tests 2>/dev/null | grep -q 'FirstScan/keep:1'
}

work=$(mktemp -d)
# tmux runs on a socket of its own, so ending its server ends only our ncdu.
tmux_socket=$work/tmux.socket
cleanup() {
    tmux -S "$tmux_socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Max RSS in KiB of one whole process, as wait4 reports it.
peak_of() {
    if ! /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/stdout" 2>"$work/stderr"; then
        tail -n 3 "$work/stderr" >&2
        return 1
    fi
    tail -n 1 "$work/rss"
}

# A benchmark skipped with an error still exits 0, so its output is checked too.
peak_of_brask() {
    local keep=$1 kib
    kib=$(BRASK_BENCH_TREE=$tree peak_of "$scan_bench" \
        --benchmark_filter="FirstScan/keep:$keep" --benchmark_min_time=0.01) || return 1
    if ! grep -q "FirstScan/keep:$keep" "$work/stdout" || grep -q 'ERROR OCCURRED' "$work/stdout"; then
        grep -m1 'FirstScan' "$work/stdout" >&2 || echo "scan_bench ran no FirstScan/keep:$keep" >&2
        return 1
    fi
    echo "$kib"
}

peak_of_gdu() {
    peak_of gdu -n -s -a -p -c --no-prefix "$tree"
}

# ncdu 1.18 keeps its tree only in the interactive browser, so it runs in a detached tmux
# pane; its high-water mark is read from /proc once the browser's status line
# ("Total disk usage: ... Items: N") shows that the scan is done, then it is told to quit.
peak_of_ncdu() {
    local pid kib deadline=$((SECONDS + wait_minutes * 60))
    pid=$(tmux -S "$tmux_socket" new-session -d -P -F '#{pane_pid}' -x 200 -y 50 \
        "exec ncdu $(printf %q "$tree")") || { echo "tmux could not start it" >&2; return 1; }
    until tmux -S "$tmux_socket" capture-pane -p 2>/dev/null | grep -q 'Total disk usage:.*Items:'; do
        if [[ $(cat "/proc/$pid/comm" 2>/dev/null) != ncdu ]]; then
            echo "it ended before its browser showed" >&2
            return 1
        fi
        if ((SECONDS >= deadline)); then
            echo "its browser did not show within $wait_minutes minutes" >&2
            return 1
        fi
        sleep 0.2
    done
    kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    tmux -S "$tmux_socket" send-keys q
    # Freeing a large tree takes a moment; the next run must not overlap it.
    for _ in {1..100}; do
        tmux -S "$tmux_socket" has-session 2>/dev/null || break
        sleep 0.1
    done
    tmux -S "$tmux_socket" kill-server 2>/dev/null || true
    echo "$kib"
}

# Appends one figure to $work/NAME.kib; a failed run leaves that tool out, with the reason.
declare -A left_out=()
measure() {
    local name=$1 kib
    case $name in
        brask:*) kib=$(peak_of_brask "${name#brask:}" 2>"$work/why") ;;
        *) kib=$("peak_of_$name" 2>"$work/why") ;;
    esac || { left_out[${name%%:*}]=$(head -n 3 "$work/why"); return 0; }
    echo "$kib" >>"$work/$name.kib"
}

# "median min max" of a measurement's KiB.
summarise() {
    sort -n "$work/$1.kib" | awk '
        { v[NR] = $1 }
        END {
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            print m, v[1], v[NR]
        }'
}

with_commas() {
    printf "%s" "$1" | rev | sed 's/[0-9]\{3\}/&,/g; s/,$//' | rev
}

# One line of the table from KiB: median, lowest, highest.
row() {
    awk -v label="$1" -v kib="$2" -v lo="$3" -v hi="$4" -v n="$entries" -v count="$(with_commas "$entries")" \
        'BEGIN { printf "| %s | %.1f | %.1f to %.1f | %.1f | %s |\n", label, kib / 1024, lo / 1024, hi / 1024, kib * 1024 / n, count }'
}

install_peers
if tree_being_built; then
    wait_for "$tree.tree.json, the mark of a finished tree" tree_complete
fi
[[ -d $tree ]] || { echo "$tree is not a folder; build it with bench/make_tree.py" >&2; exit 1; }
wait_for "$scan_bench (built by ninja -C build-bench scan_bench)" scan_bench_ready

# Counting also brings the tree's inodes into the cache before the first measured run.
entries=$(find "$tree" -mindepth 1 -printf x | wc -c)
load=$(cut -d' ' -f1-3 /proc/loadavg)

measurements=(brask:0 brask:1 gdu ncdu)
count=${#measurements[@]}
for ((round = 0; round < rounds; round++)); do
    # Start each round with the next measurement, so none always follows the same one.
    for ((i = 0; i < count; i++)); do
        measure "${measurements[(round + i) % count]}"
    done
done

echo "## Brask memory benchmark: the kept tree"
echo
echo "Tree $tree: $(with_commas "$entries") entries (files and folders below it);" \
    "$(uname -sr), $(nproc) cores, load average $load at the start"
echo
echo "Peers: $(gdu -v | awk '/Version/ { print "gdu", $2 }'); $(ncdu -v)"
echo
echo "Max RSS of the whole process (the kernel's memory for the watches is not in it), median," \
    "lowest and highest of $rounds interleaved rounds. brask is scan_bench's BM_FirstScan:" \
    "keep:1 keeps and watches every entry, keep:0 keeps nothing."
echo
echo "| tool | median peak MiB | lowest to highest MiB | bytes per entry | entries |"
echo "| --- | ---: | ---: | ---: | ---: |"
if [[ -z ${left_out[brask]:-} ]]; then
    read -r plain plain_lo plain_hi < <(summarise brask:0)
    read -r kept kept_lo kept_hi < <(summarise brask:1)
    # The rounds are interleaved, so each round's pair gives one difference for the range.
    paste "$work/brask:0.kib" "$work/brask:1.kib" | awk '{ print $2 - $1 }' >"$work/store.kib"
    read -r _ store_lo store_hi < <(summarise store)
    row "brask, kept store (keep:1 less keep:0)" "$(awk -v a="$kept" -v b="$plain" 'BEGIN { print a - b }')" \
        "$store_lo" "$store_hi"
    row "brask, keep:1, whole process" "$kept" "$kept_lo" "$kept_hi"
    row "brask, keep:0, whole process" "$plain" "$plain_lo" "$plain_hi"
fi
for tool in gdu ncdu; do
    if [[ -z ${left_out[$tool]:-} ]]; then
        read -r kib lo hi < <(summarise "$tool")
        row "$tool, whole process" "$kib" "$lo" "$hi"
    fi
done
for tool in brask gdu ncdu; do
    if [[ -n ${left_out[$tool]:-} ]]; then
        echo
        echo "$tool left out: ${left_out[$tool]}"
    fi
done
