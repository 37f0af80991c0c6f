#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""For each tree: the exports that ncdu -o and gdu -o make of it, read by brask --report,
against Brask's own scan of the tree, child by child, by apparent size and by disk usage.
Prints one line a tree and tool with the children that differ; exits 1 when ncdu's do.

    peer_exports.py BRASK TREE...
"""

import json
import os
import subprocess
import sys
import tempfile


def rows(brask, target, *options):
    result = subprocess.run([brask, "--report", "--json", *options, target],
                            stdout=subprocess.PIPE, check=True)
    report = json.loads(result.stdout.decode("utf-8", "surrogateescape"))
    return {os.path.basename(e["path"]): e["bytes"] for e in report["entries"]}


def differing(own, other):
    return sorted(name for name in own if own[name] != other.get(name))


def main():
    brask, trees = sys.argv[1], sys.argv[2:]
    status = 0
    with tempfile.TemporaryDirectory() as work:
        for tree in trees:
            exports = {"ncdu": os.path.join(work, "ncdu.json"), "gdu": os.path.join(work, "gdu.json")}
            subprocess.run(["ncdu", "-0", "-o", exports["ncdu"], tree], check=True)
            subprocess.run(["gdu", "-n", "-p", "-o", exports["gdu"], tree], check=True,
                           stderr=subprocess.DEVNULL)
            for measure, options in [("apparent", ()), ("disk usage", ("--disk-usage",))]:
                own = rows(brask, tree, *options)
                for tool, export in exports.items():
                    other = rows(brask, export, *options)
                    names = differing(own, other)
                    print(f"{os.path.basename(tree)}, {tool}, {measure}: {len(own)} children, "
                          f"{len(names)} differ{': ' + ', '.join(names[:5]) if names else ''}")
                    status |= 1 if tool == "ncdu" and names else 0
    return status


if __name__ == "__main__":
    sys.exit(main())
