#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How soon a real window tells that the folder it shows has left its path, and came back.

Under Xvfb: the window opens TREE/d03/d01, the first folder it scans, so nothing above it is
kept. A folder above it (TREE/d03) is renamed from this script: it prints how long the title
took to say that the folder is not at its path, then, renamed back, how long it took to show
its figures again. ROUNDS rounds. Everything is put back as it was.

    bench/place_bench.py [TREE] [BRASK] [ROUNDS]
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from display import Display  # noqa: E402

TREE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "/tmp/brask-bench/large")
BRASK = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/app/brask")
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
GONE = " - (このパスにはありません) - BRASK"


def wait_for_title(display, window, pattern, timeout=600):
    end = time.time() + timeout
    while time.time() < end:
        if re.fullmatch(pattern, display.window_name(window)):
            return time.time()
        time.sleep(0.005)
    raise SystemExit("the title never matched %r" % pattern)


def main():
    above = os.path.join(TREE, "d03")
    moved = os.path.join(TREE, "d03-place-bench")
    shown = os.path.join(above, "d01")
    figures = re.escape(shown) + r" - [0-9,]+ Bytes - BRASK"
    gone, back = [], []
    with Display() as display, tempfile.TemporaryDirectory() as config:
        brask = subprocess.Popen([BRASK, shown], env=dict(display.env, XDG_CONFIG_HOME=config),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = display.wait_for_window("BRASK$", timeout=600)
            wait_for_title(display, window, figures)
            for _ in range(ROUNDS):
                time.sleep(1)  # past the wait between refreshes
                os.rename(above, moved)
                changed = time.time()
                gone.append(wait_for_title(display, window, re.escape(shown + GONE)) - changed)
                time.sleep(1)
                os.rename(moved, above)
                changed = time.time()
                back.append(wait_for_title(display, window, figures) - changed)
        finally:
            if os.path.isdir(moved) and not os.path.exists(above):
                os.rename(moved, above)
            brask.terminate()
            brask.wait()
    print("renamed above the first folder scanned: gone from the title after %.3f s "
          "(median of %d; %.3f-%.3f s)" % (statistics.median(gone), ROUNDS, min(gone), max(gone)))
    print("renamed back: figures again after %.3f s (median; %.3f-%.3f s)"
          % (statistics.median(back), min(back), max(back)))


if __name__ == "__main__":
    main()
