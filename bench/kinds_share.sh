#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How much of a folder the kinds of files leave as "other", by bytes and by disk usage, from
# `brask --report --types`: the figure that says whether the kinds know what a system holds.
#
#   bench/kinds_share.sh [BRASK] [FOLDER]     # defaults: build/app/brask, /usr
#
# Prints one line a measure: other's bytes, the total, the share and other's file count,
# then the kinds' shares. Unreadable folders are counted as brask counts them (exit 1 of the
# report is taken).
set -euo pipefail
export LC_ALL=C

brask=${1:-build/app/brask}
folder=${2:-/usr}
[[ -x $brask ]] || { echo "kinds_share: no brask at $brask" >&2; exit 2; }

for measure in bytes disk; do
    option=()
    [[ $measure == disk ]] && option=(--disk-usage)
    status=0
    json=$("$brask" --report --json --types "${option[@]}" "$folder") || status=$?
    [[ $status -le 1 ]] || { echo "kinds_share: brask exited with $status" >&2; exit 2; }
    python3 -c '
import json, sys
measure, report = sys.argv[1], json.loads(sys.stdin.read())
kinds = {k["kind"]: k for k in report["kinds"]}
total = sum(k["bytes"] for k in kinds.values()) or 1
other = kinds["other"]
print("%-5s other %s of %s = %.1f %% (%s files)" % (
    measure, format(other["bytes"], ","), format(total, ","), 100.0 * other["bytes"] / total,
    format(other["files"], ",")))
print("      " + ", ".join("%s %.1f %%" % (name, 100.0 * k["bytes"] / total)
                           for name, k in kinds.items() if k["files"]))
' "$measure" <<<"$json"
done
