#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the disk usage that gdu gives for an export whose folder's children take DISK
bytes by Brask's count: gdu takes each folder, the top one included, for one 4 KiB block
instead of the blocks that the export gives it.

    export_folders.py EXPORT.json DISK
"""

import json
import sys


def main():
    sys.setrecursionlimit(100_000)
    with open(sys.argv[1], "rb") as f:
        export = json.loads(f.read().decode("utf-8", "surrogateescape"))
    disk = int(sys.argv[2])
    folders, own = 0, 0
    stack = [(export[3], True)]
    while stack:
        folder, top = stack.pop()
        folders += 1
        if not top:
            own += folder[0].get("dsize", 0)
        stack.extend((child, False) for child in folder[1:] if isinstance(child, list))
    print(disk - own + 4096 * folders)


if __name__ == "__main__":
    main()
