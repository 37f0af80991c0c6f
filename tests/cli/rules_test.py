#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`brask --report` and `brask --export` under scan rules (--exclude, --exclude-from,
--exclude-caches, -x), against a walk of the same tree written here with os.walk and fnmatch,
and the export read back by the terminal viewers."""
import fnmatch
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")
SIGNATURE = b"Signature: 8a477f597d28d172789f06886806bc55"
TAG = "CACHEDIR.TAG"


def written_file(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"x" * size)


def build_tree(root):
    for path, size in [("keep.txt", 1000), ("drop.o", 500), ("src/a.o", 300), ("src/a.c", 200),
                       ("src/build/cache/x", 5000), ("src/build/out", 60),
                       ("mybuild/cache/y", 70), ("logs/2024.log", 100), ("logs/a.log", 110),
                       ("logs/old/z.log", 5), ("cache/big", 7000), ("cache/sub/z", 7),
                       ("notcache/f", 80), ("linkcache/g", 9)]:
        written_file(os.path.join(root, path), size)
    with open(os.path.join(root, "cache", TAG), "wb") as f:
        f.write(SIGNATURE + b"\n# a cache\n")
    with open(os.path.join(root, "notcache", TAG), "wb") as f:
        f.write(SIGNATURE[:-1] + b"X\n")
    # A link to a good tag is no tag: it must be a regular file.
    os.symlink(os.path.join("..", "cache", TAG), os.path.join(root, "linkcache", TAG))
    os.mkdir(os.path.join(root, "mnt"))


def matches(pattern, path, name, is_folder):
    """A shell pattern as the manual page describes it, component by component."""
    if pattern.endswith("/") and len(pattern) > 1:
        if not is_folder:
            return False
        pattern = pattern.rstrip("/") or "/"
    if "/" not in pattern:
        return fnmatch.fnmatchcase(name, pattern)
    wanted = pattern.strip("/").split("/")
    components = path.strip("/").split("/")
    if not pattern.startswith("/"):
        components = components[-len(wanted):]
    return len(components) == len(wanted) and all(
        fnmatch.fnmatchcase(c, p) for c, p in zip(components, wanted))


def is_cache(path):
    tag = os.path.join(path, TAG)
    if os.path.islink(tag) or not os.path.isfile(tag):
        return False
    with open(tag, "rb") as f:
        return f.read(len(SIGNATURE)) == SIGNATURE


def left_out(path, rules):
    name, is_folder = os.path.basename(path), os.path.isdir(path) and not os.path.islink(path)
    if any(matches(p, path, name, is_folder) for p in rules["patterns"]):
        return True
    if is_folder and rules["caches"] and is_cache(path):
        return True
    return (is_folder and rules["one_file_system"]
            and os.lstat(path).st_dev != os.lstat(os.path.dirname(path)).st_dev)


def walk(folder, rules):
    """The apparent bytes and the disk bytes (the folders' own blocks too) below folder, with
    what the rules leave out pruned as os.walk goes."""
    apparent = disk = 0
    for parent, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if not left_out(os.path.join(parent, f), rules)]
        for name in folders + [f for f in files if not left_out(os.path.join(parent, f), rules)]:
            st = os.lstat(os.path.join(parent, name))
            apparent += 0 if name in folders else st.st_size
            disk += st.st_blocks * 512
    return apparent, disk


def walked_rows(root, rules):
    """What the report must say of each child of root: bytes by both measures, folder, excluded."""
    rows = {}
    for name in os.listdir(root):
        path = os.path.join(root, name)
        is_folder = os.path.isdir(path) and not os.path.islink(path)
        if left_out(path, rules):
            rows[path] = (0, 0, is_folder, True)
        elif is_folder:
            apparent, disk = walk(path, rules)
            rows[path] = (apparent, disk + os.lstat(path).st_blocks * 512, True, False)
        else:
            st = os.lstat(path)
            rows[path] = (st.st_size, st.st_blocks * 512, False, False)
    return rows


def rules_of(args):
    """The rules that the arguments give, for the walk."""
    rules = {"patterns": [], "caches": False, "one_file_system": False}
    for arg in args:
        if arg.startswith("--exclude="):
            rules["patterns"].append(arg[len("--exclude="):])
        elif arg.startswith("--exclude-from="):
            with open(arg[len("--exclude-from="):]) as f:
                rules["patterns"] += [line for line in f.read().split("\n")
                                      if line and not line.startswith("#")]
        elif arg == "--exclude-caches":
            rules["caches"] = True
        elif arg in ("-x", "--one-file-system"):
            rules["one_file_system"] = True
    return rules


def report(root, args, *options):
    result = subprocess.run([BRASK, "--report", "--json", *options, *args, root],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def reported_rows(root, args):
    apparent, disk = report(root, args), report(root, args, "--disk-usage")
    rows = {}
    for a, d in zip(apparent["entries"], disk["entries"]):
        rows[a["path"]] = (a["bytes"], d["bytes"], a["folder"], a.get("excluded", False))
    return rows, apparent["total"], disk["total"]


def exported_totals(node):
    """Apparent bytes of the files and space on disk of everything in an export's folder."""
    apparent, disk = 0, node[0].get("dsize", 0)
    for item in node[1:]:
        if isinstance(item, list):
            a, d = exported_totals(item)
            apparent, disk = apparent + a, disk + d
        else:
            apparent, disk = apparent + item.get("asize", 0), disk + item.get("dsize", 0)
    return apparent, disk


def exported_exclusions(node, path=""):
    """Every item marked excluded in an export, by path, with why."""
    found = {}
    for item in node[1:]:
        info = item[0] if isinstance(item, list) else item
        if "excluded" in info:
            found[path + "/" + info["name"]] = info["excluded"]
        elif isinstance(item, list):
            found.update(exported_exclusions(item, path + "/" + info["name"]))
    return found


class RulesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "tree")
        build_tree(cls.root)
        cls.patterns = os.path.join(cls.tmp.name, "patterns")
        with open(cls.patterns, "w") as f:
            f.write("# what the logs and the build leave\n\n*.log\n#*.c\nsrc/a.?\n\nold/\n")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def assert_report_is_the_walk(self, args):
        rows, apparent, disk = reported_rows(self.root, args)
        walked = walked_rows(self.root, rules_of(args))
        self.assertEqual(rows, walked)
        self.assertEqual(apparent, sum(row[0] for row in walked.values()))
        self.assertEqual(disk, sum(row[1] for row in walked.values()))

    def test_the_report_leaves_out_what_the_walk_leaves_out(self):
        cases = [
            ("no rule", []),
            ("names", ["--exclude=*.o"]),
            ("the end of a path", ["--exclude=build/cache"]),
            ("a whole path", ["--exclude=" + self.root + "/src/build/"]),
            ("folders only", ["--exclude=keep.txt/", "--exclude=old/"]),
            ("a class and a range", ["--exclude=[0-9]*.log", "--exclude=[!k]*.txt"]),
            ("a pattern file", ["--exclude-from=" + self.patterns]),
            ("caches, not by a wrong signature or through a link", ["--exclude-caches"]),
            ("all at once", ["--exclude=*.o", "--exclude-from=" + self.patterns,
                             "--exclude-caches"]),
        ]
        for case, args in cases:
            with self.subTest(case=case):
                self.assert_report_is_the_walk(args)

    def test_a_mount_inside_is_left_out_on_one_file_system(self):
        mount_point = os.path.join(self.root, "mnt")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "brask-test",
                                 mount_point], stderr=subprocess.PIPE)
        if result.returncode != 0:
            self.skipTest("cannot mount a tmpfs here (needs root): " + result.stderr.decode())
        try:
            written_file(os.path.join(mount_point, "inside"), 3000)
            for args in ([], ["-x"], ["--one-file-system", "--exclude=*.o"]):
                with self.subTest(args=args):
                    self.assert_report_is_the_walk(args)
            export = subprocess.run([BRASK, "--export", "-", "-x", self.root],
                                    stdout=subprocess.PIPE, check=True)
            self.assertEqual(exported_exclusions(json.loads(export.stdout)[3]),
                             {"/mnt": "otherfs"})
        finally:
            subprocess.run(["umount", mount_point], check=True)

    def export(self, args):
        path = os.path.join(self.tmp.name, "export.json")
        subprocess.run([BRASK, "--export", path, *args, self.root], check=True)
        return path

    @unittest.skipUnless(shutil.which("ncdu"), "ncdu missing: install ncdu")
    def test_ncdu_reads_the_export_with_what_was_left_out_and_the_same_totals(self):
        args = ["--exclude=*.o", "--exclude=build/cache", "--exclude-caches"]
        path = self.export(args)
        again = subprocess.run(["ncdu", "-f", path, "-o", "-"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertEqual(again.returncode, 0, again.stderr)
        read_back = json.loads(again.stdout)[3]
        with open(path) as f:
            written = json.load(f)[3]
        rows, apparent, disk = reported_rows(self.root, args)
        self.assertEqual(exported_totals(read_back), (apparent, disk + written[0]["dsize"]))
        self.assertEqual(exported_exclusions(read_back), exported_exclusions(written))
        self.assertEqual(exported_exclusions(written),
                         {"/drop.o": "pattern", "/src/a.o": "pattern",
                          "/src/build/cache": "pattern", "/cache": "pattern"})

    @unittest.skipUnless(shutil.which("gdu"), "gdu missing: install gdu")
    def test_gdu_reads_the_export_with_brasks_disk_usage_for_each_child(self):
        args = ["--exclude=*.o", "--exclude-caches"]
        result = subprocess.run(["gdu", "-n", "--no-prefix", "-f", self.export(args)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stderr)
        shown = {}
        for line in result.stdout.decode().splitlines():
            size, name = line[1:].split(None, 1)
            shown[name.lstrip("/")] = int(size)
        rows, _, _ = reported_rows(self.root, args)
        # gdu gives every folder a block of its own, one left out too.
        expected = {os.path.basename(path): disk + (4096 if folder and excluded else 0)
                    for path, (_, disk, folder, excluded) in rows.items()}
        self.assertEqual(shown, expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
