#!/bin/bash
# SPDX-License-Identifier: MIT
# For each bench tree: Brask's export read back by ncdu (its export again with -o) and by
# gdu, against Brask's own totals. Prints one line a tree and exits 1 on any difference.
#
#     bench/export_roundtrip.sh BRASK TREE...
set -euo pipefail
brask=$1
shift
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for tree in "$@"; do
    "$brask" --export "$work/brask.json" "$tree"
    total() { python3 -c 'import json,sys; print(json.load(sys.stdin)["total"])'; }
    apparent=$("$brask" --report --json "$tree" | total)
    disk=$("$brask" --report --json --disk-usage "$tree" | total)
    # ncdu's export of what it read: every name's apparent size, as Brask counts them.
    ncdu -f "$work/brask.json" -o "$work/ncdu.json"
    by_ncdu=$("$here/export_total.py" "$work/ncdu.json")
    # gdu's disk usage counts each inode once, as Brask's does, but it takes every folder for
    # one 4 KiB block, whatever the export says it has, the shown folder included: the
    # figure expected from it is Brask's with the folders' own blocks put that way.
    by_gdu=$(gdu -f "$work/brask.json" -n -s -p --no-prefix 2>/dev/null | awk '{print $1}')
    expected_gdu=$(python3 "$here/export_folders.py" "$work/brask.json" "$disk")
    echo "$(basename "$tree"): apparent $apparent, ncdu -f then -o $by_ncdu;" \
        "disk usage $disk, gdu -f $by_gdu (expected $expected_gdu)"
    if [ "$apparent" != "$by_ncdu" ] || [ "$expected_gdu" != "$by_gdu" ]; then status=1; fi
done
exit $status
