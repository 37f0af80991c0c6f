#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The source tree keeps its layers: every project include names the folder of the header
("scan/folderscanner.h"), none climbs out with "../", and every folder of core/ is a
library of its own. A header is then reachable only through the include root that linking
its library gives, so the build itself refuses an include that runs the wrong way."""
import os
import re
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(os.path.dirname(__file__), ".."))
CODE = ("core", "cli", "app", "fw", "res", "tests", "bench", "fuzz")
SUFFIXES = (".h", ".cpp", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
EXPOSE = re.compile(r'^\s*brask_(?:layer|expose_folder)\(\s*\S+\s+(\S+?)\s*[)\s]', re.M)
# The tests' helpers are reached from the tests' own root ("core/support/x.h").
TEST_ROOTS = ("core/support", "app/support")


def layer_folders(root):
    """Each folder name a library exposes, with the source folder it stands for."""
    folders = {}
    for path, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "tests" and
                   not d.startswith("build")]
        if "CMakeLists.txt" in files:
            with open(os.path.join(path, "CMakeLists.txt"), encoding="utf-8") as f:
                for name in EXPOSE.findall(f.read()):
                    folders[name] = path
    return folders


def resolves(root, folders, target):
    """Whether a folder-named include reaches a file of the tree (or one made from a .in)."""
    folder, _, rest = target.partition("/")
    candidates = [os.path.join(root, "tests", target)] if target.startswith(TEST_ROOTS) else []
    if folder in folders:
        candidates.append(os.path.join(folders[folder], rest))
    return any(os.path.isfile(c) or os.path.isfile(c + ".in") for c in candidates)


def include_faults(root):
    """One line for every include that does not go through a folder's include root."""
    folders = layer_folders(root)
    faults = []
    for top in CODE:
        for path, dirs, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                source = os.path.join(path, name)
                with open(source, encoding="utf-8", errors="surrogateescape") as f:
                    for number, line in enumerate(f, 1):
                        fault = include_fault(root, folders, source, line)
                        if fault:
                            where = os.path.relpath(source, root)
                            faults.append(f"{where}:{number}: {fault}: {line.strip()}")
    return faults


def include_fault(root, folders, source, line):
    match = INCLUDE.match(line)
    if not match:
        return None
    quoted, target = match.group(1) == '"', match.group(2)
    if ".." in target.split("/"):
        return "climbs out of its folder"
    if "/" not in target:
        if not quoted:
            return None  # the system's and the libraries' own headers
        if target.endswith(".moc"):
            return None  # what the build generates for the file itself
        # Only a helper beside a test or benchmark may go without its folder; a layer's
        # header never may, even from its own folder.
        beside = os.path.join(os.path.dirname(source), target)
        in_layer = any(os.path.isfile(os.path.join(p, target)) for p in folders.values())
        if os.path.isfile(beside) and not in_layer and not is_layer_source(folders, source):
            return None
        return "names no folder"
    if resolves(root, folders, target):
        return None if quoted else "a project header in angle brackets"
    return "names no folder of the project" if quoted else None


def is_layer_source(folders, source):
    return os.path.dirname(source) in folders.values()


def core_faults(root):
    """Each folder of core/ without a CMakeLists.txt that makes it a library."""
    faults = []
    core = os.path.join(root, "core")
    for name in sorted(os.listdir(core)):
        folder = os.path.join(core, name)
        if not os.path.isdir(folder):
            continue
        lists = os.path.join(folder, "CMakeLists.txt")
        if not os.path.isfile(lists):
            faults.append(f"core/{name} has no CMakeLists.txt")
            continue
        with open(lists, encoding="utf-8") as f:
            if name not in EXPOSE.findall(f.read()):
                faults.append(f"core/{name}/CMakeLists.txt makes no library of folder {name}")
    return faults


class TheTree(unittest.TestCase):
    def test_every_include_goes_through_its_folder(self):
        faults = include_faults(SOURCE)
        self.assertEqual(faults, [], "\n" + "\n".join(faults))

    def test_every_core_folder_is_a_library(self):
        faults = core_faults(SOURCE)
        self.assertEqual(faults, [], "\n" + "\n".join(faults))


class TheChecks(unittest.TestCase):
    """The checks on a small tree of their own, so that a check that finds nothing is seen."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.write("core/scan/CMakeLists.txt", "brask_layer(brask_scan scan\n    SOURCES a.cpp)\n")
        self.write("core/scan/folderscanner.h", "")
        self.write("core/base/CMakeLists.txt", "brask_layer(brask_base base SOURCES b.cpp)\n")
        self.write("core/base/braskinfo.h.in", "")
        self.write("fw/CMakeLists.txt", "brask_expose_folder(brask_fw fw)\n")
        self.write("fw/wnd.h", "")
        self.write("tests/core/support/fake.h", "")
        self.write("tests/fw/scripts.h", "")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def faults_of(self, relative, line):
        self.write(relative, line + "\n")
        return include_faults(self.root)

    def test_includes(self):
        cases = [
            # file, line, the fault or None
            ("core/scan/a.cpp", '#include "scan/folderscanner.h"', None),
            ("core/scan/a.cpp", '#include "base/braskinfo.h"', None),  # generated
            ("core/scan/a.cpp", "#include <sys/stat.h>", None),
            ("core/scan/a.cpp", "#include <QtCore/QString>", None),
            ("core/scan/a.cpp", '#include "folderscanner.h"', "names no folder"),
            ("core/scan/a.cpp", '#include "../base/x.h"', "climbs out of its folder"),
            ("core/scan/a.cpp", '#include "scan/../base/braskinfo.h"', "climbs out of its folder"),
            ("core/scan/a.cpp", '#  include "wnd.h"', "names no folder"),
            ("core/scan/a.cpp", '#include "scan/gone.h"', "names no folder of the project"),
            ("core/scan/a.cpp", "#include <scan/folderscanner.h>",
             "a project header in angle brackets"),
            ("tests/fw/s_test.cpp", '#include "scripts.h"', None),  # a helper beside the test
            ("tests/fw/s_test.cpp", '#include "s_test.moc"', None),
            ("tests/fw/s_test.cpp", '#include "core/support/fake.h"', None),
            ("tests/fw/s_test.cpp", '#include "fw/wnd.h"', None),
            ("tests/fw/s_test.cpp", '#include "wnd.h"', "names no folder"),
            ("tests/fw/s_test.cpp", '#include "../core/support/fake.h"',
             "climbs out of its folder"),
            ("fw/wnd.cpp", '#include "wnd.h"', "names no folder"),
        ]
        for relative, line, fault in cases:
            with self.subTest(file=relative, line=line):
                faults = self.faults_of(relative, line)
                os.remove(os.path.join(self.root, relative))
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(f"{relative}:1: {fault}: ", faults[0])

    def test_core_folders(self):
        self.assertEqual(core_faults(self.root), [])
        os.makedirs(os.path.join(self.root, "core/stray"))
        self.write("core/half/CMakeLists.txt", "# nothing made here\n")
        self.assertEqual(core_faults(self.root), [
            "core/half/CMakeLists.txt makes no library of folder half",
            "core/stray has no CMakeLists.txt",
        ])


if __name__ == "__main__":
    unittest.main()
