#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the synthetic trees that the scan benchmarks walk.

    make_tree.py PRESET FOLDER [--info]

PRESET is wide, flat or deep. FOLDER is made if it does not exist and reused if
it does (see below). Prints the expected total: the sum of the lstat sizes of
every non-directory below FOLDER, hard links counted every time, symbolic links
at their own size, directories' own sizes never. With --info, prints instead a
JSON object with that total and the other figures that the runner needs to
judge the peers (they count directories and hard links differently).

Files are sparse (truncated to their size, nothing written), so a tree costs
inodes but no data blocks. Every preset is drawn from a fixed seed.

The marker FOLDER.tree.json sits beside the tree, not inside it, so it never
changes the totals. A tree with a marker of the current layout version is
reused as it is; one without is built in FOLDER.partial and renamed at the
end, so a run that was cut short leaves nothing that looks complete.
"""

import argparse
import json
import os
import random
import resource
import stat
import sys

# Bump when a preset changes shape: older trees are then rebuilt.
LAYOUT_VERSION = 2
SEED = 20260615

DIR_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
FILE_FLAGS = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC

EXTENSIONS = [".txt", ".c", ".h", ".py", ".jpg", ".png", ".mp4", ".o", ".so", ".json",
              ".html", ".log", ".tar.gz", ".pdf", ".iso", "", ".md", ".cpp", ".xml", ".db"]
STEMS = ["data", "report", "img", "IMG_", "main", "index", "notes", "cache", "backup",
         "lib", "test", "photo", "video", "module", "archive", "写真", "résumé", "a b c",
         ".hidden", "x"]
# Disjoint from STEMS, so that no folder and file of one parent can share a name.
FOLDER_STEMS = ["src", "docs", "Photos", "node_modules", "build", ".config", "Music", "projects",
                "tmp", "vendor", "y2026-", "プロジェクト", "Übung", "My Documents", "pkg"]


def draw_size(rng):
    """A file size from a mix that looks like a home folder: many small files,
    a long tail of large ones, a few huge ones."""
    r = rng.random()
    if r < 0.02:
        return 0
    if r < 0.22:
        return rng.randint(1, 1024)
    if r < 0.72:
        return int(2 ** rng.uniform(10, 16))
    if r < 0.97:
        return int(2 ** rng.uniform(16, 22))
    if r < 0.999:
        return int(2 ** rng.uniform(22, 28))
    return int(2 ** rng.uniform(30, 33))


def draw_name(rng, index, folder=False):
    """A name unique within its folder through index, of varied length."""
    stem = rng.choice(FOLDER_STEMS if folder else STEMS)
    pad = "_" * rng.choice([0, 0, 0, 1, 4, 12, 30])
    if folder:
        return f"{stem}{pad}{index}"
    return f"{stem}{pad}{index}{rng.choice(EXTENSIONS)}"


def make_file(dir_fd, name, size):
    fd = os.open(name, FILE_FLAGS, 0o644, dir_fd=dir_fd)
    try:
        os.ftruncate(fd, size)
    finally:
        os.close(fd)


class Plan:
    """What a preset creates, kept so that the walk afterwards can be checked
    against it."""

    def __init__(self):
        self.total = 0
        self.files = 0
        self.symlinks = 0
        self.hardlinks = 0

    def add_file(self, size):
        self.total += size
        self.files += 1

    def add_symlink(self, target):
        self.total += len(os.fsencode(target))
        self.symlinks += 1

    def add_hardlink(self, size):
        self.total += size
        self.hardlinks += 1


def build_wide(root, plan):
    """About 200,000 non-directories in about 22,000 folders, depths 1 to 8."""
    rng = random.Random(SEED)
    n_folders, n_regular, n_hardlinks = 22_000, 196_000, 2_000
    n_file_links, n_folder_links, n_dangling = 1_480, 500, 20

    # Folders per depth peak in the middle, as in a home folder; each folder picks
    # its parent one level up by a heavy-tailed weight, so most parents have a few
    # children, some none and a few dozens (think of a vendored modules folder).
    per_depth = [14, 120, 900, 3200, 6000, 6000, 4000, 1766]
    assert sum(per_depth) == n_folders
    paths = [""]
    level = [0]
    for count in per_depth:
        weights = [rng.paretovariate(1.3) for _ in level]
        parents = rng.choices(level, weights=weights, k=count)
        taken = {}
        next_level = []
        for parent in parents:
            i = taken.get(parent, 0)
            taken[parent] = i + 1
            name = draw_name(rng, i, folder=True)
            paths.append(f"{paths[parent]}/{name}" if paths[parent] else name)
            next_level.append(len(paths) - 1)
        level = next_level

    for path in paths[1:]:
        os.mkdir(path, dir_fd=root)

    # Files: a heavy-tailed share per folder, so some folders hold thousands.
    weights = [rng.paretovariate(1.5) for _ in paths]
    homes = rng.choices(range(len(paths)), weights=weights, k=n_regular)
    by_folder = {}
    for home in homes:
        by_folder.setdefault(home, []).append(draw_size(rng))
    files = []  # (folder index, name, size)
    for home in sorted(by_folder):
        fd = os.open(paths[home], DIR_FLAGS, dir_fd=root) if home else os.dup(root)
        try:
            for i, size in enumerate(by_folder[home]):
                name = draw_name(rng, i)
                make_file(fd, name, size)
                plan.add_file(size)
                files.append((home, name, size))
        finally:
            os.close(fd)

    def file_path(entry):
        home, name, _ = entry
        return f"{paths[home]}/{name}" if home else name

    def link_name(kind, i):
        return f"{kind}{i}{rng.choice(['', '.lnk', '-latest'])}"

    def relative_target(home, target):
        return os.path.relpath(target, paths[home] or ".")

    for i in range(n_hardlinks):
        src = rng.choice(files)
        home = rng.randrange(len(paths))
        dst = f"{paths[home]}/hardlink{i}" if home else f"hardlink{i}"
        os.link(file_path(src), dst, src_dir_fd=root, dst_dir_fd=root)
        plan.add_hardlink(src[2])

    for kind, count in (("filelink", n_file_links), ("folderlink", n_folder_links),
                        ("dangling", n_dangling)):
        for i in range(count):
            home = rng.randrange(len(paths))
            if kind == "filelink":
                target = relative_target(home, file_path(rng.choice(files)))
            elif kind == "folderlink":
                target = relative_target(home, paths[rng.randrange(1, len(paths))])
            else:
                target = f"gone/{rng.randrange(10**6)}"
            name = link_name(kind, i)
            dst = f"{paths[home]}/{name}" if home else name
            os.symlink(target, dst, dir_fd=root)
            plan.add_symlink(target)


def build_flat(root, plan):
    """One folder of 100,000 files."""
    rng = random.Random(SEED + 1)
    for i in range(100_000):
        size = draw_size(rng)
        make_file(root, draw_name(rng, i), size)
        plan.add_file(size)


def build_deep(root, plan):
    """A chain of 2,000 folders whose deepest path passes 40,000 bytes, far past
    PATH_MAX, so it is made and walked through directory descriptors only."""
    rng = random.Random(SEED + 2)
    fd = os.dup(root)
    try:
        for level in range(2_000):
            size = draw_size(rng)
            make_file(fd, f"file-{level:04d}.dat", size)
            plan.add_file(size)
            if level % 50 == 0:
                target = f"file-{level:04d}.dat"
                os.symlink(target, "latest.lnk", dir_fd=fd)
                plan.add_symlink(target)
            name = f"level-{level:04d}-abcdefghijklmn"
            os.mkdir(name, dir_fd=fd)
            child = os.open(name, DIR_FLAGS, dir_fd=fd)
            os.close(fd)
            fd = child
        # One last file at the bottom, at the longest path of all.
        make_file(fd, "bottom.dat", 4096)
        plan.add_file(4096)
    finally:
        os.close(fd)


def build_large(root, plan):
    """About 930,000 non-directories in 69,905 folders: sixteen sub-folders a level, four
    levels, with hard and symbolic links as in wide."""
    rng = random.Random(SEED + 3)
    paths = [""]
    level = [""]
    for _ in range(4):
        next_level = []
        for parent in level:
            for i in range(16):
                path = f"{parent}/d{i:02d}" if parent else f"d{i:02d}"
                os.mkdir(path, dir_fd=root)
                next_level.append(path)
        paths.extend(next_level)
        level = next_level
    files = []  # (folder, name, size)
    per_folder = 970_000 // len(paths)
    for path in paths:
        fd = os.open(path, DIR_FLAGS, dir_fd=root) if path else os.dup(root)
        try:
            for i in range(rng.randint(per_folder - 6, per_folder + 6)):
                name = draw_name(rng, i)
                size = draw_size(rng)
                make_file(fd, name, size)
                plan.add_file(size)
                files.append((path, name, size))
        finally:
            os.close(fd)

    def file_path(entry):
        folder, name, _ = entry
        return f"{folder}/{name}" if folder else name

    for i in range(10_000):
        src = rng.choice(files)
        home = rng.choice(paths)
        dst = f"{home}/hardlink{i}" if home else f"hardlink{i}"
        os.link(file_path(src), dst, src_dir_fd=root, dst_dir_fd=root)
        plan.add_hardlink(src[2])
    for i in range(7_500):
        home = rng.choice(paths)
        target = os.path.relpath(file_path(rng.choice(files)), home or ".")
        dst = f"{home}/filelink{i}" if home else f"filelink{i}"
        os.symlink(target, dst, dir_fd=root)
        plan.add_symlink(target)


PRESETS = {"wide": build_wide, "flat": build_flat, "deep": build_deep, "large": build_large}


def measure(path):
    """Walks the tree as it is on disk, holding one descriptor per level so that
    no path is ever longer than one name. Returns the figures for --info."""
    figures = {"total": 0, "unique_total": 0, "dir_bytes": 0, "dirs": 0, "non_dirs": 0,
               "symlinks": 0, "max_depth": 0, "max_path_bytes": 0}
    seen = set()
    root_fd = os.open(path, DIR_FLAGS)
    figures["dir_bytes"] += os.fstat(root_fd).st_size
    figures["dirs"] += 1
    base = len(os.fsencode(path))
    # Each frame: descriptor, path length so far, names of subfolders still to enter.
    stack = [(root_fd, base, None)]
    while stack:
        fd, length, pending = stack[-1]
        if pending is None:
            pending = []
            with os.scandir(fd) as it:
                names = [entry.name for entry in it]
            for name in names:
                st = os.stat(name, dir_fd=fd, follow_symlinks=False)
                full = length + 1 + len(os.fsencode(name))
                figures["max_path_bytes"] = max(figures["max_path_bytes"], full)
                if stat.S_ISDIR(st.st_mode):
                    figures["dir_bytes"] += st.st_size
                    figures["dirs"] += 1
                    pending.append(name)
                    continue
                figures["total"] += st.st_size
                figures["non_dirs"] += 1
                if stat.S_ISLNK(st.st_mode):
                    figures["symlinks"] += 1
                if (st.st_dev, st.st_ino) not in seen:
                    seen.add((st.st_dev, st.st_ino))
                    figures["unique_total"] += st.st_size
            stack[-1] = (fd, length, pending)
            figures["max_depth"] = max(figures["max_depth"], len(stack) - 1)
        if pending:
            name = pending.pop()
            child = os.open(name, DIR_FLAGS, dir_fd=fd)
            stack.append((child, length + 1 + len(os.fsencode(name)), None))
        else:
            os.close(fd)
            stack.pop()
    return figures


def remove_tree(path):
    """rm -rf through descriptors: shutil.rmtree recurses once per level and
    would hit Python's recursion limit in the deep tree."""
    parent_fd = os.open(os.path.dirname(os.path.abspath(path)), DIR_FLAGS)
    stack = [(parent_fd, os.path.basename(os.path.abspath(path)), None, None)]
    while stack:
        parent, name, fd, pending = stack[-1]
        if fd is None:
            fd = os.open(name, DIR_FLAGS, dir_fd=parent)
            with os.scandir(fd) as it:
                entries = [(e.name, e.is_dir(follow_symlinks=False)) for e in it]
            pending = [n for n, is_dir in entries if is_dir]
            for n, is_dir in entries:
                if not is_dir:
                    os.unlink(n, dir_fd=fd)
            stack[-1] = (parent, name, fd, pending)
        if pending:
            stack.append((fd, pending.pop(), None, None))
        else:
            os.close(fd)
            os.rmdir(name, dir_fd=parent)
            stack.pop()
    os.close(parent_fd)


def raise_open_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard == resource.RLIM_INFINITY or soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def read_marker(marker, preset):
    try:
        with open(marker, encoding="utf-8") as f:
            info = json.load(f)
    except (OSError, ValueError):
        return None
    if info.get("preset") != preset or info.get("layout_version") != LAYOUT_VERSION:
        return None
    return info


def ensure_tree(preset, folder):
    folder = os.path.abspath(folder)
    marker = folder + ".tree.json"
    partial = folder + ".partial"
    info = read_marker(marker, preset) if os.path.isdir(folder) else None
    if info is not None:
        return info
    if os.path.lexists(folder):
        # Only ever delete what this script made: a folder with our marker.
        if not os.path.exists(marker):
            sys.exit(f"make_tree.py: {folder} exists and was not made here; remove it first")
        remove_tree(folder)
    if os.path.lexists(partial):
        remove_tree(partial)
    os.makedirs(partial)
    plan = Plan()
    root = os.open(partial, DIR_FLAGS)
    try:
        PRESETS[preset](root, plan)
    finally:
        os.close(root)
    os.rename(partial, folder)
    info = measure(folder)
    if info["total"] != plan.total:
        sys.exit(f"make_tree.py: walked {info['total']} bytes, made {plan.total}")
    info.update(preset=preset, layout_version=LAYOUT_VERSION, seed=SEED, folder=folder,
                files=plan.files, hardlinks=plan.hardlinks)
    with open(marker + ".tmp", "w", encoding="utf-8") as f:
        json.dump(info, f, indent=1)
    os.rename(marker + ".tmp", marker)
    return info


def main():
    parser = argparse.ArgumentParser(description="Build a synthetic tree for the benchmarks.")
    parser.add_argument("preset", choices=sorted(PRESETS))
    parser.add_argument("folder")
    parser.add_argument("--info", action="store_true",
                        help="print every figure as JSON, not only the total")
    args = parser.parse_args()
    raise_open_file_limit()
    info = ensure_tree(args.preset, args.folder)
    print(json.dumps(info) if args.info else info["total"])


if __name__ == "__main__":
    main()
