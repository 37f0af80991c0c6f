#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What assistive technologies see of Brask's window, through AT-SPI as a screen reader reads it:
the list, the bars and each button by name, and every row saying folder or file, bytes and share."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")


def reexec_where_atspi_is():
    """pyatspi comes with the system's Python, and AT-SPI needs a session bus of its own."""
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3", __file__, BRASK] + sys.argv[1:])
        print("pyatspi missing: install python3-pyatspi and at-spi2-core")
        sys.exit(1)
    if not os.environ.get("BRASK_TEST_OWN_BUS"):
        if not shutil.which("dbus-run-session"):
            print("dbus-run-session missing: install dbus")
            sys.exit(1)
        env = dict(os.environ, BRASK_TEST_OWN_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, __file__, BRASK]
                   + sys.argv[1:], env)


def walk(accessible):
    """Every object below accessible, depth first, as (object, role, name) read at once. Rows
    of the views that are filled again while the walk goes on (the overview's, once it is
    made, and the list's on its first update) may be gone by the time they are asked about:
    they are passed over."""
    from gi.repository import GLib
    try:
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except GLib.GError:
        return
    for child in children:
        try:
            described = (child, child.getRoleName(), child.name) if child is not None else None
        except GLib.GError:
            described = None
        if described is not None and described[1] is not None:
            yield described
            yield from walk(child)


class AccessibilityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import pyatspi
        from display import Display
        cls.tmp = tempfile.TemporaryDirectory()
        cls.tree = os.path.join(cls.tmp.name, "tree")
        os.makedirs(os.path.join(cls.tree, "sub"))
        for relative, size in [("sub/x", 1234), ("file.txt", 10)]:
            with open(os.path.join(cls.tree, relative), "wb") as f:
                f.truncate(size)
        cls.display = Display().__enter__()
        # Qt joins the accessibility bus once it is there: start it first.
        desktop = pyatspi.Registry.getDesktop(0)
        env = dict(cls.display.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   XDG_CONFIG_HOME=os.path.join(cls.tmp.name, "config"))
        cls.brask = subprocess.Popen([BRASK, cls.tree], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        cls.frame = cls.wait_for_frame(desktop)

    @classmethod
    def wait_for_frame(cls, desktop, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is None or app.name != "brask":
                    continue
                for frame, role, name in walk(app):
                    if role == "frame" and name.endswith(" Bytes - BRASK"):
                        return frame
            time.sleep(0.2)
        raise AssertionError("no Brask window on the accessibility bus")

    @classmethod
    def tearDownClass(cls):
        cls.brask.terminate()
        cls.brask.wait()
        cls.display.__exit__(None, None, None)
        cls.tmp.cleanup()

    def find(self, role, name=None):
        found = [accessible for accessible, its_role, its_name in walk(self.frame)
                 if its_role == role and (name is None or its_name == name)]
        self.assertTrue(found, "no %s named %r" % (role, name))
        return found[0]

    def test_the_list_is_named_and_its_rows_say_what_they_are(self):
        listing = self.find("tree", "フォルダの中身の一覧")
        # The rows are made again when the first update after the scan arrives; a walk that
        # meets them half made misses cells, so read until they settle.
        expected = {"フォルダ sub、1,234 バイト、99.2 %", "ファイル file.txt、10 バイト、0.8 %"}
        end = time.time() + 10
        while True:
            cells = [name for _, role, name in walk(listing) if role == "table cell"]
            if expected <= set(cells) or time.time() > end:
                break
            time.sleep(0.2)
        # Folder and file are told apart in words, not by colour alone.
        self.assertIn("フォルダ sub、1,234 バイト、99.2 %", cells)
        self.assertIn("ファイル file.txt、10 バイト、0.8 %", cells)
        headers = [name for _, role, name in walk(listing) if role == "table column header"]
        self.assertEqual(headers, ["Name", "Bytes", "ﾊﾟｰｾﾝﾄ", "ｸﾞﾗﾌ"])

    def test_the_tool_bar_and_each_button_are_named_without_their_keys(self):
        toolbar = self.find("tool bar", "ツール バー")
        buttons = [name for _, role, name in walk(toolbar) if role == "push button"]
        self.assertEqual(buttons, ["新規作成", "開く", "上書き保存", "戻る", "進む",
                                   "1つ上のディレクトリへ", "バージョン情報", "ヘルプ"])
        for _, role, name in walk(toolbar):
            if role != "filler":
                self.assertTrue(name, role)

    def test_the_overview_and_its_views_are_named(self):
        names = {name for _, _, name in walk(self.frame)}
        for name in ["ツリーマップ", "大きいファイル", "ファイルの種類", "フォルダの中身のツリーマップ"]:
            self.assertIn(name, names)

    def test_the_status_bar_and_its_panes_are_named(self):
        status = self.find("status bar", "ステータス バー")
        names = [name for _, _, name in walk(status)]
        self.assertEqual(names[-3:], ["Caps Lock", "Num Lock", "Scroll Lock"])
        self.assertIn("ヘルプを表示するには F1 キーを押してください。", names)
        self.assertTrue(all(names), names)


if __name__ == "__main__":
    reexec_where_atspi_is()
    if not shutil.which("Xvfb"):
        print("Xvfb missing: install xvfb")
        sys.exit(1)
    unittest.main(verbosity=2)
