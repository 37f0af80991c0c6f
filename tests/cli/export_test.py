#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""`brask --export` read back by the terminal viewers from Debian (ncdu -f, gdu -f), against
Brask's own figures for the same tree."""
import gzip
import json
import os
import pwd
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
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


def snapshot(path):
    """What a target is, beside its content: its kind, mode, owner and group, where a link
    leads, and for what is written into rather than replaced, its inode."""
    st = os.lstat(path)
    return (stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid,
            os.readlink(path) if stat.S_ISLNK(st.st_mode) else None,
            None if stat.S_ISREG(st.st_mode) else st.st_ino)


class FifoReader(threading.Thread):
    """Reads a FIFO to its end, as the other side of a pipe would."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path, self.data = path, None
        self.start()

    def run(self):
        with open(self.path, "rb") as f:
            self.data = f.read()


def device_like(folder, device):
    """A character device to write into: as root a node of the test's own with the numbers
    of device (/dev/null, /dev/full), so that an export that replaced what it was given would
    not take the machine's; for other users the machine's, which they cannot replace."""
    if os.geteuid() != 0:
        return device
    path = os.path.join(folder, os.path.basename(device))
    os.mknod(path, 0o666 | stat.S_IFCHR, os.stat(device).st_rdev)
    try:
        os.close(os.open(path, os.O_WRONLY))
    except OSError:  # a file system mounted nodev
        os.remove(path)
        return device
    return path


class ExportTargetTest(unittest.TestCase):
    """Where --export writes: into a FIFO, a device or a descriptor as it is, through a link
    to its target, over a file that keeps its mode; never anything left beside it."""

    def setUp(self):
        # /dev/stdout itself is tested: as root, an export that replaced it would leave every
        # process without it, so it is put back whatever the test finds.
        if os.geteuid() == 0 and os.path.islink("/dev/stdout"):
            self.addCleanup(self.restore_link, "/dev/stdout", os.readlink("/dev/stdout"))

    @staticmethod
    def restore_link(path, target):
        if os.path.islink(path) and os.readlink(path) == target:
            return
        os.symlink(target, path + ".brask-test")
        os.rename(path + ".brask-test", path)

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        os.chmod(cls.tmp.name, 0o755)
        cls.root = os.path.join(cls.tmp.name, "tree")
        os.makedirs(os.path.join(cls.root, "sub"))
        written_file(os.path.join(cls.root, "sub", "f"), 1234)
        written_file(os.path.join(cls.root, "g"), 10)
        # Other users may not reach the build folder: they run a copy from an open place.
        cls.brask = shutil.copy(BRASK, os.path.join(cls.tmp.name, "brask"))
        os.chmod(cls.brask, 0o755)
        result = subprocess.run([cls.brask, "--export", "-", cls.root], stdout=subprocess.PIPE,
                                check=True)
        cls.tree = json.loads(result.stdout)[3]
        cls.nobody = pwd.getpwnam("nobody") if os.geteuid() == 0 else None
        # Preloaded for what a test cannot choose: a file system without O_TMPFILE, a stop
        # just before the rename.
        cls.shim = os.path.join(cls.tmp.name, "fsshim.so")
        compiled = subprocess.run(["cc", "-shared", "-fPIC", "-o", cls.shim,
                                   os.path.join(os.path.dirname(__file__), "fsshim.c"), "-ldl"],
                                  stderr=subprocess.PIPE) if shutil.which("cc") else None
        if compiled is None or compiled.returncode != 0:
            cls.shim = None

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def users(self):
        """Root and an unprivileged user where both can be had, else the user running."""
        if self.nobody is None:
            return [("this user", {})]
        return [("root", {}), ("nobody", {"user": self.nobody.pw_uid,
                                          "group": self.nobody.pw_gid, "extra_groups": []})]

    def folder_for(self, name, user):
        folder = tempfile.mkdtemp(dir=self.tmp.name, prefix=name.replace("/", "_") + "-")
        if user:
            os.chown(folder, user["user"], user["group"])
        return folder

    def export(self, target, user, stdout=subprocess.PIPE):
        return subprocess.run([self.brask, "--export", target, self.root], stdout=stdout,
                              stderr=subprocess.PIPE, timeout=60, **user)

    def assertIsTheExport(self, data):
        self.assertIsNotNone(data)
        self.assertEqual(json.loads(data)[3], self.tree)

    def test_each_kind_of_target_gets_the_export_and_stays_what_it_was(self):
        def new_file(folder):
            return os.path.join(folder, "new.json"), os.path.join(folder, "new.json")

        def private_file(folder):
            path = os.path.join(folder, "private.json")
            written_file(path, 3)
            os.chmod(path, 0o600)
            return path, path

        def someone_elses_file(folder):
            path, _ = private_file(folder)
            os.chown(path, self.nobody.pw_uid, self.nobody.pw_gid)
            return path, path

        def link(folder):
            private_file(folder)
            os.symlink("private.json", os.path.join(folder, "link.json"))
            return os.path.join(folder, "link.json"), os.path.join(folder, "private.json")

        def links_to_nothing_yet(folder):
            os.makedirs(os.path.join(folder, "a"))
            os.makedirs(os.path.join(folder, "b"))
            os.symlink("../b/second", os.path.join(folder, "a", "first"))
            os.symlink("made.json", os.path.join(folder, "b", "second"))
            return os.path.join(folder, "a", "first"), os.path.join(folder, "b", "made.json")

        def fifo(folder):
            path = os.path.join(folder, "fifo")
            os.mkfifo(path, 0o600)
            return path, FifoReader(path)

        # (name, make(folder) -> (path given, where the export is read back), root only)
        cases = [("a new file", new_file, False),
                 ("a file of mode 600", private_file, False),
                 ("another user's file", someone_elses_file, True),
                 ("a link", link, False),
                 ("two links to a file still to make", links_to_nothing_yet, False),
                 ("a FIFO", fifo, False),
                 ("/dev/stdout, a pipe", lambda folder: ("/dev/stdout", "stdout"), False),
                 ("/dev/fd/1, a pipe", lambda folder: ("/dev/fd/1", "stdout"), False),
                 ("/dev/stdout, a file", lambda folder: ("/dev/stdout", "file"), False),
                 ("a character device", lambda folder: (device_like(folder, "/dev/null"), None),
                  False)]
        for user_name, user in self.users():
            for name, make, root_only in cases:
                if root_only and user_name != "root":
                    continue
                with self.subTest(user=user_name, target=name):
                    folder = self.folder_for(name, user)
                    path, read_back = make(folder)
                    if user:
                        for entry in os.listdir(folder):
                            if entry != "private.json" or name != "another user's file":
                                os.lchown(os.path.join(folder, entry), user["user"], user["group"])
                    watched = [path] + ([read_back] if isinstance(read_back, str)
                                        and os.path.lexists(read_back) else [])
                    before = {p: snapshot(p) for p in watched if os.path.lexists(p)}
                    names = set(os.listdir(folder))
                    stdout, prefix = subprocess.PIPE, b""
                    if read_back == "file":
                        prefix = b"before\n"
                        read_back = os.path.join(folder, "redirected")
                        with open(read_back, "wb") as f:
                            f.write(prefix)
                        names.add("redirected")
                        stdout = open(read_back, "ab")
                    result = self.export(path, user, stdout)
                    if stdout is not subprocess.PIPE:
                        stdout.close()
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                    if read_back == "stdout":
                        self.assertIsTheExport(result.stdout)
                    elif isinstance(read_back, FifoReader):
                        read_back.join(timeout=60)
                        self.assertIsTheExport(read_back.data)
                    elif read_back is not None:
                        with open(read_back, "rb") as f:
                            data = f.read()
                        # A redirection's file is written into as "-" would write it: here
                        # appended to.
                        self.assertEqual(data[:len(prefix)], prefix)
                        self.assertIsTheExport(data[len(prefix):])
                        names.add(os.path.relpath(read_back, folder).split("/")[0])
                    self.assertEqual({p: snapshot(p) for p in before}, before)
                    self.assertEqual(set(os.listdir(folder)), names)

    def test_a_new_file_gets_what_the_umask_leaves(self):
        folder = self.folder_for("umask", {})
        for mask, mode in ((0o022, 0o644), (0o077, 0o600), (0o002, 0o664)):
            with self.subTest(umask=oct(mask)):
                path = os.path.join(folder, "new-%o.json" % mask)
                result = subprocess.run([self.brask, "--export", path, self.root],
                                        preexec_fn=lambda: os.umask(mask))
                self.assertEqual(result.returncode, 0)
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), mode)

    def test_a_target_that_cannot_be_written_is_named_with_the_reason(self):
        folder = self.folder_for("errors", {})
        closed = os.path.join(folder, "closed")
        os.mkdir(closed, 0o555)
        listening = socket.socket(socket.AF_UNIX)
        self.addCleanup(listening.close)
        listening.bind(os.path.join(folder, "socket"))
        os.symlink("loop", os.path.join(folder, "loop"))
        cases = [(device_like(folder, "/dev/full"), "No space left on device", {}),
                 (folder, "Is a directory", {}),
                 (os.path.join(folder, "missing", "x.json"), "No such file or directory", {}),
                 (os.path.join(folder, "socket"), "neither a file, a FIFO nor a character device",
                  {}),
                 (os.path.join(folder, "loop"), "Too many levels of symbolic links", {})]
        if self.nobody is not None:
            cases.append((os.path.join(closed, "x.json"), "Permission denied",
                          self.users()[1][1]))
        for path, reason, user in cases:
            with self.subTest(target=path):
                names = sorted(os.listdir(folder)), sorted(os.listdir(closed))
                result = self.export(path, user)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 "brask: cannot write '%s': %s\n" % (path, reason))
                self.assertEqual((sorted(os.listdir(folder)), sorted(os.listdir(closed))), names)

    def test_a_signal_during_an_export_leaves_nothing_beside_the_target(self):
        # Large enough that the export is caught while its file is open.
        big = os.path.join(self.tmp.name, "big")
        for i in range(100):
            for j in range(100):
                os.makedirs(os.path.join(big, "d%02d" % i, "e%02d" % j))
        folder = self.folder_for("signals", {})
        target = os.path.join(folder, "kept.json")
        try:
            os.close(os.open(folder, os.O_TMPFILE | os.O_WRONLY, 0o600))
            unnamed = True
        except OSError:
            unnamed = False
        # Nothing can remove a named file under SIGKILL: that needs a file without a name.
        signals = [signal.SIGINT, signal.SIGTERM] + ([signal.SIGKILL] if unnamed else [])
        for sig in signals:
            with self.subTest(signal=sig.name):
                with open(target, "w") as f:
                    f.write("old")
                brask = subprocess.Popen([self.brask, "--export", target, big],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                self.addCleanup(brask.kill)
                self.assertTrue(self.wait_for_descriptor_in(brask.pid, folder),
                                "the export never had its file open")
                os.kill(brask.pid, signal.SIGSTOP)
                os.kill(brask.pid, sig)
                os.kill(brask.pid, signal.SIGCONT)
                brask.communicate(timeout=60)
                self.assertEqual(brask.returncode, -sig)
                self.assertEqual(os.listdir(folder), ["kept.json"])
                with open(target) as f:
                    self.assertEqual(f.read(), "old")

    def shimmed(self, **variables):
        """The environment that preloads the shim with variables set, or a skip."""
        if self.shim is None:
            self.skipTest("no C compiler for the file system shim")
        # A sanitized build wants its runtime first; the shim comes before it here.
        return dict(os.environ, LD_PRELOAD=self.shim, ASAN_OPTIONS="verify_asan_link_order=0",
                    **variables)

    WAYS = [("without a name", {}), ("named, no O_TMPFILE", {"BRASK_TEST_NO_TMPFILE": "1"})]

    def test_a_signal_as_the_file_gets_its_name_leaves_nothing_beside_it(self):
        folder = self.folder_for("rename", {})
        target = os.path.join(folder, "kept.json")
        for way, variables in self.WAYS:
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                with self.subTest(way=way, signal=sig.name):
                    with open(target, "w") as f:
                        f.write("old")
                    env = self.shimmed(BRASK_TEST_STOP_AT_RENAME="1", **variables)
                    brask = subprocess.Popen([self.brask, "--export", target, self.root],
                                             env=env, stderr=subprocess.PIPE)
                    self.addCleanup(brask.kill)
                    self.assertTrue(self.wait_until_stopped(brask.pid), "it never stopped")
                    # Complete, under a name of its own, about to be renamed over the target.
                    self.assertEqual(len(os.listdir(folder)), 2, os.listdir(folder))
                    os.kill(brask.pid, sig)
                    os.kill(brask.pid, signal.SIGCONT)
                    brask.communicate(timeout=60)
                    self.assertEqual(brask.returncode, -sig)
                    self.assertEqual(os.listdir(folder), ["kept.json"])
                    # The signal may reach another thread while this one renames: then the
                    # export is whole in its place. Never anything between the two.
                    with open(target, "rb") as f:
                        content = f.read()
                    if content != b"old":
                        self.assertIsTheExport(content)

    def test_an_export_inside_the_folder_it_scans_does_not_list_itself(self):
        root = self.folder_for("inside", {})
        written_file(os.path.join(root, "f"), 5)
        target = os.path.join(root, "self.json")
        for way, variables in self.WAYS:
            for run in ("new", "again"):
                with self.subTest(way=way, run=run):
                    names = set(os.listdir(root))
                    subprocess.run([self.brask, "--export", target, root], check=True,
                                   env=self.shimmed(**variables))
                    with open(target, "rb") as f:
                        listed = {(item[0] if isinstance(item, list) else item)["name"]
                                  for item in json.load(f)[3][1:]}
                    self.assertEqual(listed, names)
                    self.assertEqual(set(os.listdir(root)), names | {"self.json"})
            os.remove(target)

    @staticmethod
    def wait_until_stopped(pid, timeout=30):
        """Whether process pid comes to be stopped (by a signal) within timeout seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "T":
                        return True
            except OSError:
                return False
            time.sleep(0.01)
        return False

    @staticmethod
    def wait_for_descriptor_in(pid, folder, timeout=30):
        """Whether process pid comes to hold a descriptor of a file in folder (with a name or,
        made with O_TMPFILE, without: "folder/#123 (deleted)")."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                descriptors = os.listdir("/proc/%d/fd" % pid)
            except OSError:
                return False  # ended
            for fd in descriptors:
                try:
                    if os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith(folder + "/"):
                        return True
                except OSError:
                    pass  # closed meanwhile
        return False


if __name__ == "__main__":
    unittest.main(verbosity=2)
