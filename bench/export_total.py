#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the bytes of every non-directory in a scan export of the JSON form
that ncdu and gdu write (-o FILE): the sum of "asize" over every entry that is
not a folder, hard links counted every time. This is what the runner checks
against make_tree.py's total, to see whether a peer reached every path.

    export_total.py EXPORT.json
"""

import json
import sys


def main():
    # The deep tree nests one JSON array per level: 2,000 and more.
    sys.setrecursionlimit(100_000)
    with open(sys.argv[1], "rb") as f:
        export = json.loads(f.read().decode("utf-8", "surrogateescape"))
    total = 0
    # A folder is an array whose first element describes the folder itself;
    # every element after it is a file (an object) or a subfolder (an array).
    stack = [export[3]]
    while stack:
        folder = stack.pop()
        for child in folder[1:]:
            if isinstance(child, list):
                stack.append(child)
            else:
                total += child.get("asize", 0)
    print(total)


if __name__ == "__main__":
    main()
