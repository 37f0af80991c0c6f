#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README stays readable and true to the tree: short paragraphs, the two commands that CI
runs, the window's texts as the program has them, and links that lead somewhere."""
import os
import re
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(os.path.dirname(__file__), ".."))
LONGEST_PARAGRAPH = 12
# What the README promises a fresh machine, and what CI must therefore run.
RUN_COMMAND = "./run.sh [ARGUMENTS]"
TEST_COMMAND = "./test.sh"
# Japanese, as the window shows it: kana, kanji and the half-width forms of ﾊﾟｰｾﾝﾄ.
JAPANESE = re.compile(r"[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]{2,}")
# Qt's own buttons, translated by Qt rather than by the string table.
QT_TEXTS = {"はい", "いいえ"}
MENU_ITEM = re.compile(r"[^\s>`(]+\(&[A-Z0-9]\)(?:\.\.\.)?")
LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def prose_blocks(text):
    """(first line, number of lines) of each paragraph and list item, leaving out code
    blocks, tables and headings, whose length is not a reader's wall of text."""
    blocks, start, count = [], 0, 0
    for number, line in enumerate(text.split("\n") + [""], 1):
        starts_item = re.match(r"\s*(?:[-*]|\d+\.)\s", line)
        ends = (not line.strip() or line.startswith(("    ", "|", "#", "!["))
                or starts_item)
        if ends and count:
            blocks.append((start, count))
            count = 0
        if line.strip() and not line.startswith(("    ", "|", "#", "![")):
            if not count:
                start = number
            count += 1
    return blocks


def long_paragraphs(text):
    return [f"line {start}: {count} lines" for start, count in prose_blocks(text)
            if count > LONGEST_PARAGRAPH]


def unknown_texts(text, resources):
    """The Japanese runs and menu items of text that no resource file holds."""
    plain = resources.replace("&", "")
    runs = [run for run in JAPANESE.findall(text)
            if run not in QT_TEXTS and run not in resources and run not in plain]
    items = [item for item in MENU_ITEM.findall(text) if item not in resources]
    return sorted(set(runs + items))


def dead_links(text, root):
    return sorted({target for target in LINK.findall(text) if "://" not in target and
                   not os.path.exists(os.path.join(root, target))})


def resources_of(root):
    return "".join(read(os.path.join(root, "res", name))
                   for name in ("stringtable.cpp", "menus.cpp"))


class TheReadme(unittest.TestCase):
    def setUp(self):
        self.text = read(os.path.join(SOURCE, "README.md"))

    def test_no_paragraph_is_a_wall(self):
        faults = long_paragraphs(self.text)
        self.assertEqual(faults, [], "\n" + "\n".join(faults))

    def test_the_two_commands_are_the_ones_ci_runs(self):
        self.assertRegex(self.text, r"\n    " + re.escape(RUN_COMMAND) + r"\s")
        self.assertRegex(self.text, r"\n    " + re.escape(TEST_COMMAND) + r"\s")
        ci = read(os.path.join(SOURCE, ".ci", "run"))
        self.assertRegex(ci, r"(?m)^exec " + re.escape(TEST_COMMAND) + "$")

    def test_window_texts_are_the_programs(self):
        resources = resources_of(SOURCE)
        for page in ("README.md", "res/brask.1.in"):
            with self.subTest(page=page):
                self.assertEqual(unknown_texts(read(os.path.join(SOURCE, page)), resources), [])

    def test_links_lead_to_files_of_the_tree(self):
        self.assertEqual(dead_links(self.text, SOURCE), [])


class TheChecks(unittest.TestCase):
    """The checks on small texts, so that a check that finds nothing is seen to work."""

    def test_paragraphs(self):
        wall = "\n".join(["word"] * (LONGEST_PARAGRAPH + 1))
        cases = [
            # text, faults
            ("\n".join(["word"] * LONGEST_PARAGRAPH), []),
            ("intro\n\n" + wall + "\n\nafter", [f"line 3: {LONGEST_PARAGRAPH + 1} lines"]),
            ("\n".join(["| a | b |"] * 30), []),
            ("\n".join(["    code"] * 30), []),
            ("\n".join(["- item", "  more"] * 10), []),
            ("- item\n" + "\n".join(["  more"] * LONGEST_PARAGRAPH),
             [f"line 1: {LONGEST_PARAGRAPH + 1} lines"]),
            ("# Heading\n" + "\n".join(["word"] * LONGEST_PARAGRAPH), []),
        ]
        for text, faults in cases:
            with self.subTest(text=text[:20]):
                self.assertEqual(long_paragraphs(text), faults)

    def test_texts(self):
        resources = 'Item(ID_X, "並べ替えを保つ(&K)"),\n{IDS_Y, "%1 個のフォルダを読み取れませんでした。"},'
        cases = [
            ("並べ替え > 並べ替えを保つ", []),
            ("`並べ替えを保つ(&K)`", []),
            ("`4 個のフォルダを読み取れませんでした。`", []),
            ("いいえ or Esc", []),
            ("並べ替えを保持", ["並べ替えを保持"]),
            ("並べ替えを保つ(&S)", ["並べ替えを保つ(&S)"]),
            ("ﾊﾟｰｾﾝﾄ", ["ﾊﾟｰｾﾝﾄ"]),
        ]
        for text, unknown in cases:
            with self.subTest(text=text):
                self.assertEqual(unknown_texts(text, resources), unknown)

    def test_links(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            open(os.path.join(root, "docs", "a.png"), "w").close()
            text = ("![a](docs/a.png) [b](docs/b.md) [c](https://example.org/x) "
                    "[d](docs/a.png#part) [e](#for-developers)")
            self.assertEqual(dead_links(text, root), ["docs/b.md"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
