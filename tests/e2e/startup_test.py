#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How the window starts, or says why it cannot: under low limits of descriptors and address
space it shows the exact figures or ends with a message and status 1, never a signal or a hang;
without a display, or given an option it does not know, it says so and exits with status 2."""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from display import Display

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")
SANITIZED = bool(os.environ.get("BRASK_SANITIZED"))
BOUND = 60  # seconds a start may take to show the figures or end


def without_display(**extra):
    env = dict(os.environ, **extra)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        if name not in extra:
            env.pop(name, None)
    return env


def free_display_number():
    """A display number that no X server listens on."""
    for number in range(4242, 4342):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and \
                not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise AssertionError("no free display number")


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.config = os.path.join(cls.tmp.name, "config")
        # 20,000 folders (100 of 199 and the 100 above them), a file in every tenth.
        cls.tree = os.path.join(cls.tmp.name, "tree")
        for i in range(100):
            for j in range(199):
                folder = os.path.join(cls.tree, "d%03d" % i, "e%03d" % j)
                os.makedirs(folder)
                if j % 10 == 0:
                    with open(os.path.join(folder, "f"), "wb") as f:
                        f.truncate(i * 1000 + j)
        report = subprocess.run([BRASK, "--report", "--json", cls.tree], stdout=subprocess.PIPE,
                                check=True)
        cls.total = json.loads(report.stdout)["total"]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def start(self, display, args, limit=None, env=None):
        """brask with args on display, under limit (kind, value) if given; its standard error
        goes to self.stderr."""
        self.stderr = tempfile.TemporaryFile()
        self.addCleanup(self.stderr.close)
        env = dict(env or display.env, XDG_CONFIG_HOME=self.config)
        preexec = None
        if limit is not None:
            preexec = lambda: resource.setrlimit(limit[0], (limit[1], limit[1]))  # noqa: E731
        brask = subprocess.Popen([BRASK, *args], env=env, stdout=subprocess.DEVNULL,
                                 stderr=self.stderr, preexec_fn=preexec)
        self.addCleanup(self.stop, brask)
        return brask

    @staticmethod
    def stop(brask):
        if brask.poll() is None:
            brask.kill()
            brask.wait()

    def said(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def figures_or_message(self, display, brask):
        """Waits for the window's exact figures, or for the program to end with a message and
        status 1 (a message box is acknowledged first); what came, or fails."""
        expected = "%s - %s Bytes - BRASK" % (self.tree, format(self.total, ","))
        end = time.time() + BOUND
        while time.time() < end:
            status = brask.poll()
            if status is not None:
                self.assertEqual(status, 1, "ended with %d: %s" % (status, self.said()))
                self.assertRegex(self.said(), r"(^|\n)brask: .+\n")
                return "message"
            titles = [display.xdotool("getwindowname", window, check=False) for window in
                      display.xdotool("search", "--name", " - BRASK$", check=False).split()]
            if expected in titles:
                return "figures"
            boxes = display.xdotool("search", "--onlyvisible", "--name", "^Brask$",
                                    check=False).split()
            if boxes and "brask: " in self.said():  # the message box says what ran out
                display.press(boxes[0], "Return")
                self.assertEqual(brask.wait(timeout=BOUND), 1, self.said())
                return "message"
            time.sleep(0.2)
        self.fail("neither the figures nor an end within %d s: %s" % (BOUND, self.said()))

    def test_low_limits_give_the_figures_or_a_message(self):
        limits = [(resource.RLIMIT_NOFILE, n) for n in (16, 24, 32)]
        if not SANITIZED:  # the sanitizers reserve terabytes of address space
            limits += [(resource.RLIMIT_AS, kib * 1024) for kib in (100000, 200000, 300000, 400000)]
        outcomes = []
        with Display() as display:
            for limit in limits:
                name = ("ulimit -n %d" if limit[0] == resource.RLIMIT_NOFILE else
                        "ulimit -v %d") % (limit[1] if limit[0] == resource.RLIMIT_NOFILE
                                           else limit[1] // 1024)
                with self.subTest(name):
                    started = time.time()
                    brask = self.start(display, [self.tree], limit)
                    outcome = self.figures_or_message(display, brask)
                    outcomes.append("%s: %s in %.1f s" % (name, outcome, time.time() - started))
                    self.stop(brask)
        print("\n" + "\n".join(outcomes), file=sys.stderr)
        # The limits that leave enough show the window: the checks are not too strict.
        self.assertIn("ulimit -n 32: figures", "\n".join(outcomes))
        if not SANITIZED:
            self.assertIn("ulimit -v 400000: figures", "\n".join(outcomes))

    def test_without_a_display_it_says_so_and_exits_2(self):
        hint = "; for a text report use: brask --report FOLDER\n"
        number = free_display_number()
        cases = [
            ([self.tree], without_display(),
             "brask: no display to show the window on (DISPLAY is not set)" + hint),
            ([], without_display(),
             "brask: no display to show the window on (DISPLAY is not set)" + hint),
            ([self.tree], without_display(QT_QPA_PLATFORM="xcb"),
             "brask: no display to show the window on (DISPLAY is not set)" + hint),
            ([self.tree], without_display(DISPLAY=":%d" % number),
             "brask: no X server answers on the display ':%d'" % number + hint),
            (["-display", ":%d" % number, self.tree], without_display(),
             "brask: no X server answers on the display ':%d'" % number + hint),
            ([self.tree], without_display(QT_QPA_PLATFORM="no-such-platform"),
             "qt.qpa.plugin: Could not find the Qt platform plugin \"no-such-platform\" in \"\"\n"
             "brask: the window cannot start: no platform plugin of Qt could open a display"
             + hint),
        ]
        for args, env, message in cases:
            with self.subTest(args=args, display=env.get("DISPLAY"),
                              platform=env.get("QT_QPA_PLATFORM")):
                result = subprocess.run([BRASK, *args], env=dict(env, XDG_CONFIG_HOME=self.config),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        timeout=BOUND)
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (2, b"", message))

    def test_an_unknown_option_is_refused_in_one_wording_with_or_without_a_display(self):
        # -platform is Qt's and passes; the options that are nobody's do not, and the window
        # and the report word the refusal alike, before any display is looked for.
        cases = ((["--nonsense"], "--nonsense"), (["--reprot", self.tree], "--reprot"),
                 (["--frobnicate", self.tree], "--frobnicate"), (["-x"], "-x"), (["-5"], "-5"),
                 (["-platform", "offscreen", "--bogus"], "--bogus"),
                 (["-Unregister", "--bogus"], "--bogus"),
                 (["--report", "--bogus", self.tree], "--bogus"),
                 (["--report", "--reprot", self.tree], "--reprot"))
        with Display() as display:
            displays = (("no display", without_display()),
                        ("offscreen", without_display(QT_QPA_PLATFORM="offscreen")),
                        ("X", display.env))
            for where, env in displays:
                for args, option in cases:
                    with self.subTest(args=args, display=where):
                        result = subprocess.run(
                            [BRASK, *args], env=dict(env, XDG_CONFIG_HOME=self.config),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=BOUND)
                        self.assertEqual(
                            (result.returncode, result.stdout, result.stderr.decode()),
                            (2, b"", "brask: unknown option '%s'\n"
                                     "Try 'brask --help' for more information.\n" % option))

    def test_a_name_that_begins_with_a_dash_after_double_dash_and_unregister_still_work(self):
        dashed = os.path.join(self.tmp.name, "-dashed")
        os.makedirs(os.path.join(dashed, "in"))
        with open(os.path.join(dashed, "in", "f"), "wb") as f:
            f.truncate(4321)
        with Display() as display:
            brask = subprocess.Popen([BRASK, "--", "-dashed"], cwd=self.tmp.name,
                                     env=dict(display.env, XDG_CONFIG_HOME=self.config),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(self.stop, brask)
            window = display.wait_for_window(" - BRASK$", timeout=BOUND)
            display.wait_for_name(window, "%s - 4,321 Bytes - BRASK" % dashed, timeout=BOUND)
            self.stop(brask)

            brask = self.start(display, ["-UnRegServer"])
            display.press(display.wait_for_window("^Brask$", timeout=BOUND), "Return")
            self.assertEqual(brask.wait(timeout=BOUND), 0, self.said())


if __name__ == "__main__":
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("Xvfb or xdotool missing: install xvfb and xdotool")
        sys.exit(1)
    unittest.main(verbosity=2)
