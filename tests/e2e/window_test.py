#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Brask in a real window under Xvfb, driven with xdotool: title, keys and the folder picker."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from display import Display

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")


def grouped(number):
    return format(number, ",")


def find_bytes(path):
    out = subprocess.run(["find", path, "!", "-type", "d", "-printf", "%s\\n"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return sum(int(line) for line in out.split())


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.config = os.path.join(cls.tmp.name, "config")
        cls.tree = os.path.join(cls.tmp.name, "tree")
        os.makedirs(os.path.join(cls.tree, "sub", "deeper"))
        for relative, size in [("a.txt", 1000), ("sub/b", 234567), ("sub/deeper/c", 7)]:
            with open(os.path.join(cls.tree, relative), "wb") as f:
                f.truncate(size)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def start(self, display, *args, config=None, **env):
        env = dict(display.env, XDG_CONFIG_HOME=config or self.config, **env)
        # What the program says on standard error (a sanitizer's report, say) is shown after
        # the test, so that a window that never came says why.
        self.stderr = tempfile.TemporaryFile()
        return subprocess.Popen([BRASK, *args], env=env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def tearDown(self):
        stderr = getattr(self, "stderr", None)
        if stderr is not None:
            stderr.seek(0)
            said = stderr.read().decode(errors="replace").strip()
            stderr.close()
            self.stderr = None
            if said:
                print("\n[brask's standard error]\n" + said[-4000:], file=sys.stderr)

    def test_the_keyboard_alone_walks_the_tree(self):
        # One folder, so that its row is the one the keys reach.
        keys = os.path.join(self.tmp.name, "keys")
        os.makedirs(os.path.join(keys, "only", "inner"))
        with open(os.path.join(keys, "only", "inner", "f"), "wb") as f:
            f.truncate(12)
        top = "%s - 12 Bytes - BRASK" % keys
        inside = "%s - 12 Bytes - BRASK" % os.path.join(keys, "only")
        with Display() as display:
            brask = self.start(display, keys)
            try:
                window = display.wait_for_window("BRASK$")
                display.wait_for_name(window, top)
                display.press(window, "Tab Tab Down Return")  # Tab goes by the overview, back to the list
                display.wait_for_name(window, inside)
                display.press(window, "BackSpace")
                display.wait_for_name(window, top)
                display.press(window, "Return")  # the folder left is the focused row
                display.wait_for_name(window, inside)
                display.press(window, "alt+Up")
                display.wait_for_name(window, top)
                known = display.visible_windows()
                display.press(window, "Menu")  # the item menu of the focused row: Open
                display.press(display.wait_for_new_window(known), "o")
                display.wait_for_name(window, inside)
                display.press(window, "BackSpace")
                display.wait_for_name(window, top)
                known = display.visible_windows()
                display.press(window, "shift+F10")
                display.press(display.wait_for_new_window(known), "o")
                display.wait_for_name(window, inside)
            finally:
                brask.terminate()
                brask.wait()

    def test_a_change_below_the_folder_shown_shows_without_a_key(self):
        live = os.path.join(self.tmp.name, "live")
        grown = os.path.join(live, "sub", "deeper", "more", "file")
        os.makedirs(os.path.dirname(grown))
        with open(grown, "wb") as f:
            f.truncate(1000)
        with Display() as display:
            brask = self.start(display, live)
            try:
                window = display.wait_for_window("BRASK$")
                display.wait_for_name(window, "%s - 1,000 Bytes - BRASK" % live)
                display.press(window, "Down Return")  # the list has the keys from the start
                display.wait_for_name(window, "%s - 1,000 Bytes - BRASK" % os.path.join(live, "sub"))
                with open(grown, "ab") as f:
                    f.write(b"x" * (1 << 20))
                changed = time.time()
                display.wait_for_name(window, "%s - 1,049,576 Bytes - BRASK" % os.path.join(live, "sub"),
                                      timeout=30)
                print("the title followed in %.2f s" % (time.time() - changed), file=sys.stderr)
                display.press(window, "BackSpace")
                display.wait_for_name(window, "%s - 1,049,576 Bytes - BRASK" % live)
            finally:
                brask.terminate()
                brask.wait()

    def test_delete_moves_the_focused_file_to_the_trash(self):
        folder = os.path.join(self.tmp.name, "to-trash")
        home = os.path.join(self.tmp.name, "trash-home")
        os.makedirs(folder)
        sizes = {"big": 5000, "small": 300}
        for name, size in sizes.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"t" * size)
        files = os.path.join(home, "data", "Trash", "files")
        with Display() as display:
            brask = self.start(display, folder, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
            try:
                window = display.wait_for_window("BRASK$")
                display.wait_for_name(window, "%s - 5,300 Bytes - BRASK" % folder)
                display.press(window, "Down Delete")
                question = display.wait_for_window("^Brask$")
                display.press(question, "Return")  # はい is the default button
                end = time.time() + 60
                while time.time() < end and not (os.path.isdir(files) and os.listdir(files)):
                    time.sleep(0.1)
                trashed = os.listdir(files)
                self.assertEqual(len(trashed), 1)
                name = trashed[0]
                # Moved, not copied and deleted: the bytes are in the trash, the item is not here.
                self.assertEqual(os.path.getsize(os.path.join(files, name)), sizes[name])
                self.assertFalse(os.path.exists(os.path.join(folder, name)))
                left = 5300 - sizes[name]
                display.wait_for_name(window, "%s - %s Bytes - BRASK" % (folder, grouped(left)))
            finally:
                brask.terminate()
                brask.wait()

    def test_a_result_file_that_cannot_be_opened_ends_with_status_1(self):
        with Display() as display:
            brask = self.start(display, os.path.join(self.tmp.name, "no-such-result.bsk"))
            try:
                message = display.wait_for_window("^Brask$")
                display.press(message, "Return")
                self.assertEqual(brask.wait(timeout=30), 1)
            finally:
                if brask.poll() is None:
                    brask.terminate()
                    brask.wait()

    def make_fifo(self, name):
        fifo = os.path.join(self.tmp.name, name)
        os.mkfifo(fifo)
        self.addCleanup(os.remove, fifo)
        return fifo

    def test_esc_while_a_fifo_on_the_command_line_is_awaited_ends_with_status_0(self):
        fifo = self.make_fifo("never.json")
        with Display() as display:
            brask = self.start(display, fifo)
            try:
                # The window is up while nothing has been written; Esc ends brask as a
                # cancelled first folder picker does.
                window = display.wait_for_window("BRASK$")
                display.press(window, "Escape")
                self.assertEqual(brask.wait(timeout=30), 0)
            finally:
                if brask.poll() is None:
                    brask.terminate()
                    brask.wait()

    def test_a_fifo_on_the_command_line_shows_the_window_before_it_is_read(self):
        fifo = self.make_fifo("later.json")
        export = ('[1,2,{"progname":"e2e","timestamp":1},\n'
                  '[{"name":"/srv/elsewhere"},{"name":"f","asize":5000,"dsize":8192}]]')
        with Display() as display:
            brask = self.start(display, fifo)
            try:
                window = display.wait_for_window("BRASK$")
                with open(fifo, "w") as writer:  # the window is up before a byte is written
                    writer.write(export)
                display.wait_for_name(window, "/srv/elsewhere - 5,000 Bytes - BRASK")
            finally:
                brask.terminate()
                brask.wait()

    def test_the_first_window_fits_the_screen_at_twice_the_scale(self):
        with Display() as display:
            brask = self.start(display, self.tree, config=os.path.join(self.tmp.name, "fresh"),
                               QT_SCALE_FACTOR="2")
            try:
                window = display.wait_for_window("BRASK$")
                display.wait_for_name(window, "%s - 235,574 Bytes - BRASK" % self.tree)
                geometry = dict(line.split("=") for line in display.xdotool(
                    "getwindowgeometry", "--shell", window).split())
                x, y = int(geometry["X"]), int(geometry["Y"])
                width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
                self.assertGreaterEqual(min(x, y), 0, geometry)
                self.assertLessEqual(x + width, 1280, geometry)
                self.assertLessEqual(y + height, 800, geometry)
            finally:
                brask.terminate()
                brask.wait()

    def test_title_follows_the_folder_and_ctrl_u(self):
        with Display() as display:
            brask = self.start(display, os.path.join(self.tree, "sub", "deeper"))
            try:
                window = display.wait_for_window("BRASK$")
                deeper = os.path.join(self.tree, "sub", "deeper")
                display.wait_for_name(window, "%s - 7 Bytes - BRASK" % deeper)
                display.press(window, "ctrl+u")
                sub = os.path.join(self.tree, "sub")
                display.wait_for_name(window, "%s - %s Bytes - BRASK" % (sub, grouped(find_bytes(sub))))
                display.press(window, "ctrl+u")
                display.wait_for_name(window, "%s - 235,574 Bytes - BRASK" % self.tree)
            finally:
                brask.terminate()
                brask.wait()

    def test_back_and_forward_by_keys_and_by_the_mouses_buttons(self):
        deeper = os.path.join(self.tree, "sub", "deeper")
        sub = os.path.join(self.tree, "sub")
        titles = {
            "deeper": "%s - 7 Bytes - BRASK" % deeper,
            "sub": "%s - %s Bytes - BRASK" % (sub, grouped(find_bytes(sub))),
            "tree": "%s - 235,574 Bytes - BRASK" % self.tree,
        }
        with Display() as display:
            brask = self.start(display, deeper)
            try:
                window = display.wait_for_window("BRASK$")
                display.wait_for_name(window, titles["deeper"])
                display.press(window, "ctrl+u")
                display.wait_for_name(window, titles["sub"])
                display.press(window, "ctrl+u")
                display.wait_for_name(window, titles["tree"])
                display.press(window, "alt+Left")
                display.wait_for_name(window, titles["sub"])
                geometry = dict(line.split("=") for line in display.xdotool(
                    "getwindowgeometry", "--shell", window).split())
                x, y = int(geometry["WIDTH"]) // 2, int(geometry["HEIGHT"]) // 4
                # Buttons 8 and 9 are the mouse's back and forward buttons.
                display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "8")
                display.wait_for_name(window, titles["deeper"])
                display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "9")
                display.wait_for_name(window, titles["sub"])
                display.press(window, "alt+Right")
                display.wait_for_name(window, titles["tree"])
            finally:
                brask.terminate()
                brask.wait()

    def test_a_double_click_on_the_largest_tile_goes_into_its_folder(self):
        # "big" holds nearly everything: its tile fills the treemap's left part, below the list.
        tree = os.path.join(self.tmp.name, "tiles")
        os.makedirs(os.path.join(tree, "big", "in"))
        for relative, size in [("big/in/f", 900000), ("small", 1000)]:
            with open(os.path.join(tree, relative), "wb") as f:
                f.truncate(size)
        big = os.path.join(tree, "big")
        with Display() as display:
            brask = self.start(display, tree)
            try:
                window = display.wait_for_window("BRASK$")
                display.wait_for_name(window, "%s - 901,000 Bytes - BRASK" % tree)
                geometry = dict(line.split("=") for line in display.xdotool(
                    "getwindowgeometry", "--shell", window).split())
                x, y = int(geometry["WIDTH"]) // 10, int(geometry["HEIGHT"]) * 85 // 100
                # The overview is made on a thread of its own: the tile may be a moment late.
                end = time.time() + 60
                while display.window_name(window) != "%s - 900,000 Bytes - BRASK" % big and \
                        time.time() < end:
                    display.xdotool("mousemove", "--window", window, str(x), str(y), "click",
                                    "--repeat", "2", "--delay", "80", "1")
                    time.sleep(0.5)
                display.assert_equal(display.window_name(window),
                                     "%s - 900,000 Bytes - BRASK" % big)
            finally:
                brask.terminate()
                brask.wait()

    def test_a_huge_folder_in_a_result_file_keeps_the_window(self):
        # The folder is the tree's "sub" behind 17 MB of slashes: whole in the title, it
        # would break the connection to the X server.
        folder = (self.tree + "/" * 17000000 + "/sub").encode()
        result = os.path.join(self.tmp.name, "huge.bsk")
        with open(result, "wb") as f:
            f.write(struct.pack("<iBHI", 0, 0xFF, 0xFFFF, len(folder)) + folder + struct.pack("<Q", 0))
        with Display() as display:
            brask = self.start(display, result)
            try:
                window = display.wait_for_window(" - 234,574 Bytes - BRASK$")
                title = display.window_name(window)
                self.assertTrue(title.startswith(self.tree + "/"), title[:100])
                self.assertTrue(title.endswith("/sub - 234,574 Bytes - BRASK"), title[-100:])
                self.assertLess(len(title.encode()), 2048)
                time.sleep(1)
                self.assertIsNone(brask.poll())
            finally:
                brask.terminate()
                brask.wait()

    def test_up_does_nothing_at_the_root(self):
        with Display() as display:
            brask = self.start(display, "/")
            try:
                window = display.wait_for_window(r"^/ - [0-9,]+ Bytes - BRASK$", timeout=300)
                display.press(window, "ctrl+u")
                time.sleep(1)
                # Still the root. Other programs change the disk meanwhile, so the window may
                # be reading what changed below it: it still names the root alone.
                self.assertRegex(display.window_name(window),
                                 r"^/( - [0-9,]+ Bytes| を走査中) - BRASK$")
                display.wait_for_window(r"^/ - [0-9,]+ Bytes - BRASK$", timeout=300)
                self.assertIsNone(brask.poll())
            finally:
                brask.terminate()
                brask.wait()

    def test_cancelling_the_first_picker_ends_the_program(self):
        with Display() as display:
            brask = self.start(display)
            picker = display.wait_for_window("フォルダを選んでください")
            display.press(picker, "Escape")
            self.assertEqual(brask.wait(timeout=30), 0)
            self.assertEqual(display.xdotool("search", "--name", "BRASK", check=False), "")


if __name__ == "__main__":
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("Xvfb or xdotool missing: install xvfb and xdotool")
        sys.exit(1)
    unittest.main(verbosity=2)
