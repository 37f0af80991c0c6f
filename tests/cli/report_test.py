#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks `brask --report` against find(1) on a tree with every awkward kind of entry."""
import json
import os
import pwd
import resource
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

BRASK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/app/brask")
# The version that --version must print: the build's, as CMake passes it.
VERSION = sys.argv.pop(1) if len(sys.argv) > 1 else None
# The build's own, beside the window's module (the tests of other users run a copy).
BUILT_BRASK = BRASK


def sparse_file(path, size, dir_fd=None):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=dir_fd)
    os.ftruncate(fd, size)
    os.close(fd)


def make_deep_chain(root, min_path_bytes):
    """A chain of folders made through descriptors, past what one path call can name."""
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    length, level = len(root), 0
    while length < min_path_bytes:
        name = "level-%04d-%s" % (level, "x" * 60)
        os.mkdir(name, dir_fd=fd)
        sparse_file("f", 1000 + level, dir_fd=fd)
        child = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd, length, level = child, length + len(name) + 1, level + 1
    sparse_file("bottom", 12345, dir_fd=fd)
    os.close(fd)


def make_bushy_tree(path, depth):
    """Three sub-folders a level: more folders open at once than a small limit allows."""
    os.mkdir(path)
    sparse_file(os.path.join(path, "f"), 100 + depth)
    if depth > 0:
        for name in "abc":
            make_bushy_tree(os.path.join(path, name), depth - 1)


def build_tree(root):
    os.makedirs(os.path.join(root, "nested/a/b/c"))
    sparse_file(os.path.join(root, "nested/a/b/c/file"), 5_000_000)
    sparse_file(os.path.join(root, "nested/a/top"), 17)
    sparse_file(os.path.join(root, "empty-file"), 0)
    os.mkdir(os.path.join(root, "empty-folder"))
    sparse_file(os.path.join(root, ".hidden"), 300)
    os.makedirs(os.path.join(root, ".hidden-folder/inner"))
    sparse_file(os.path.join(root, ".hidden-folder/inner/.x"), 4096)
    for name in ["with space", "new\nline", "-leading", "quote\"and'semi;colon", "esc\x1b[2Jcls"]:
        sparse_file(os.path.join(root, name), 11)
    os.mkdir(os.path.join(root.encode(), b"bad\xe9folder"))
    sparse_file(os.path.join(root.encode(), b"bad\xe9folder", b"\xff\xfe"), 77)
    sparse_file(os.path.join(root.encode(), b"latin\xe9"), 5)
    os.symlink("nested/a/b/c/file", os.path.join(root, "link-to-file"))
    os.symlink("nested", os.path.join(root, "link-to-folder"))
    os.makedirs(os.path.join(root, "loops"))
    os.symlink("self", os.path.join(root, "loops/self"))
    os.symlink("..", os.path.join(root, "loops/up"))
    os.makedirs(os.path.join(root, "links"))
    sparse_file(os.path.join(root, "links/original"), 1_000_000_007)
    os.link(os.path.join(root, "links/original"), os.path.join(root, "links/hard"))
    # More entries than one getdents batch holds, so the folder is summed in pieces.
    os.mkdir(os.path.join(root, "many"))
    for i in range(5000):
        sparse_file(os.path.join(root, "many", "entry-%05d-%s" % (i, "m" * 20)), i * 7)
    os.mkdir(os.path.join(root, "deep"))
    make_deep_chain(os.path.join(root, "deep"), 8200)
    make_bushy_tree(os.path.join(root, "bushy"), 7)
    os.makedirs(os.path.join(root, "closed/visible-only-to-root"))
    sparse_file(os.path.join(root, "closed/secret"), 999)
    sparse_file(os.path.join(root, "closed/visible-only-to-root/more"), 888)
    os.chmod(os.path.join(root, "closed"), 0)


def find_bytes(path, user):
    """What find adds up: st_size of every non-folder below path, links not followed."""
    out = subprocess.run(["find", path, "!", "-type", "d", "-printf", "%s\\n"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, **user).stdout
    return sum(int(line) for line in out.split())


def run_brask(args, user={}, **options):
    options.setdefault("stdout", subprocess.PIPE)
    return subprocess.run([BRASK] + args, stderr=subprocess.PIPE, **user, **options)


def with_limit(kind, value):
    return lambda: resource.setrlimit(kind, (value, value))


def terminal_columns(text):
    """The columns text takes on a terminal, from Python's own Unicode data."""
    return sum(0 if unicodedata.category(c) in ("Mn", "Me", "Cf")
               else 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1 for c in text)


def extension_of(name):
    """The last dot-part of a name that is not all digits; a leading dot parts nothing."""
    parts = name.split(b".")
    if parts[0] == b"":  # .bashrc, .13
        return b""
    for part in reversed(parts[1:]):
        if not part:
            return b""
        if not part.isdigit():
            return part
    return b""


# Names as a Linux system has them, with their sizes, x bits and the kinds they are.
KIND_CASES = [
    ("libLLVM.so.13", 1300, False, "binaries"),
    ("libc.so.6", 600, True, "binaries"),
    ("ld-2.31.so", 231, True, "binaries"),
    ("python3.11", 311, True, "binaries"),
    ("python3.12", 312, False, "other"),
    ("x.00", 7, False, "other"),
    (".bashrc", 40, False, "other"),
    ("Makefile", 50, True, "binaries"),
    ("a.tar.gz", 900, True, "archives"),
    ("IMG_0001.CR2", 2222, False, "pictures"),
    ("disk.qcow2", 40960, False, "disk images"),
    ("x.AppImage", 8000, True, "packages"),
    ("a.flatpakref", 33, False, "packages"),
    ("messages.mo", 444, False, "translations"),
    ("NotoSansCJK.ttc", 5555, False, "fonts"),
    ("places.sqlite", 6666, False, "databases"),
]
# The report's kinds in their order.
KINDS = ["pictures", "video", "audio", "archives", "documents", "code", "binaries", "fonts",
         "translations", "disk images", "packages", "databases", "other"]


def json_path(text):
    return text.encode("utf-8", "surrogateescape")


class ReportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        os.chmod(cls.tmp.name, 0o755)
        cls.root = os.path.join(cls.tmp.name, "tree")
        os.mkdir(cls.root)
        build_tree(cls.root)
        # Root reads every folder: scan as an unprivileged user so that "closed" stays closed.
        cls.user = {}
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            cls.user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
            # The build folder may be closed to other users: run a copy from an open place.
            global BRASK
            BRASK = shutil.copy(BRASK, os.path.join(cls.tmp.name, "brask"))
            os.chmod(BRASK, 0o755)

    @classmethod
    def tearDownClass(cls):
        os.chmod(os.path.join(cls.root, "closed"), 0o755)
        cls.tmp.cleanup()

    def test_every_child_sums_what_find_adds_up(self):
        result = run_brask(["--report", "--json", self.root], self.user)
        # One folder is closed to the scanning user: said on standard error, as du does.
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, b"brask: 1 folder could not be read\n")
        report = json.loads(result.stdout)
        self.assertEqual(report["folder"], self.root)
        self.assertEqual(report["unreadable"], 1)

        listed = [json_path(e["path"]) for e in report["entries"]]
        root = self.root.encode()
        self.assertEqual(sorted(listed), sorted(os.path.join(root, n) for n in os.listdir(root)))
        for entry in report["entries"]:
            path = json_path(entry["path"])
            with self.subTest(path=path):
                self.assertEqual(entry["bytes"], find_bytes(path, self.user))
                self.assertEqual(entry["folder"], os.path.isdir(path) and not os.path.islink(path))
        self.assertEqual(report["total"], sum(e["bytes"] for e in report["entries"]))
        self.assertEqual(report["total"], find_bytes(self.root, self.user))
        self.assertAlmostEqual(sum(e["permille"] for e in report["entries"]), 1000.0, places=6)

        by_name = {os.path.basename(json_path(e["path"])): e for e in report["entries"]}
        self.assertEqual(by_name[b"links"]["bytes"], 2 * 1_000_000_007)  # hard links count twice
        self.assertEqual(by_name[b"closed"]["bytes"], 0)  # unreadable for the scanning user
        self.assertTrue(by_name[b"closed"]["folder"])
        self.assertGreater(by_name[b"deep"]["bytes"], 12345)

    def test_top_and_types_equal_a_walk_with_find(self):
        out = subprocess.run(["find", self.root, "-mindepth", "1", "!", "-type", "d", "-printf",
                              "%s/%P\\0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             **self.user).stdout
        walked = [(int(size), path) for size, path in
                  (item.split(b"/", 1) for item in out.split(b"\0") if item)]
        count = 60
        result = run_brask(["--report", "--json", "--top=%d" % count, "--types", self.root],
                           self.user)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        report = json.loads(result.stdout)
        files = [(f["bytes"], json_path(f["path"])) for f in report["files"]]
        largest = sorted(walked, key=lambda f: (-f[0], f[1]))[:count]
        self.assertEqual([size for size, _ in files], [size for size, _ in largest])
        # Of the files as large as the last one, any may be the ones kept.
        cut = files[-1][0]
        self.assertEqual(sorted(f for f in files if f[0] > cut),
                         sorted(f for f in walked if f[0] > cut))

        extensions = {}
        for size, path in walked:
            extension = extension_of(os.path.basename(path)).lower()
            total = extensions.setdefault(extension, [0, 0])
            total[0] += size
            total[1] += 1
        self.assertEqual({json_path(e["extension"]): [e["bytes"], e["files"]]
                          for e in report["extensions"]}, extensions)
        self.assertEqual(sum(k["bytes"] for k in report["kinds"]), sum(s for s, _ in walked))
        self.assertEqual(sum(k["files"] for k in report["kinds"]), len(walked))

    def test_text_report_has_the_title_and_one_row_per_child(self):
        result = run_brask(["--report", "--sort=name", self.root + "//"])
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.split(b"\n")
        total = find_bytes(self.root, {})
        self.assertEqual(lines[0], ("%s - %s Bytes" % (self.root, format(total, ","))).encode())
        self.assertEqual(len(lines) - 2, len(os.listdir(self.root)))  # a newline ends the last row
        links_row = next(line for line in lines if line.startswith(b"links "))
        self.assertRegex(links_row, rb"^links +2,000,000,014 +\d+\.\d %  #*$")

    def test_a_small_descriptor_limit_changes_no_figure(self):
        unlimited = run_brask(["--report", "--json", self.root])
        self.assertEqual(unlimited.returncode, 0, unlimited.stderr)
        for limit in (16, 32):
            with self.subTest(limit=limit):
                limited = run_brask(["--report", "--json", self.root],
                                    preexec_fn=with_limit(resource.RLIMIT_NOFILE, limit))
                self.assertEqual(limited.returncode, 0, limited.stderr)
                self.assertEqual(json.loads(limited.stdout), json.loads(unlimited.stdout))

    @unittest.skipIf(os.environ.get("BRASK_SANITIZED"),
                     "the sanitizers reserve more address space than the limit leaves")
    def test_little_memory_gives_the_figures_or_a_message_never_a_crash(self):
        complete = json.loads(run_brask(["--report", "--json", self.root]).stdout)
        for kib in (60_000, 30_000):
            with self.subTest(kib=kib):
                result = run_brask(["--report", "--json", self.root],
                                   preexec_fn=with_limit(resource.RLIMIT_AS, kib * 1024))
                self.assertIn(result.returncode, (0, 1), result.stderr)
                if result.returncode == 0:
                    self.assertEqual(json.loads(result.stdout), complete)
                else:
                    self.assertRegex(result.stderr, rb"^brask: ")

    def test_an_unreadable_folder_and_a_write_error_are_said_with_status_1(self):
        closed = run_brask(["--report", os.path.join(self.root, "closed")], self.user)
        if self.user:
            self.assertEqual(closed.returncode, 1)
            self.assertEqual(closed.stdout, b"")
            self.assertRegex(closed.stderr, rb"^brask: cannot read '.*closed': Permission denied\n$")
        with open("/dev/full", "wb") as full:
            result = run_brask(["--report", self.root], stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"brask: write error: No space left on device\n")

    def test_the_text_report_escapes_control_characters(self):
        result = run_brask(["--report", "--sort=name", self.root])
        self.assertNotIn(b"\x1b", result.stdout)
        self.assertIn(b"\nesc\\033[2Jcls ", result.stdout)
        self.assertIn(b"\nnew\\nline ", result.stdout)
        self.assertIn(b"\nbad\\351folder ", result.stdout)

    def test_figures_line_up_after_wide_and_combining_names(self):
        names = ["latin", "日本語", "ｶﾅ", "cafe\u0301", "\U0001F600 smile", "tab\there", "ファイル.txt"]
        with tempfile.TemporaryDirectory(dir=self.tmp.name) as root:
            for name in names:
                sparse_file(os.path.join(root, name), 1000)
            result = run_brask(["--report", "--sort=name", root])
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = result.stdout.decode().split("\n")[1:-1]
        self.assertEqual(len(rows), len(names))
        starts = {terminal_columns(row[:row.index(" 1,000 ")]) for row in rows}
        self.assertEqual(len(starts), 1, result.stdout.decode())

    def test_sums_beyond_64_bits_are_exact(self):
        if not os.path.isdir("/dev/shm"):
            self.skipTest("no tmpfs at /dev/shm")
        with tempfile.TemporaryDirectory(dir="/dev/shm") as tmp:
            for i in range(5):
                os.mkdir(os.path.join(tmp, "d%d" % i))
                sparse_file(os.path.join(tmp, "d%d" % i, "huge"), 1 << 62)
            sparse_file(os.path.join(tmp, "d0", "small"), 3)
            report = json.loads(run_brask(["--report", "--json", tmp]).stdout)
            text = run_brask(["--report", tmp]).stdout.split(b"\n")
        total = 5 * (1 << 62) + 3
        self.assertEqual(report["total"], total)
        self.assertEqual(sorted(e["bytes"] for e in report["entries"]), [1 << 62] * 4 + [(1 << 62) + 3])
        self.assertTrue(all(e["permille"] <= 1000.0 for e in report["entries"]))
        self.assertAlmostEqual(sum(e["permille"] for e in report["entries"]), 1000.0, places=6)
        self.assertEqual(text[0], ("%s - %s Bytes" % (tmp, format(total, ","))).encode())

    def test_disk_usage_matches_du(self):
        """Sparse files, a file with holes, hard links inside and across children: du -B1."""
        with tempfile.TemporaryDirectory(dir=self.tmp.name) as root:
            for folder in ("a/inner", "b", "c"):
                os.makedirs(os.path.join(root, folder))
            sparse_file(os.path.join(root, "a/sparse"), 10 << 40)
            with open(os.path.join(root, "b/holes"), "wb") as holes:
                holes.write(b"x" * 5000)
                holes.seek(1 << 20)
                holes.write(b"y" * 100)
            with open(os.path.join(root, "b/original"), "wb") as original:
                original.write(b"z" * 70000)
            os.link(os.path.join(root, "b/original"), os.path.join(root, "b/again"))
            os.link(os.path.join(root, "b/original"), os.path.join(root, "c/across"))
            os.link(os.path.join(root, "b/original"), os.path.join(root, "top-link"))
            with open(os.path.join(root, "a/inner/small"), "wb") as small:
                small.write(b"s" * 10)
            report = json.loads(run_brask(["--report", "--json", "--disk-usage", root]).stdout)
            du = subprocess.run(["du", "-B1", "-a", "--max-depth=1", root],
                                stdout=subprocess.PIPE, check=True).stdout.decode()
            # du's root line adds the root's own blocks, which belong to no child.
            root_blocks = os.lstat(root).st_blocks * 512
        by_du = {path: int(size) for size, path in (line.split("\t", 1) for line in du.splitlines())}
        self.assertEqual(len(report["entries"]), 4)
        for entry in report["entries"]:
            with self.subTest(path=entry["path"]):
                # du leaves out a name whose inode it has counted already: 0 for it.
                self.assertEqual(entry["bytes"], by_du.get(entry["path"], 0))
        self.assertEqual(report["total"], by_du[root] - root_blocks)
        self.assertLess(report["total"], 1 << 30)  # the 10 TiB sparse file takes next to nothing

    def test_bad_arguments_exit_with_status_2_and_a_message(self):
        missing = os.path.join(self.tmp.name, "missing")
        a_file = os.path.join(self.root, "empty-file")
        for args in (["--report", missing], ["--report", a_file], ["--report"],
                     ["--report", "--sort=size", self.root], ["--report", "--bogus", self.root]):
            with self.subTest(args=args):
                result = run_brask(args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"brask: ", result.stderr)

    def test_option_errors_are_said_before_the_display_is_looked_for(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        unknown = "brask: unknown option '%s'\nTry 'brask --help' for more information.\n"
        bad = "brask: %s\nTry 'brask --help' for more information.\n"
        no_display = ("brask: no display to show the window on (DISPLAY is not set); "
                      "for a text report use: brask --report FOLDER\n")
        cases = [(["--frobnicate"], unknown % "--frobnicate"),
                 (["--frobnicate", self.root], unknown % "--frobnicate"),
                 (["-x", self.root], unknown % "-x"),
                 # Qt's options are passed over, not taken for the window's mistakes...
                 (["-platform", "xcb", "-style=Fusion", "--bogus"], unknown % "--bogus"),
                 (["-qwindowtitle", "--not-an-option", self.root], no_display),
                 # ...and without a mistake the display is what is missing.
                 (["-style", "Fusion", "-reverse", self.root], no_display),
                 (["--report", "--bogus", self.root], unknown % "--bogus"),
                 (["--report", "--sort=size", self.root],
                  bad % "invalid sort order 'size' (use bytes, name or scan)"),
                 (["--report", "--top=0", self.root],
                  bad % "invalid count '0' for --top (use 1 to 1000000)"),
                 (["--export", "x.json", "--exclude=", self.root],
                  bad % "--exclude= needs a pattern")]
        for args, message in cases:
            with self.subTest(args=args):
                result = subprocess.run([BUILT_BRASK] + args, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (2, b"", message))

    def test_help_and_version(self):
        self.assertIsNotNone(VERSION, "usage: report_test.py BRASK VERSION")
        version = run_brask(["--version"])
        self.assertEqual((version.returncode, version.stdout),
                         (0, b"brask %s\n" % VERSION.encode()))
        usage = run_brask(["--help"])
        self.assertEqual(usage.returncode, 0)
        self.assertIn(b"--report", usage.stdout)


class KindsReportTest(unittest.TestCase):
    """--types on a tree of the names a system holds: each kind's bytes, counts grouped."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        os.mkdir(os.path.join(cls.root, "many"))
        cls.cases = list(KIND_CASES)
        # Enough files of one kind for their count to be grouped.
        for i in range(1000):
            cls.cases.append(("many/f%04d.po" % i, 3, False, "translations"))
        for name, size, executable, _ in cls.cases:
            path = os.path.join(cls.root, name)
            sparse_file(path, size)
            os.chmod(path, 0o755 if executable else 0o644)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def totals(self):
        totals = {kind: [0, 0] for kind in KINDS}
        for _, size, _, kind in self.cases:
            totals[kind][0] += size
            totals[kind][1] += 1
        return totals

    def test_the_text_report_gives_each_kind_with_grouped_counts(self):
        result = run_brask(["--report", "--types", self.root])
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout.decode()
        section = text[text.index("Kinds of files:\n"):text.index("\nExtensions:\n")]
        expected = "Kinds of files:\n" + "".join(
            "  %s: %s Bytes in %s file%s\n" % (kind, format(size, ","), format(files, ","),
                                               "" if files == 1 else "s")
            for kind, (size, files) in self.totals().items())
        self.assertEqual(section, expected)
        self.assertIn("  .po: 3,000 Bytes in 1,000 files\n", text)
        self.assertIn("  .so: 2,131 Bytes in 3 files\n", text)  # versioned libraries too
        self.assertNotRegex(text, r"\n  \.[0-9]+: ")  # no extension is a number

    def test_the_json_report_gives_each_kind_and_extension(self):
        result = run_brask(["--report", "--json", "--types", self.root])
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual({k["kind"]: [k["bytes"], k["files"]] for k in report["kinds"]},
                         self.totals())
        self.assertEqual([k["kind"] for k in report["kinds"]], KINDS)
        extensions = {}
        for name, size, _, _ in self.cases:
            total = extensions.setdefault(extension_of(os.path.basename(name.encode())).lower(),
                                          [0, 0])
            total[0] += size
            total[1] += 1
        self.assertEqual({json_path(e["extension"]): [e["bytes"], e["files"]]
                          for e in report["extensions"]}, extensions)


if __name__ == "__main__":
    unittest.main(verbosity=2)
