#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Brask's remover beside `rm -rf` on copies of the flat and wide trees, in one run.
#
#   bench/removal_bench.sh DRIVER [ROUNDS]
#
# DRIVER is removal_driver from a build with -DBRASK_BENCH=ON (build/bench/removal_driver).
# The trees are made by make_tree.py under $BRASK_BENCH_TREES (default /tmp/brask-bench) and
# only read; each round copies a tree twice into a work folder of this script's own (cp -a,
# then sync, so that neither remover pays for the other's writes) and removes one copy with
# each, in alternating order. Prints one Markdown row per tree: the median, lowest and
# highest wall seconds of each, and the remover's counts.
set -euo pipefail
export LC_ALL=C

usage() {
    echo "usage: removal_bench.sh DRIVER [ROUNDS>=1]" >&2
    exit 2
}
[[ $# -ge 1 && -x $1 ]] || usage
driver=$(realpath "$1")
rounds=${2:-3}
[[ $rounds =~ ^[0-9]+$ && $rounds -ge 1 ]] || usage
here=$(dirname "$(realpath "$0")")
trees=${BRASK_BENCH_TREES:-/tmp/brask-bench}

work=$(mktemp -d /tmp/brask-removal-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

seconds() { # OUT COMMAND...: wall seconds of COMMAND, its output in OUT
    local out=$1 start end
    shift
    start=$(date +%s.%N)
    "$@" >"$out"
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
stats() { # numbers on stdin -> "median (lowest-highest)"
    sort -g | awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

echo "| tree | rm -rf s | Brask's remover s | removed by Brask |"
echo "| --- | ---: | ---: | --- |"
for preset in flat wide; do
    python3 "$here/make_tree.py" "$preset" "$trees/$preset" >/dev/null
    : >"$work/rm.times"
    : >"$work/brask.times"
    for round in $(seq 1 "$rounds"); do
        cp -a "$trees/$preset" "$work/rm.copy"
        cp -a "$trees/$preset" "$work/brask.copy"
        sync
        if ((round % 2)); then
            seconds /dev/null rm -rf "$work/rm.copy" >>"$work/rm.times"
            seconds "$work/brask.out" "$driver" "$work/brask.copy" >>"$work/brask.times"
        else
            seconds "$work/brask.out" "$driver" "$work/brask.copy" >>"$work/brask.times"
            seconds /dev/null rm -rf "$work/rm.copy" >>"$work/rm.times"
        fi
        [[ ! -e $work/rm.copy && ! -e $work/brask.copy ]] || { echo "a copy stayed" >&2; exit 1; }
    done
    counts=$(cut -d, -f2- "$work/brask.out")
    echo "| $preset | $(stats <"$work/rm.times") | $(stats <"$work/brask.times") | ${counts# } |"
done
