#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times brask against du, ncdu and gdu on the synthetic trees, side by side in one
# run, and checks that each of them counted every byte. See bench/README.md.
set -euo pipefail
export LC_ALL=C  # EPOCHREALTIME and printf need "." as the decimal point

usage() {
    cat <<'EOF'
Usage: bench/run_bench.sh [--trees wide,flat,deep] [--tools brask,du,ncdu,gdu]
                          [--rounds N] [--cold] [--hyperfine]

  --trees LIST   trees to measure (default wide,flat,deep)
  --tools LIST   tools to compare (default brask,du,ncdu,gdu)
  --rounds N     timed rounds after one warm-up round (default 7; 3 with --cold)
  --cold         drop the page cache before every timed run (root only)
  --hyperfine    also time each tool on its own with hyperfine, as a cross-check

Environment: BENCH_DIR (default /tmp/brask-bench) holds the trees;
BRASK (default build/app/brask in this repository) is the binary under test.
EOF
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
bench_dir=${BENCH_DIR:-/tmp/brask-bench}
brask=${BRASK:-$repo/build/app/brask}
trees=wide,flat,deep
tools=brask,du,ncdu,gdu
rounds=""
cold=0
hyperfine=0

while (($#)); do
    case $1 in
        --trees) trees=${2:?--trees needs a list}; shift 2 ;;
        --tools) tools=${2:?--tools needs a list}; shift 2 ;;
        --rounds) rounds=${2:?--rounds needs a number}; shift 2 ;;
        --cold) cold=1; shift ;;
        --hyperfine) hyperfine=1; shift ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done
if [[ -z $rounds ]]; then
    rounds=$((cold ? 3 : 7))
fi
IFS=, read -r -a tree_list <<<"$trees"
IFS=, read -r -a tool_list <<<"$tools"

install_peers() {
    local -a missing=()
    command -v du >/dev/null || missing+=(coreutils)
    command -v ncdu >/dev/null || missing+=(ncdu)
    command -v gdu >/dev/null || missing+=(gdu)
    command -v hyperfine >/dev/null || missing+=(hyperfine)
    [[ -x /usr/bin/time ]] || missing+=(time)
    if ((${#missing[@]})); then
        echo "Installing ${missing[*]}" >&2
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The brask binary may lag behind the scripts: leave it out until it prints a report.
brask_usable() {
    [[ -x $brask ]] || return 1
    mkdir -p "$work/probe" && printf 'abc' >"$work/probe/f"
    local total
    total=$("$brask" --report --json "$work/probe" 2>/dev/null | json_total) || return 1
    [[ $total == 3 ]]
}

json_total() {
    python3 -c 'import json, sys; print(json.loads(sys.stdin.buffer.read().decode("utf-8", "surrogateescape"))["total"])'
}

# The command line that is timed, in the array cmd.
tool_command() {
    local tool=$1 tree=$2
    case $tool in
        brask) cmd=("$brask" --report --json "$tree") ;;
        du) cmd=(du -s -b -l "$tree") ;;
        ncdu) cmd=(ncdu -0 -o /dev/null "$tree") ;;
        gdu) cmd=(gdu -n -s -a -p -c --no-prefix "$tree") ;;
        *) echo "unknown tool $tool" >&2; exit 2 ;;
    esac
}

# Bytes of every non-directory below tree as the tool saw it, untimed. du and gdu's own
# summaries add folders' sizes and gdu's counts a hard-linked file once, so du's folder
# bytes are taken off and gdu is read from its export, like ncdu.
counted_total() {
    local tool=$1 tree=$2 dir_bytes=$3 n
    case $tool in
        brask) "$brask" --report --json "$tree" 2>/dev/null | json_total ;;
        du)
            n=$(du -s -b -l "$tree" 2>/dev/null | cut -f1) || true
            echo $((n - dir_bytes))
            ;;
        ncdu) ncdu -0 -o "$work/export.json" "$tree" && "$here/export_total.py" "$work/export.json" ;;
        gdu) gdu -n -a -p -c -o "$work/export.json" "$tree" 2>/dev/null && "$here/export_total.py" "$work/export.json" ;;
    esac
}

drop_caches() {
    sync
    echo 3 >/proc/sys/vm/drop_caches
}

# Runs one timed command; appends "tool seconds max-rss-KiB exit-status" to the results.
time_one() {
    local tool=$1 tree=$2 results=$3 t0 t1 rss status=0
    local -a cmd
    tool_command "$tool" "$tree"
    if ((cold)); then
        drop_caches
    fi
    t0=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/rss" "${cmd[@]}" >/dev/null 2>"$work/stderr" || status=$?
    t1=$EPOCHREALTIME
    rss=$(tail -n 1 "$work/rss")
    awk -v tool="$tool" -v a="$t0" -v b="$t1" -v rss="$rss" -v status="$status" \
        'BEGIN { printf "%s %.6f %s %s\n", tool, b - a, rss, status }' >>"$results"
}

# Seconds (median, fastest, slowest), largest RSS and failed runs of one tool, as
# "median min max KiB failures".
summarise() {
    local tool=$1 results=$2
    awk -v tool="$tool" '$1 == tool { print $2, $3, $4 }' "$results" | sort -g | awk '
        { s[NR] = $1; if ($2 > rss) rss = $2; if ($3 != 0) failed++ }
        END {
            m = (NR % 2) ? s[(NR + 1) / 2] : (s[NR / 2] + s[NR / 2 + 1]) / 2
            printf "%.6f %.6f %.6f %d %d\n", m, s[1], s[NR], rss, failed
        }'
}

with_commas() {
    printf "%s" "$1" | rev | sed 's/[0-9]\{3\}/&,/g; s/,$//' | rev
}

bench_tree() {
    local preset=$1 tree=$bench_dir/$1 info total dir_bytes dirs non_dirs
    info=$("$here/make_tree.py" "$preset" "$tree" --info)
    read -r total dir_bytes dirs non_dirs < <(python3 -c '
import json, sys
i = json.loads(sys.argv[1])
print(i["total"], i["dir_bytes"], i["dirs"], i["non_dirs"])' "$info")

    local -A verdict
    local tool n
    for tool in "${active[@]}"; do
        n=$(counted_total "$tool" "$tree" "$dir_bytes" || true)
        if [[ -z $n ]]; then
            verdict[$tool]="no (failed)"
        elif [[ $n == "$total" ]]; then
            verdict[$tool]=yes
        elif ((n < total)); then
            verdict[$tool]="no ($(with_commas $((total - n))) bytes short)"
        else
            verdict[$tool]="no ($(with_commas $((n - total))) bytes over)"
        fi
    done

    local results=$work/$preset.results
    : >"$results"
    local round first i count=${#active[@]}
    local warm_up=$((cold ? 0 : 1))
    for ((round = 1 - warm_up; round <= rounds; round++)); do
        # Start each round with the next tool, so none always runs right after another.
        first=$(((round + count) % count))
        for ((i = 0; i < count; i++)); do
            tool=${active[(first + i) % count]}
            if ((round == 0)); then
                time_one "$tool" "$tree" /dev/null
            else
                time_one "$tool" "$tree" "$results"
            fi
        done
    done

    local base_median median fastest slowest rss failed ok
    read -r base_median _ _ _ _ < <(summarise "${active[0]}" "$results")
    echo
    echo "### $preset: $(with_commas "$non_dirs") non-directories in $(with_commas "$dirs")" \
        "folder(s), $(with_commas "$total") bytes"
    echo
    echo "Median of $rounds interleaved rounds, $( ((cold)) && echo "page cache dropped before each run" || echo "warm cache, after one warm-up round"); peak MiB is the largest max RSS."
    echo
    echo "| tool | median s | vs ${active[0]} | fastest-slowest s | peak MiB | total right |"
    echo "| --- | ---: | ---: | ---: | ---: | --- |"
    for tool in "${active[@]}"; do
        read -r median fastest slowest rss failed < <(summarise "$tool" "$results")
        ok=${verdict[$tool]}
        if ((failed)); then
            ok+="; $failed of $rounds timed runs exited non-zero"
        fi
        awk -v tool="$tool" -v m="$median" -v b="$base_median" -v lo="$fastest" -v hi="$slowest" \
            -v rss="$rss" -v ok="$ok" 'BEGIN {
                printf "| %s | %.3f | %.2f | %.3f-%.3f | %.1f | %s |\n",
                    tool, m, (b > 0 ? m / b : 0), lo, hi, rss / 1024, ok
            }'
    done

    if ((hyperfine)); then
        local -a hf=()
        local -a cmd
        for tool in "${active[@]}"; do
            tool_command "$tool" "$tree"
            hf+=(-n "$tool" "$(printf '%q ' "${cmd[@]}")")
        done
        if ((cold)); then
            hf+=(--prepare "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'")
        fi
        echo
        hyperfine -N -w "$warm_up" -r "$rounds" --style none \
            --export-markdown "$work/hf.md" "${hf[@]}" >/dev/null
        cat "$work/hf.md"
    fi
}

install_peers
if ((cold)) && [[ ! -w /proc/sys/vm/drop_caches ]]; then
    echo "--cold needs root: /proc/sys/vm/drop_caches is not writable" >&2
    exit 1
fi

active=()
for tool in "${tool_list[@]}"; do
    if [[ $tool == brask ]] && ! brask_usable; then
        echo "Note: $brask does not print a JSON report yet; brask left out." >&2
        continue
    fi
    active+=("$tool")
done
if ((${#active[@]} == 0)); then
    echo "No tool to run." >&2
    exit 1
fi

mkdir -p "$bench_dir"
echo "## Brask scan benchmark"
echo
echo "Trees under $bench_dir ($(df -T "$bench_dir" | awk 'NR == 2 { print $2 }')), $(uname -sr)," \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo
echo "Peers: $(du --version | head -n 1); $(ncdu -v); $(gdu -v | awk '/Version/ { print "gdu", $2 }')"
for preset in "${tree_list[@]}"; do
    bench_tree "$preset"
done
