#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that `brask --report` gives the full figures under every limit on its address
space, from one that leaves room for hardly more than the program to one of 1 GiB."""
import json
import os
import resource
import subprocess
import sys
import tempfile
import unittest

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")
MIB = 1024 * 1024


def build_tree(root, folders=400, files_each=250):
    """100,000 sparse files in 400 folders below 20: the bytes each child of root holds."""
    expected = {}
    for folder in range(folders):
        child = os.path.join(root, "d%02d" % (folder % 20))
        path = os.path.join(child, "s%03d" % folder)
        os.makedirs(path)
        for number in range(files_each):
            size = (folder * files_each + number) % 997
            fd = os.open(os.path.join(path, "f%03d" % number), os.O_WRONLY | os.O_CREAT, 0o644)
            os.ftruncate(fd, size)
            os.close(fd)
            expected[child] = expected.get(child, 0) + size
    return expected


def report(root, limit=None):
    def with_limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    return subprocess.run([BRASK, "--report", "--json", root], capture_output=True,
                          preexec_fn=with_limit if limit else None, timeout=300)


@unittest.skipIf(os.environ.get("BRASK_SANITIZED"),
                 "the sanitizers reserve more address space than the limits leave")
class AddressSpaceLimitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "tree")
        cls.expected = build_tree(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def check_report(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        figures = json.loads(result.stdout)
        self.assertEqual(figures["total"], sum(self.expected.values()))
        self.assertEqual({entry["path"]: entry["bytes"] for entry in figures["entries"]},
                         self.expected)

    def test_without_a_limit(self):
        self.check_report(report(self.root))

    # The middle limits are where each worker's stack and malloc arena left the figures no
    # room; the lowest leaves none for the workers at all.
    def test_every_limit_from_20_mib_to_1_gib(self):
        for mib in list(range(20, 1024, 50)) + [1024]:
            with self.subTest(mib=mib):
                self.check_report(report(self.root, mib * MIB))


if __name__ == "__main__":
    unittest.main(verbosity=2)
