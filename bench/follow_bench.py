#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How soon a real window follows a change on disk, on a tree made by make_tree.py.

Under Xvfb: the window opens TREE, goes into TREE/d03 (by the keyboard), and a file two levels
below it (in d03/d01/d02) grows by 1 MiB from this script. It prints how long the title
took to show the new total, then how long Up took to show the root's. Then 2,000 folders
with a file each are made below the root at once, as an unpacked archive makes them: it
prints how long after the last of them the title showed the new total, and how many totals
the title went through on the way. Everything is put back as it was.

    bench/follow_bench.py [TREE] [BRASK]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from display import Display  # noqa: E402

TREE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "/tmp/brask-bench/large")
BRASK = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/app/brask")
GROWTH = 1 << 20
BURST = 2000


def total(title):
    return int(re.search(r" - ([0-9,]+) Bytes - BRASK$", title).group(1).replace(",", ""))


def wait_for_title(display, window, pattern, timeout=600):
    end = time.time() + timeout
    while time.time() < end:
        name = display.window_name(window)
        if re.fullmatch(pattern, name):
            return name
        time.sleep(0.01)
    raise SystemExit("the title never matched %r" % pattern)


def burst(display, window, before):
    base = os.path.join(TREE, "brask-bench-burst")
    added = 0
    time.sleep(1)  # past the wait between refreshes that the change before began
    first = time.time()
    for i in range(BURST):
        folder = os.path.join(base, str(i // 100), str(i))
        os.makedirs(folder)
        with open(os.path.join(folder, "file"), "wb") as f:
            f.write(b"b" * (i % 97 + 1))
        added += i % 97 + 1
    last = time.time()
    expected = "%s - %s Bytes - BRASK" % (TREE, format(before + added, ","))
    seen = set()
    end = time.time() + 60
    while time.time() < end:
        name = display.window_name(window)
        if name.endswith(" Bytes - BRASK"):  # not the title of a scan under way
            seen.add(name)
        if name == expected:
            break
        time.sleep(0.005)
    else:
        raise SystemExit("the title never showed the burst's total")
    print("%d new folders made in %.3f s: the title showed their total %.3f s after the last, "
          "through %d totals" % (BURST, last - first, time.time() - last, len(seen - {expected}) + 1))
    return added


def main():
    folder = os.path.join(TREE, "d03")
    below = os.path.join(folder, "d01", "d02")
    grown = next(os.path.join(below, n) for n in sorted(os.listdir(below))
                 if os.path.isfile(os.path.join(below, n)) and not os.path.islink(os.path.join(below, n)))
    size = os.path.getsize(grown)
    with Display() as display, tempfile.TemporaryDirectory() as config:
        brask = subprocess.Popen([BRASK, TREE], env=dict(display.env, XDG_CONFIG_HOME=config),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = display.wait_for_window("BRASK$", timeout=600)
            started = time.time()
            root_title = wait_for_title(display, window, re.escape(TREE) + r" - [0-9,]+ Bytes - BRASK")
            print("first scan shown after %.2f s" % (time.time() - started))
            # The rows come in the listing's order, last entry first.
            names = os.listdir(TREE)
            row = len(names) - 1 - names.index("d03")
            display.press(window, "Tab Home" + " Down" * row + " Return")
            inside = wait_for_title(display, window, re.escape(folder) + r" - [0-9,]+ Bytes - BRASK")
            with open(grown, "ab") as f:
                f.write(b"x" * GROWTH)
            changed = time.time()
            expected = "%s - %s Bytes - BRASK" % (folder, format(total(inside) + GROWTH, ","))
            wait_for_title(display, window, re.escape(expected))
            print("the title followed the change in %.3f s" % (time.time() - changed))
            up = time.time()
            display.press(window, "BackSpace")
            expected = "%s - %s Bytes - BRASK" % (TREE, format(total(root_title) + GROWTH, ","))
            wait_for_title(display, window, re.escape(expected))
            print("Up showed the root's new total in %.3f s (with the key's round trip)" % (time.time() - up))
            burst_bytes = burst(display, window, total(expected))
        finally:
            os.truncate(grown, size)
            shutil.rmtree(os.path.join(TREE, "brask-bench-burst"), ignore_errors=True)
            brask.terminate()
            brask.wait()


if __name__ == "__main__":
    main()
