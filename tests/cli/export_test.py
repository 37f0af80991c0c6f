#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`brask --export` read back by the terminal viewers from Debian (ncdu -f, gdu -f), against
Brask's own figures for the same tree."""
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")


def sparse_file(path, size):
    with open(path, "wb") as f:
        f.truncate(size)


def written_file(path, size):
    with open(path, "wb") as f:
        f.write(b"x" * size)


def build_tree(root):
    os.makedirs(os.path.join(root, "docs/deeper/deepest"))
    written_file(os.path.join(root, "docs/report.pdf"), 70000)
    written_file(os.path.join(root, "docs/deeper/deepest/notes.txt"), 1234)
    os.makedirs(os.path.join(root, "media"))
    sparse_file(os.path.join(root, "media/hole.iso"), 5_000_000_000)
    written_file(os.path.join(root, "media/clip.mkv"), 300000)
    # Two names of one file inside one child: both tools count its space once there.
    os.makedirs(os.path.join(root, "links"))
    written_file(os.path.join(root, "links/original"), 50000)
    os.link(os.path.join(root, "links/original"), os.path.join(root, "links/second"))
    os.symlink("docs", os.path.join(root, "link-to-docs"))
    os.mkfifo(os.path.join(root, "fifo"))
    os.mkdir(os.path.join(root, "empty"))
    odd = os.path.join(root.encode(), b"odd names")
    os.mkdir(odd)
    for name in [b'quote"back\\slash', b"new\nline", b"bad\xff\xfe", "日本語".encode()]:
        written_file(os.path.join(odd, name), 10)
    written_file(os.path.join(root, "top.txt"), 999)


def load(path):
    """An export, its names as the bytes they stand for."""
    with open(path, "rb") as f:
        return json.loads(f.read().decode("utf-8", "surrogateescape"))


def totals(node, seen=None):
    """Apparent bytes of the files (every name) and space on disk (each inode once) below an
    export's folder."""
    seen = set() if seen is None else seen
    info, apparent, disk = node[0], 0, node[0].get("dsize", 0)
    for item in node[1:]:
        if isinstance(item, list):
            a, d = totals(item, seen)
            apparent, disk = apparent + a, disk + d
            continue
        apparent += item.get("asize", 0)
        if item.get("hlnkc"):
            if item["ino"] in seen:
                continue
            seen.add(item["ino"])
        disk += item.get("dsize", 0)
    return apparent, disk


def report(root, *options):
    result = subprocess.run([BRASK, "--report", "--json", *options, root], stdout=subprocess.PIPE)
    return json.loads(result.stdout)


class ExportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "tree")
        build_tree(cls.root)
        cls.export = os.path.join(cls.tmp.name, "tree.json")
        result = subprocess.run([BRASK, "--export", cls.export, cls.root], stderr=subprocess.PIPE)
        assert result.returncode == 0, result.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_export_holds_brasks_totals(self):
        exported = load(self.export)
        self.assertEqual(exported[:2], [1, 2])
        self.assertEqual(exported[3][0]["name"], self.root)
        apparent, disk = totals(exported[3])
        self.assertEqual(apparent, report(self.root)["total"])
        # Brask's total is its children's; the export also holds the folder's own block.
        self.assertEqual(disk - exported[3][0]["dsize"], report(self.root, "--disk-usage")["total"])

    def test_standard_output_gets_the_same_export(self):
        result = subprocess.run([BRASK, "--export", "-", self.root], stdout=subprocess.PIPE)
        self.assertEqual(result.returncode, 0)
        written = json.loads(result.stdout.decode("utf-8", "surrogateescape"))
        self.assertEqual(written[3], load(self.export)[3])

    @unittest.skipUnless(shutil.which("ncdu"), "ncdu missing: install ncdu")
    def test_ncdu_reads_it_and_writes_the_same_tree_back(self):
        again = os.path.join(self.tmp.name, "again.json")
        result = subprocess.run(["ncdu", "-f", self.export, "-o", again], stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(totals(load(again)[3]), totals(load(self.export)[3]))
        names = lambda node: sorted(
            (i[0] if isinstance(i, list) else i)["name"] for i in node[1:])
        self.assertEqual(names(load(again)[3]), names(load(self.export)[3]))

    @unittest.skipUnless(shutil.which("gdu"), "gdu missing: install gdu")
    def test_gdu_reads_it_with_brasks_disk_usage_for_each_child(self):
        result = subprocess.run(["gdu", "-n", "--no-prefix", "-f", self.export],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stderr)
        shown = {}
        for line in result.stdout.decode("utf-8", "surrogateescape").splitlines():
            # A flag column, the size, then the name ("/" before a folder's).
            size, name = line[1:].split(None, 1)
            shown[name.lstrip("/")] = int(size)
        rows = {os.path.basename(e["path"]): e["bytes"]
                for e in report(self.root, "--disk-usage")["entries"]}
        self.assertEqual(shown, rows)

    def rows(self, path, *options):
        """The report's children of path (a folder or an export): name, bytes, folder."""
        return {os.path.basename(e["path"].encode("utf-8", "surrogateescape")):
                (e["bytes"], e["folder"]) for e in report(path, *options)["entries"]}

    def test_the_report_reads_exports_as_the_scan_counts(self):
        exports = {"brask": self.export, "brask, gzip": self.export + ".gz"}
        with open(self.export, "rb") as plain, gzip.open(exports["brask, gzip"], "wb") as packed:
            packed.write(plain.read())
        for tool in ("ncdu", "gdu"):
            if shutil.which(tool):
                exports[tool] = os.path.join(self.tmp.name, tool + ".json")
                subprocess.run([tool, "-o", exports[tool], self.root], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL)
        scanned, scanned_disk = self.rows(self.root), self.rows(self.root, "--disk-usage")
        for tool, path in exports.items():
            with self.subTest(tool=tool):
                self.assertEqual(report(path)["folder"], self.root)
                self.assertEqual(self.rows(path), scanned)
                # gdu writes no space of its own for a folder: there it lacks the folders'
                # blocks.
                if not tool.startswith("gdu"):
                    self.assertEqual(self.rows(path, "--disk-usage"), scanned_disk)

    def test_a_malformed_export_is_refused_with_status_2(self):
        with open(self.export, "rb") as f:
            packed = gzip.compress(f.read())
        cases = [(b'[1,2,{},[{"name":"/a"},{"name":"f","asize":18446744073709551616}]]',
                  rb"'asize' is not a whole number"),
                 (packed[:len(packed) // 2], rb"the compressed file is cut short"),
                 (packed + b"garbage", rb"the compressed file is corrupt")]
        broken = os.path.join(self.tmp.name, "broken.json")
        for content, message in cases:
            with self.subTest(message=message):
                with open(broken, "wb") as f:
                    f.write(content)
                result = subprocess.run([BRASK, "--report", broken], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertRegex(result.stderr,
                                 rb"^brask: cannot read the export '.*broken.json': " + message)
        os.remove(broken)

    def test_a_failed_export_leaves_the_old_file_alone(self):
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        target = os.path.join(folder, "kept.json")
        with open(target, "w") as f:
            f.write("old")
        result = subprocess.run([BRASK, "--export", target, os.path.join(self.root, "nowhere")],
                                stderr=subprocess.PIPE)
        self.assertEqual(result.returncode, 2)
        with open(target) as f:
            self.assertEqual(f.read(), "old")
        self.assertEqual(os.listdir(folder), ["kept.json"])

    def test_bad_arguments_exit_with_status_2(self):
        for args in (["--export"], ["--export", "", self.root], ["--export", "x.json"]):
            with self.subTest(args=args):
                result = subprocess.run([BRASK, *args], stderr=subprocess.PIPE)
                self.assertEqual(result.returncode, 2)
                self.assertRegex(result.stderr, rb"^brask: ")


if __name__ == "__main__":
    unittest.main(verbosity=2)
