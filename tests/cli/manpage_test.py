#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the manual page and `brask --help` list the same options, in the same order."""
import re
import subprocess
import sys
import unittest

BRASK, MANPAGE = (sys.argv.pop(1), sys.argv.pop(1)) if len(sys.argv) > 2 else (None, None)


def help_options(text):
    """The options that --help describes: "  --sort=ORDER  ..." gives "--sort"."""
    return re.findall(r"^ {2}(-{1,2}[A-Za-z][A-Za-z-]*)", text, re.MULTILINE)


def manpage_options(roff):
    """The options of the OPTIONS section: the first word of each .TP paragraph's tag line,
    without roff's escapes, "\\-\\-sort= order" giving "--sort"."""
    section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", roff, re.MULTILINE | re.DOTALL)
    if section is None:
        return []
    tags = re.findall(r"^\.TP\n\.[A-Z]* *(\S+)", section.group(1), re.MULTILINE)
    return [re.sub(r"=$", "", tag.replace("\\-", "-")) for tag in tags]


class ManPageTest(unittest.TestCase):
    def test_the_page_and_help_list_the_same_options(self):
        self.assertIsNotNone(BRASK, "usage: manpage_test.py BRASK MANPAGE")
        result = subprocess.run([BRASK, "--help"], capture_output=True, check=True)
        from_help = help_options(result.stdout.decode())
        with open(MANPAGE, encoding="utf-8") as page:
            from_page = manpage_options(page.read())
        self.assertGreaterEqual(len(from_help), 5, result.stdout.decode())
        self.assertEqual(from_page, from_help)

    def test_the_extraction_sees_every_form_of_option(self):
        self.assertEqual(help_options("Usage: brask --x\n  --report  a\n  --sort=ORDER  b\n"
                                      "  -Unregister  c\n   --indented-more  d\n"),
                         ["--report", "--sort", "-Unregister"])
        roff = (".SH SYNOPSIS\n.TP\n.B \\-\\-not\\-an\\-option\n.SH OPTIONS\nText.\n"
                ".TP\n.B \\-\\-report\nPrint.\n.TP\n.BI \\-\\-sort= order\nOrder.\n"
                ".TP\n.B \\-Unregister\nForget.\n.SH EXIT STATUS\n.TP\n.B 0\n")
        self.assertEqual(manpage_options(roff), ["--report", "--sort", "-Unregister"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
