# SPDX-License-Identifier: MIT
"""A private X server for window tests, driven with xdotool."""
import os
import random
import subprocess
import time


class Display:
    """A private X server for the test's windows."""

    def __enter__(self):
        # A number of its own, not the lowest free one: a server of another test that is
        # shutting down on the same number would take the new one's socket with it.
        numbers = random.Random(os.getpid() * 1000003 + int(time.time() * 1000))
        for _ in range(20):
            self.name = ":%d" % numbers.randrange(100, 30000)
            # -noreset: by default the server starts over when its last client leaves, and
            # refuses connections meanwhile; the probe below is such a client.
            self.server = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x800x24",
                                            "-nolisten", "tcp", "-noreset"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
            self.env.pop("WAYLAND_DISPLAY", None)
            if self._answers():
                return self
            self.server.terminate()
            self.server.wait()
        raise AssertionError("no X server could be started")

    def _answers(self, timeout=30):
        """Whether the server came up and takes clients."""
        end = time.time() + timeout
        while time.time() < end and self.server.poll() is None:
            probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if probe.returncode == 0:
                return True
            time.sleep(0.05)
        return False

    def __exit__(self, *exc):
        self.server.terminate()
        self.server.wait()

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, check=check).stdout.strip()

    def wait_for_window(self, pattern, timeout=240):
        end = time.time() + timeout
        while time.time() < end:
            found = self.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
            if found:
                return found.split()[0]
            time.sleep(0.1)
        raise AssertionError("no window matching %r (X server %s)" % (pattern, self._state()))

    def _state(self):
        """Whether the server still runs and takes clients: what a missing window says of it."""
        if self.server.poll() is not None:
            return "ended with status %d" % self.server.returncode
        return "answers" if self._answers(timeout=5) else "runs but takes no clients"

    def visible_windows(self):
        return set(self.xdotool("search", "--onlyvisible", "--class", "", check=False).split())

    def wait_for_new_window(self, known, timeout=60):
        """A window that shows and is not among known: a popup menu, which has no name."""
        end = time.time() + timeout
        while time.time() < end:
            new = self.visible_windows() - known
            if new:
                return new.pop()
            time.sleep(0.1)
        raise AssertionError("no new window")

    def window_name(self, window):
        return self.xdotool("getwindowname", window)

    def wait_for_name(self, window, expected, timeout=120):
        end = time.time() + timeout
        while time.time() < end and self.window_name(window) != expected:
            time.sleep(0.1)
        self.assert_equal(self.window_name(window), expected)

    def press(self, window, keys):
        """Keys (one or more, space-separated) through XTEST to the focused window: Qt ignores
        keys sent to a window directly."""
        self.xdotool("windowfocus", "--sync", window, check=False)
        self.xdotool("key", "--clearmodifiers", *keys.split())

    @staticmethod
    def assert_equal(actual, expected):
        if actual != expected:
            raise AssertionError("%r != %r" % (actual, expected))
