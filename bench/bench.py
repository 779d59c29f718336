#!/usr/bin/python3
"""Times zelvora-cli against the crash-safe floor (bench/crash_safe_floor.cpp),
the tools a user would otherwise use and the floor of a design that replaces
each archive by a synced copy, and prints one table in Markdown. The cases
run on the scratch folder's file system and on ext4, XFS and btrfs made in
image files and loop-mounted there. bench/run builds the programs and calls
this script."""

import argparse
import contextlib
import hashlib
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

MIB = 1 << 20
BLOCK = 131072
TEXT = "Bu arşiv ölçüm için yorumlandı."

# The same Info-ZIP command over every archive; the shell only feeds each
# zip its comment.
ZIP_LOOP = r"""find "$1" -type f -iname '*zip' -exec sh -c 'for f do zip -qz "$f" < "$0"; done' "$2" {} +"""
DD_FLOOR = r"""find "$1" -type f -iname '*zip' -print0 | while IFS= read -r -d '' f; do
  dd if="$f" of="$f.floor" bs=128K conv=fsync status=none && mv -f "$f.floor" "$f"; done"""
CP_FLOOR = r"""find "$1" -type f -iname '*zip' -print0 | while IFS= read -r -d '' f; do
  cp "$f" "$f.floor" && mv -f "$f.floor" "$f"; done"""
PY_ZIPFILE = r"""
import os, sys, zipfile
comment = open(sys.argv[2], 'rb').read()
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if name.lower().endswith('zip'):
            with zipfile.ZipFile(os.path.join(folder, name), 'a') as archive:
                archive.comment = comment
"""
# The durable floor without a process per archive: copy, fsync, rename.
PY_FLOOR = r"""
import os, sys
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if name.lower().endswith('zip'):
            path = os.path.join(folder, name)
            src = os.open(path, os.O_RDONLY)
            dst = os.open(path + '.floor', os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            while True:
                block = os.read(src, 131072)
                if not block:
                    break
                os.write(dst, block)
            os.fsync(dst)
            os.close(dst)
            os.close(src)
            os.rename(path + '.floor', path)
"""
# The same, with the folder synced after each rename, without which the new
# name is not on the disk: the floor of a name that survives a power cut.
PY_FLOOR_FOLDER_SYNCED = PY_FLOOR.replace(
    "            os.rename(path + '.floor', path)\n",
    "            os.rename(path + '.floor', path)\n"
    "            held = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)\n"
    "            os.fsync(held)\n"
    "            os.close(held)\n")


# The file systems that share blocks between files (reflinks); on them a copy
# can cost almost nothing, so their goal is set against the zip -z loop.
REFLINK_KINDS = ("xfs", "btrfs")
MKFS = {"ext4": ["mkfs.ext4", "-q", "-F"], "xfs": ["mkfs.xfs", "-q"], "btrfs": ["mkfs.btrfs", "-q"],
        "ntfs": ["mkntfs", "-F", "-Q", "-q"], "exfat": ["mkfs.exfat"]}
IMAGE_NAMES = {"ext4": "ext4", "xfs": "XFS", "btrfs": "btrfs", "ntfs": "NTFS (ntfs-3g)",
               "exfat": "exFAT (exfat-fuse)"}
# File systems in user space, as on a USB stick or a Windows disk: mounted by
# their FUSE server (exfat-fuse takes a block device only, so its image goes
# through a loop device). Neither swaps two names in one step, so the copy
# takes the archive's place by the second (NTFS) or third (exFAT) form. Their
# own sizes, and a goal against the durable floor on the same mount.
FUSE_MOUNT = {"ntfs": ["ntfs-3g"], "exfat": ["mount.exfat-fuse"]}
FUSE_LOOP = ("exfat",)
FUSE_SIZES = dict(large_count=20, large_mib=16, small_folders=10, small_per_folder=100)
FUSE_FLOOR_GOAL = 1.2
FAILURE_SUFFIX = " - Başarısız !"


def log(message):
    print(message, file=sys.stderr, flush=True)


def make_archive(path, payload_size):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("data.bin", os.urandom(payload_size))


def make_archive_tree(root, folders, per_folder, payload_size):
    for f in range(folders):
        folder = os.path.join(root, "folder%04d" % f)
        os.makedirs(folder)
        for i in range(per_folder):
            make_archive(os.path.join(folder, "archive%05d.zip" % i), payload_size)
    os.sync()


def archives_in(root):
    return sorted(os.path.join(folder, name)
                  for folder, _, names in os.walk(root)
                  for name in names if name.lower().endswith("zip"))


def fresh_copy(pristine, work):
    if os.path.exists(work):
        shutil.rmtree(work)
    # Blocks of its own, as a user's tree has, even where cp could share them.
    subprocess.run(["cp", "-a", "--reflink=never", pristine, work], check=True)
    os.sync()


def identities(root):
    """Which file each archive is: a rewritten archive is a new file."""
    return {path: (os.stat(path).st_dev, os.stat(path).st_ino) for path in archives_in(root)}


def prefix_digest(path, length):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while length > 0:
            block = f.read(min(length, 8 * MIB))
            if not block:
                break
            digest.update(block)
            length -= len(block)
    return digest.digest()


def timed(command, env=None, expect=0):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != expect:
        sys.exit("bench: %s exited %d\n%s" % (command[0], done.returncode,
                                              done.stderr.decode(errors="replace")))
    os.sync()  # write-back left over must not slow the next contestant
    return elapsed, done.stdout.decode(errors="replace")


def pinned(cpus):
    """The command's prefix that keeps it on the given processors."""
    return ["taskset", "-c", cpus] if cpus else []


def drop_caches():
    """Empties the page cache, so that every archive is read from the disk;
    False where this process may not (not root, or /proc/sys read-only)."""
    os.sync()
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3")
        return True
    except OSError:
        return False


def leftovers(work, pristine):
    """The files in `work` that the tree `pristine` has no file for."""
    def files(root):
        return {os.path.relpath(os.path.join(folder, name), root)
                for folder, _, names in os.walk(root) for name in names}
    return sorted(files(work) - files(pristine))


def fs_type(path):
    done = subprocess.run(["findmnt", "-n", "-o", "FSTYPE,SOURCE", "-T", path],
                          stdout=subprocess.PIPE, text=True)
    lines = done.stdout.split("\n")
    return " ".join(lines[0].split()) or "?"


# --- file systems in image files --------------------------------------------

class ImageError(Exception):
    pass


@contextlib.contextmanager
def signals_held():
    """Ctrl+C and SIGTERM wait while a file system is taken down."""
    held = {sig: signal.signal(sig, signal.SIG_IGN) for sig in (signal.SIGINT, signal.SIGTERM)}
    try:
        yield
    finally:
        for sig, handler in held.items():
            signal.signal(sig, handler)


def quietly(command):
    """Runs a command detached from the terminal, so that Ctrl+C never reaches it."""
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          start_new_session=True)


def unmount(mount_point):
    for _ in range(20):
        if quietly(["umount", mount_point]).returncode == 0:
            return
        time.sleep(0.5)
    # Still busy: detached now, the loop device goes when its last user does.
    quietly(["umount", "--lazy", mount_point])
    log("bench: %s stayed busy and was unmounted lazily" % mount_point)


def image_unavailable(kind):
    if os.geteuid() != 0:
        return "making and mounting a file system in an image file needs root"
    for tool in [MKFS[kind][0]] + FUSE_MOUNT.get(kind, [])[:1]:
        if shutil.which(tool) is None:
            return "%s is missing (scripts/packages/ lists its package)" % tool
    if kind in FUSE_MOUNT and not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing"
    return None


def mount_commands(kind, image, mount_point):
    """The commands that make the file system and mount it, and the loop
    device to detach afterwards (a list that the commands fill)."""
    make = MKFS[kind] + [image]
    if kind not in FUSE_MOUNT:
        return [make, ["mount", "-o", "loop", image, mount_point]]
    return [make, FUSE_MOUNT[kind] + [image, mount_point]]


@contextlib.contextmanager
def loop_mounted(scratch, kind, size):
    """A fresh file system of the kind in an image file in the scratch folder,
    mounted through a loop device; unmounted and removed on every way out."""
    image = os.path.join(scratch, kind + ".img")
    mount_point = os.path.join(scratch, kind)
    mounted = False
    device = None
    try:
        os.mkdir(mount_point)
        with open(image, "wb") as f:
            f.truncate(size)
        for command in mount_commands(kind, image, mount_point):
            if kind in FUSE_LOOP and command[0] in FUSE_MOUNT[kind]:
                done = quietly(["losetup", "-f", "--show", image])
                if done.returncode != 0:
                    raise ImageError("losetup failed: %s" % done.stdout.strip())
                device = done.stdout.strip().splitlines()[-1]
                command = command[:1] + [device, mount_point]
            done = quietly(command)
            if done.returncode != 0:
                raise ImageError("%s failed: %s" % (command[0], done.stdout.strip()))
        mounted = True
        yield mount_point
    finally:
        with signals_held():
            if mounted:
                unmount(mount_point)
            if device:
                quietly(["losetup", "-d", device])
            if os.path.exists(image):
                os.unlink(image)
            if os.path.isdir(mount_point) and not os.path.ismount(mount_point):
                shutil.rmtree(mount_point, ignore_errors=True)


class Place:
    """A file system the cases run on: its name in the table, the folder that
    holds the trees, and the temporary folder zelvora-cli is given there."""

    def __init__(self, root, name=None, kind=None, image=False):
        self.root = root
        self.image = image
        self.kind = kind or fs_type(root).split()[0]
        self.name = name or self.kind
        self.temp = os.path.join(root, "tmp")
        os.makedirs(self.temp, exist_ok=True)

    def path(self, name):
        return os.path.join(self.root, name)


class Bench:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.cli = args.cli
        self.place = None  # the file system of the cases now running
        self.comment_file = os.path.join(scratch, "comment.txt")
        with open(self.comment_file, "w", encoding="utf-8") as f:
            f.write(TEXT)
        self.text_bytes = TEXT.encode("cp1254")
        self.stamped = None  # the comment bytes zelvora-cli writes, learnt from its first run
        self.rows = []
        self.images = []  # the file systems made in image files and mounted

    def env(self, temp=None):
        env = dict(os.environ)
        env["TMPDIR"] = temp or self.place.temp
        return env

    def project(self, folder, temp=None, expect=0, cpus=None):
        return timed(pinned(cpus) + [self.cli, "--comment", TEXT, folder + "/"],
                     env=self.env(temp), expect=expect)

    def shell(self, script, folder):
        return timed(["bash", "-c", script, "bench", folder, self.comment_file])[0]

    def python(self, script, folder):
        return timed(["/usr/bin/python3", "-c", script, folder, self.comment_file])[0]

    # --- checks: a fast wrong result must not pass -------------------------

    def check_comment(self, path, comment):
        if self.stamped is None:
            if not comment.startswith(self.text_bytes + b"\r\n\r\n"):
                sys.exit("bench: %s carries the comment %r" % (path, comment))
            self.stamped = comment
        if comment != self.stamped:
            sys.exit("bench: %s carries the comment %r" % (path, comment))

    def check_project(self, report, work, pristine, count, commented=None,
                      pristine_stamped=False):
        """The summary and the failure lines (one for each archive that
        already had a comment), then the tree as check_stamped_tree does."""
        commented = count if commented is None else commented
        summary = "Bulunan %d adet zip dosyasından, %d tanesine yorum eklendi." % (count, commented)
        failures = sum(line.endswith(FAILURE_SUFFIX) for line in report.split("\n"))
        if summary not in report or failures != count - commented:
            sys.exit("bench: unexpected report from zelvora-cli:\n" + report)
        self.check_stamped_tree(work, pristine, count, "zelvora-cli", pristine_stamped)

    def check_stamped_tree(self, work, pristine, count, what, pristine_stamped=False):
        """The comment of every archive, no file that the tree did not have,
        and three samples byte for byte: the old content, the length, the
        comment (or, over a tree stamped before, the old content unchanged)."""
        paths = archives_in(work)
        if len(paths) != count:
            sys.exit("bench: %s left %d archives instead of %d" % (what, len(paths), count))
        for path in paths:
            with zipfile.ZipFile(path) as archive:
                self.check_comment(path, archive.comment)
        extra = leftovers(work, pristine)
        if extra:
            sys.exit("bench: %s left %d files behind, %s first" % (what, len(extra), extra[0]))
        for sample in {paths[0], paths[len(paths) // 2], paths[-1]}:
            original = os.path.join(pristine, os.path.relpath(sample, work))
            with open(original, "rb") as f:
                before = f.read()
            with open(sample, "rb") as f:
                after = f.read()
            length = len(self.stamped).to_bytes(2, "little")
            expected = before if pristine_stamped else before[:-2] + length + self.stamped
            if after != expected:
                sys.exit("bench: %s made of %s something else than its original with the "
                         "comment" % (what, sample))
            with zipfile.ZipFile(sample) as archive:
                if archive.testzip() is not None:
                    sys.exit("bench: %s fails its CRC test" % sample)

    def check_peer(self, work, count, commented, what):
        paths = archives_in(work)
        if len(paths) != count:
            sys.exit("bench: %s left %d archives instead of %d" % (what, len(paths), count))
        for path in paths:
            with zipfile.ZipFile(path) as archive:
                if bool(archive.comment) != commented:
                    sys.exit("bench: %s left %s with the comment %r" % (what, path, archive.comment))

    # --- the cases --------------------------------------------------------

    def contest(self, name, pristine, contestants, runs, prepare=None, changes=True):
        """Runs one warm-up of the project, then `runs` rounds of all
        contestants, each on a fresh copy (one for all when no contestant
        `changes` the tree, as over a stamped one), then handed to `prepare`,
        if given; returns the medians."""
        work = self.place.path("work")
        times = {label: [] for label, _, _ in contestants}
        if not changes:
            fresh_copy(pristine, work)
        for round_ in range(runs + 1):
            # Each round starts with another contestant, so that none always
            # follows the same one.
            shift = round_ % len(contestants)
            for label, run, check in contestants[shift:] + contestants[:shift]:
                if round_ == 0 and label != "project":
                    continue
                if changes:
                    fresh_copy(pristine, work)
                if prepare:
                    prepare()
                elapsed, report = run(work)
                check(work, report)
                if round_ > 0:
                    times[label].append(elapsed)
                log("  %s, %s %s %s: %.3f s" % (name, self.place.name,
                                                "warm-up" if round_ == 0 else "run %d" % round_,
                                                label, elapsed))
        shutil.rmtree(work)
        return {label: statistics.median(values) for label, values in times.items()}

    def contestants(self, pristine, count, floor_script, floor_runner):
        def project(work):
            return self.project(work)

        def check_project(work, report):
            self.check_project(report, work, pristine, count)

        def peer(runner, script):
            return lambda work: (runner(script, work), "")

        def checked(what, commented):
            return lambda work, _: self.check_peer(work, count, commented, what)

        return [
            ("project", project, check_project),
            ("zip -z loop", peer(self.shell, ZIP_LOOP), checked("zip -z", True)),
            ("durable floor", peer(floor_runner, floor_script), checked("floor", False)),
        ]

    def large(self):
        a = self.args
        count = a.large_count
        log("large on %s: %d archives of %d MiB" % (self.place.name, count, a.large_mib))
        pristine = self.place.path("large")
        make_archive_tree(pristine, 1, count, a.large_mib * MIB - 200)
        contestants = self.contestants(pristine, count, DD_FLOOR, self.shell)
        contestants.append(("cp + mv", lambda w: (self.shell(CP_FLOOR, w), ""),
                            lambda w, _: self.check_peer(w, count, False, "cp")))
        medians = self.contest("large", pristine, contestants, a.runs)
        label = "large %d x %d MiB, %s" % (count, a.large_mib, self.place.name)
        reflinks = self.place.kind in REFLINK_KINDS
        floor = "durable floor (dd fsync + mv)"
        self.add(label, medians["project"], "zip -z loop", medians["zip -z loop"],
                 0.10 if reflinks else None)
        self.add(label, medians["project"], floor, medians["durable floor"],
                 None if reflinks else self.floor_goal(0.85))
        cp = "cp + mv, no sync" + (" (cp shares the blocks)" if reflinks else "")
        self.add(label, medians["project"], cp, medians["cp + mv"], None)
        if reflinks:
            self.add(label + ": copy_file_range alone, a call per 128 KiB block",
                     self.in_system_copies(pristine, BLOCK), "a call per archive",
                     self.in_system_copies(pristine, a.large_mib * MIB), None)
        self.tmpfs_variant(label, pristine, count, floor, medians["durable floor"])
        self.second_run(pristine, count)
        shutil.rmtree(pristine)
        os.sync()

    def in_system_copies(self, pristine, chunk):
        """The seconds that the copies inside the system alone take, `chunk`
        bytes per call, of every archive into a new file beside it (the
        median of the runs)."""
        work = self.place.path("work")
        values = []
        for _ in range(self.args.runs):
            fresh_copy(pristine, work)
            start = time.monotonic()
            for path in archives_in(work):
                with open(path, "rb") as src, open(path + ".calls", "xb") as dst:
                    while os.copy_file_range(src.fileno(), dst.fileno(), chunk):
                        pass
            values.append(time.monotonic() - start)
        shutil.rmtree(work)
        return statistics.median(values)

    def tmpfs_folder(self):
        """A temporary folder on tmpfs, another file system than the trees'."""
        base = "/dev/shm"
        if not os.path.isdir(base) or not os.access(base, os.W_OK):
            return None
        if os.stat(base).st_dev == os.stat(self.place.root).st_dev:
            return None
        stats = os.statvfs(base)
        if stats.f_bavail * stats.f_frsize < 4 * self.args.large_mib * MIB:
            return None
        return tempfile.mkdtemp(prefix="zelvora-bench.", dir=base)

    def tmpfs_variant(self, label, pristine, count, peer_name, peer):
        """The project alone with TMPDIR on tmpfs: the copy is made beside
        each archive then."""
        label += ", TMPDIR on tmpfs"
        other = self.tmpfs_folder()
        if not other:
            self.rows.append((label, "skipped", "no tmpfs with room at /dev/shm", "", "", ""))
            return
        work = self.place.path("work")
        values = []
        try:
            for run in range(self.args.other_runs):
                fresh_copy(pristine, work)
                elapsed, report = self.project(work, temp=other)
                self.check_project(report, work, pristine, count)
                values.append(elapsed)
                log("  %s run %d: %.3f s" % (label, run + 1, elapsed))
        finally:
            shutil.rmtree(other, ignore_errors=True)
        shutil.rmtree(work)
        self.add(label, statistics.median(values), peer_name, peer, None)

    def second_run(self, pristine, count):
        """A run, then a second one over the tree it stamped, where every
        archive has its comment already."""
        a = self.args
        work = self.place.path("work")
        firsts, seconds, rewritten = [], [], []
        for run in range(a.runs):
            fresh_copy(pristine, work)
            first, report = self.project(work)
            self.check_project(report, work, pristine, count)
            before = identities(work)
            second, report = self.project(work, expect=1)
            self.check_project(report, work, pristine, count, commented=0)
            after = identities(work)
            rewritten.append(sum(before[path] != after.get(path) for path in before))
            firsts.append(first)
            seconds.append(second)
            log("  second run, %s run %d: first %.3f s, second %.3f s, %d archives rewritten"
                % (self.place.name, run + 1, first, second, rewritten[-1]))
        shutil.rmtree(work)
        label = "second run over stamped %d x %d MiB, %s" % (count, a.large_mib, self.place.name)
        self.add(label, statistics.median(seconds), "first run", statistics.median(firsts), 0.05)
        self.rows.append((label + ": archives rewritten", "%d of %d" % (max(rewritten), count),
                          "", "", "info", ""))

    def small(self):
        a = self.args
        count = a.small_folders * a.small_per_folder
        log("small on %s: %d archives of about 4 KiB in %d folders"
            % (self.place.name, count, a.small_folders))
        pristine = self.place.path("small")
        make_archive_tree(pristine, a.small_folders, a.small_per_folder, 3980)
        contestants = self.contestants(pristine, count, PY_FLOOR, self.python)
        contestants.append(("python zipfile", lambda w: (self.python(PY_ZIPFILE, w), ""),
                            lambda w, _: self.check_peer(w, count, True, "zipfile")))
        fuse = self.place.kind in FUSE_MOUNT
        if fuse:
            contestants.append(("folder synced", lambda w: (self.python(PY_FLOOR_FOLDER_SYNCED, w), ""),
                                lambda w, _: self.check_peer(w, count, False, "floor")))
        medians = self.contest("small", pristine, contestants, a.runs)
        label = "small %d x 4 KiB, %s" % (count, self.place.name)
        floor = "durable floor (in-process fsync + rename)"
        self.add(label, medians["project"], "find -exec zip -z", medians["zip -z loop"],
                 None if fuse else 0.30)
        # On a file system in user space the goal is set against the floor
        # whose names survive a power cut, as the run's do.
        self.add(label, medians["project"], floor, medians["durable floor"],
                 None if fuse else 0.40)
        if fuse:
            self.add(label, medians["project"], "durable floor, folder synced after each rename",
                     medians["folder synced"], FUSE_FLOOR_GOAL)
        self.add(label, medians["project"], "python zipfile, one process",
                 medians["python zipfile"], None)
        self.tmpfs_variant(label, pristine, count, floor, medians["durable floor"])
        shutil.rmtree(pristine)
        os.sync()

    def walk(self):
        a = self.args
        count = a.walk_folders * a.walk_per_folder
        log("walk: %d files in %d folders" % (count, a.walk_folders))
        root = self.place.path("walk")
        for f in range(a.walk_folders):
            folder = os.path.join(root, "folder%04d" % f)
            os.makedirs(folder)
            for i in range(a.walk_per_folder):
                open(os.path.join(folder, "file%04d.txt" % i), "wb").close()
        os.sync()
        find = ["bash", "-c", 'find "$1" -type f | wc -l', "bench", root]
        times = {"project": [], "find": []}
        for round_ in range(a.walk_runs + 1):
            elapsed, report = self.project(root)
            for line in ("Bulunan Alt Klasör Sayısı : %d" % a.walk_folders,
                         "Bulunan Dosya Sayısı : %d" % count):
                if line not in report:
                    sys.exit("bench: unexpected report from zelvora-cli:\n" + report)
            found_time, found = timed(find)
            if int(found) != count:
                sys.exit("bench: find counted %s files" % found.strip())
            if round_ > 0:
                times["project"].append(elapsed)
                times["find"].append(found_time)
            log("  walk %s: project %.3f s, find %.3f s"
                % ("warm-up" if round_ == 0 else "run %d" % round_, elapsed, found_time))
        shutil.rmtree(root)
        os.sync()
        self.add("walk %d files, %d folders, %s" % (count, a.walk_folders, self.place.name),
                 statistics.median(times["project"]), "find -type f | wc -l",
                 statistics.median(times["find"]), 1.3)

    def peak_rss_kib(self, pristine, count):
        """zelvora-cli's peak resident set over a fresh copy of the tree, its
        result checked as in every case."""
        work = self.place.path("work-memory")
        fresh_copy(pristine, work)
        done = subprocess.run(["/usr/bin/time", "-v", self.cli, "--comment", TEXT, work + "/"],
                              env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit("bench: zelvora-cli exited %d\n%s" % (done.returncode, done.stderr.decode()))
        self.check_project(done.stdout.decode(errors="replace"), work, pristine, count)
        shutil.rmtree(work)
        match = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        return int(match.group(1))

    def median_rss_kib(self, pristine, count, runs):
        return statistics.median(self.peak_rss_kib(pristine, count) for _ in range(runs))

    def memory_row(self, case, grown, base):
        self.rows.append((case, "%d KiB" % grown, "%d KiB" % base, "%+d KiB" % (grown - base),
                          "<= +1024 KiB", "yes" if grown - base <= 1024 else "NO"))

    def memory(self):
        a = self.args
        few = a.small_per_folder
        many = a.small_folders * a.small_per_folder
        log("memory: one archive of %d MiB and of 1 MiB; %d and %d archives"
            % (a.big_mib, few, many))
        trees = {name: self.place.path("memory-" + name) for name in ("small", "big", "few", "many")}
        make_archive_tree(trees["small"], 1, 1, MIB - 200)
        make_archive_tree(trees["big"], 1, 1, a.big_mib * MIB - 200)
        make_archive_tree(trees["few"], 1, few, 3980)
        make_archive_tree(trees["many"], a.small_folders, a.small_per_folder, 3980)
        rss = {"small": self.median_rss_kib(trees["small"], 1, a.runs),
               "big": self.peak_rss_kib(trees["big"], 1),
               "few": self.median_rss_kib(trees["few"], few, a.runs),
               "many": self.median_rss_kib(trees["many"], many, a.runs)}
        for tree in trees.values():
            shutil.rmtree(tree)
        os.sync()
        log("  peak RSS: %s" % ", ".join("%s %d KiB" % item for item in rss.items()))
        self.memory_row("memory, peak RSS %d MiB vs 1 MiB archive" % a.big_mib,
                        rss["big"], rss["small"])
        self.memory_row("memory, peak RSS %d vs %d archives" % (many, few), rss["many"], rss["few"])

    def responsiveness(self):
        a = self.args
        log("responsiveness on %s: one archive of %d MiB" % (self.place.name, a.big_mib))
        folder = self.place.path("one-big")
        os.makedirs(folder)
        archive = os.path.join(folder, "big.zip")
        make_archive(archive, a.big_mib * MIB - 200)
        os.sync()
        size = os.path.getsize(archive)
        kept = prefix_digest(archive, size - 2)
        # The probe hands its comment to the core as it is: the bytes
        # zelvora-cli wrote when it ran before, else the bare text.
        comment = self.stamped or self.text_bytes
        done = subprocess.run([a.probe.encode(), archive.encode(), comment], env=self.env(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit("bench: block-probe failed\n%s%s" % (done.stdout.decode(), done.stderr.decode()))
        probe = json.loads(done.stdout)
        log("  probe: " + done.stdout.decode().strip())
        # The probe stamps through the core, then copies the result once more:
        # the original's bytes, the length, the comment.
        with open(archive, "rb") as f:
            f.seek(size - 2)
            end = f.read()
        if (prefix_digest(archive, size - 2) != kept
                or end != len(comment).to_bytes(2, "little") + comment):
            sys.exit("bench: %s is not its original with the comment" % archive)
        shutil.rmtree(folder)
        os.sync()
        label = "responsiveness, %d MiB archive, %s" % (a.big_mib, self.place.name)
        # Where blocks are shared they go in by steps of many blocks, each
        # followed by a processing: fewer processings than blocks there.
        shared = self.place.kind in REFLINK_KINDS
        self.rows.append((label + ": processings vs blocks", str(probe["processings"]),
                          "%d blocks" % probe["blocks"],
                          "%.3f" % (probe["processings"] / probe["blocks"]),
                          "info" if shared else "= 1.000",
                          "" if shared else
                          "yes" if probe["processings"] == probe["blocks"] else "NO"))
        longest, block = probe["max_ms"], probe["block_max_ms"]
        self.rows.append((label + ": longest interval, sync and rename included",
                          "%.2f ms" % longest, "longest block read + write %.2f ms" % block,
                          "%.1f" % (longest / block), "<= 3.0",
                          "yes" if longest <= 3 * block else "NO"))
        self.rows.append((label + ": median interval", "%.3f ms" % probe["p50_ms"],
                          "median block read + write %.3f ms" % probe["block_p50_ms"],
                          "%.2f" % (probe["p50_ms"] / probe["block_p50_ms"]), "info", ""))
        floor_end = probe["floor_sync_ms"] + probe["floor_rename_ms"]
        self.rows.append((label + ": after the last block (sync, rename)",
                          "%.0f ms" % probe["tail_ms"],
                          "floor's fsync + rename %.0f ms" % floor_end,
                          "%.2f" % (probe["tail_ms"] / floor_end), "info", ""))

    # --- against the crash-safe floor -----------------------------------------

    def crash_safe_floor(self, work, cpus, per_folder):
        """The floor over `work` (bench/crash_safe_floor.cpp), with the bytes
        zelvora-cli wrote as its comment."""
        comment = os.path.join(self.scratch, "stamped-comment.bin")
        if not os.path.exists(comment):
            with open(comment, "wb") as f:
                f.write(self.stamped)
        command = pinned(cpus) + [self.args.floor]
        command += ["--folder-sync-per-folder"] if per_folder else []
        return timed(command + [comment, work])

    def check_floor(self, output, work, pristine, count, rerun):
        expected = "stamped %d skipped %d" % ((0, count) if rerun else (count, 0))
        if output.strip() != expected:
            sys.exit("bench: the crash-safe floor said %r, not %r" % (output.strip(), expected))
        self.check_stamped_tree(work, pristine, count, "the crash-safe floor", rerun)

    def floor_workload(self, label, pristine, count, goal, rerun=False):
        """zelvora-cli against the floor with a folder sync per archive and
        per folder, in interleaved rounds: with a warm cache and a cold one,
        on every core and on two."""
        a = self.args
        conditions = [(cache, cpus) for cache in ("warm", "cold") for cpus in (None, "0,1")]
        for cache, cpus in conditions:
            where = "%s, %s cache, %s" % (self.place.name, cache,
                                          "2 cores" if cpus else "%d cores" % os.cpu_count())
            if cache == "cold" and not drop_caches():
                self.rows.append(("%s, %s" % (label, where), "skipped",
                                  "dropping the page cache needs root", "", "", ""))
                log("bench: %s, %s skipped: dropping the page cache needs root" % (label, where))
                continue

            def project(work, cpus=cpus):
                return self.project(work, expect=1 if rerun else 0, cpus=cpus)

            def check_project(work, report):
                self.check_project(report, work, pristine, count, commented=0 if rerun else None,
                                   pristine_stamped=rerun)

            def floor(per_folder, cpus=cpus):
                return lambda work: self.crash_safe_floor(work, cpus, per_folder)

            def check_floor(work, output):
                self.check_floor(output, work, pristine, count, rerun)

            contestants = [("project", project, check_project),
                           ("floor", floor(False), check_floor),
                           ("floor per folder", floor(True), check_floor)]
            medians = self.contest(label + ", " + cache + (", taskset -c " + cpus if cpus else ""),
                                   pristine, contestants, a.runs,
                                   prepare=drop_caches if cache == "cold" else None,
                                   changes=not rerun)
            case = "%s, %s" % (label, where)
            self.add(case, medians["project"], "crash-safe floor, a folder sync per archive",
                     medians["floor"], goal)
            self.add(case, medians["project"], "the same, a folder sync per folder",
                     medians["floor per folder"], None)

    def floor(self):
        a = self.args
        count = a.small_folders * a.small_per_folder
        log("floor on %s: %d archives of 4 KiB, %d of %d MiB, a re-run over %d"
            % (self.place.name, count, a.large_count, a.large_mib, count))
        small = self.place.path("floor-small")
        make_archive_tree(small, a.small_folders, a.small_per_folder, 3980)
        self.floor_workload("floor: small %d x 4 KiB" % count, small, count, 1.0)
        large = self.place.path("floor-large")
        make_archive_tree(large, 1, a.large_count, a.large_mib * MIB - 200)
        self.floor_workload("floor: large %d x %d MiB" % (a.large_count, a.large_mib), large,
                            a.large_count, 1.0 if self.place.kind in REFLINK_KINDS else 1.05)
        shutil.rmtree(large)
        self.rerun_workload(small, count)
        shutil.rmtree(small)
        os.sync()

    def rerun_workload(self, small, count):
        stamped = self.place.path("floor-stamped")
        fresh_copy(small, stamped)
        _, report = self.project(stamped)
        self.check_project(report, stamped, small, count)
        self.floor_workload("floor: re-run over stamped %d x 4 KiB" % count, stamped, count, 1.5,
                            rerun=True)
        shutil.rmtree(stamped)

    def rerun(self):
        """The floor's re-run case alone."""
        count = self.args.small_folders * self.args.small_per_folder
        log("re-run on %s: %d archives of 4 KiB" % (self.place.name, count))
        small = self.place.path("floor-small")
        make_archive_tree(small, self.args.small_folders, self.args.small_per_folder, 3980)
        self.rerun_workload(small, count)
        shutil.rmtree(small)
        os.sync()

    # --- system calls ----------------------------------------------------------

    def system_calls(self, folder, expect):
        """The system calls of one run of zelvora-cli over `folder`, its
        threads included (strace -c -f)."""
        counts = os.path.join(self.scratch, "strace.txt")
        command = ["strace", "-f", "-c", "-o", counts, self.cli, "--comment", TEXT, folder + "/"]
        done = subprocess.run(command, env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
        if done.returncode != expect:
            sys.exit("bench: zelvora-cli under strace exited %d\n%s"
                     % (done.returncode, done.stderr.decode(errors="replace")))
        with open(counts) as f:
            total = [line.split() for line in f if line.rstrip().endswith(" total")]
        os.unlink(counts)
        return int(total[-1][3]), done.stdout.decode(errors="replace")

    def calls(self):
        """The system calls per archive of a first run and of a re-run over
        archives that all have their comment: the difference between 100
        archives and 1, over 99."""
        if shutil.which("strace") is None:
            self.rows.append(("system calls", "skipped", "strace is missing", "", "", ""))
            return
        log("calls on %s: strace -c -f over 1 and 100 archives" % self.place.name)
        measured = {}
        for count in (1, 100):
            pristine = self.place.path("calls-%d" % count)
            work = self.place.path("calls-work")
            make_archive_tree(pristine, 1, count, 3980)
            fresh_copy(pristine, work)
            first, report = self.system_calls(work, 0)
            self.check_project(report, work, pristine, count)
            again, report = self.system_calls(work, 1)
            self.check_project(report, work, pristine, count, commented=0)
            measured[count] = (first, again)
            shutil.rmtree(work)
            shutil.rmtree(pristine)
        for index, run in enumerate(("first run", "re-run over commented archives")):
            one, hundred = measured[1][index], measured[100][index]
            self.rows.append(("system calls per archive, %s, %s" % (run, self.place.name),
                              "%.1f" % ((hundred - one) / 99),
                              "a run over 1 archive: %d calls" % one, "", "info", ""))

    # --- the table --------------------------------------------------------

    def floor_goal(self, local):
        """On a file system in user space every step goes through its server:
        the goal there is to stay near the durable floor on the same mount."""
        return FUSE_FLOOR_GOAL if self.place.kind in FUSE_MOUNT else local

    def add(self, case, project, peer_name, peer, goal):
        ratio = project / peer
        met = "" if goal is None else ("yes" if ratio <= goal else "NO")
        self.rows.append((case, "%.3f s" % project, "%s %.3f s" % (peer_name, peer),
                          "%.2f" % ratio, "info" if goal is None else "<= %.2f" % goal, met))

    def print_table(self):
        header = ("case", "project", "peer", "ratio", "goal", "met")
        rows = [tuple(cell.replace("|", "\\|") for cell in row) for row in self.rows]
        widths = [max(len(row[i]) for row in rows + [header]) for i in range(6)]
        lines = ["| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |"
                 for row in [header] + rows]
        lines.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
        print("\n".join(lines))

    # --- the file systems ---------------------------------------------------

    def run_cases(self, place, cases):
        self.place = place
        for case in cases:
            getattr(self, case)()

    def on_image(self, kind, cases):
        if not cases:
            return
        name = IMAGE_NAMES[kind]
        reason = image_unavailable(kind)
        if reason is None:
            log("bench: %s in a loop-mounted image file" % name)
            saved = vars(self.args).copy()
            if kind in FUSE_MOUNT and not self.args.quick:
                vars(self.args).update(FUSE_SIZES)
            size = (2 * self.args.large_count * self.args.large_mib + 1024 if kind in FUSE_MOUNT
                    else self.args.image_mib)
            try:
                with loop_mounted(self.scratch, kind, size * MIB) as root:
                    self.images.append(name)
                    self.run_cases(Place(root, name, kind, image=True), cases)
                return
            except ImageError as error:
                reason = str(error)
            finally:
                vars(self.args).update(saved)
        log("bench: the %s cases are skipped: %s" % (name, reason))
        self.rows.append(("%s: %s" % (name, ", ".join(cases)), "skipped", reason, "", "", ""))


# Cases that run on the scratch folder's file system only: the walk and the
# memory do not depend on where the archives lie.
SCRATCH_ONLY = ("walk", "memory", "calls")
# The file systems in image files that the crash-safe floor runs on.
FLOOR_KINDS = ("ext4", "xfs", "btrfs")


def cases_on_image(kind, cases):
    """The floor runs on file systems in image files of its own kinds, where
    nothing else writes meanwhile; the ext4 image is made for it alone."""
    def wanted(case):
        if case in SCRATCH_ONLY:
            return False
        if case in ("floor", "rerun"):
            return kind in FLOOR_KINDS
        return kind != "ext4"
    return [case for case in cases if wanted(case)]


def machine(scratch):
    cpu = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return "%d cores (%s), scratch on %s" % (os.cpu_count(), cpu, fs_type(scratch))


def stop_on_signal(signum, _frame):
    # Ends the run through every cleanup, as Ctrl+C does.
    sys.exit("bench: stopped by signal %d" % signum)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scratch-parent", default=os.environ.get("HOME", "."),
                        help="where the scratch folder goes: a folder on the disk "
                             "that holds the user's archives (default: $HOME)")
    parser.add_argument("--floor", required=True)
    parser.add_argument("--only", default="floor,calls,large,small,walk,memory,responsiveness",
                        help="comma-separated cases to run (default: all but rerun); large "
                             "includes the second run over the stamped tree; rerun is "
                             "the re-run against the floor alone, which floor includes")
    parser.add_argument("--file-systems", default="scratch,ext4,xfs,btrfs,ntfs,exfat",
                        help="comma-separated file systems to run the cases on: scratch "
                             "(the scratch folder's own), ext4, xfs, btrfs, ntfs (ntfs-3g), "
                             "exfat (exfat-fuse) (default: all)")
    parser.add_argument("--quick", action="store_true",
                        help="small sizes and one run, to try the benchmark out")
    args = parser.parse_args()
    sizes = dict(runs=3, other_runs=2, large_count=20, large_mib=64, small_folders=100,
                 small_per_folder=100, walk_folders=2000, walk_per_folder=100, walk_runs=5,
                 big_mib=1024)
    if args.quick:
        sizes = dict(runs=1, other_runs=1, large_count=4, large_mib=8, small_folders=10,
                     small_per_folder=20, walk_folders=50, walk_per_folder=100, walk_runs=1,
                     big_mib=64)
    vars(args).update(sizes)
    # Room for the large trees and the probe's three copies of its archive.
    args.image_mib = 2 * args.large_count * args.large_mib + 4 * args.big_mib + 1024
    cases = args.only.split(",")
    file_systems = args.file_systems.split(",")
    known = {"floor", "rerun", "calls", "large", "small", "walk", "memory", "responsiveness"}
    if not set(cases) <= known or not set(file_systems) <= {"scratch", *MKFS}:
        parser.error("unknown case or file system")

    stats = os.statvfs(args.scratch_parent)
    need = (2 * args.large_count * args.large_mib + 2 * args.big_mib + 200) * MIB
    if set(file_systems) - {"scratch"}:
        need += args.image_mib * MIB
    if stats.f_bavail * stats.f_frsize < need + (1 << 30):
        sys.exit("bench: %s needs %d MiB free" % (args.scratch_parent, need // MIB + 1024))
    if stats.f_favail < args.walk_folders * args.walk_per_folder + 50000:
        sys.exit("bench: %s has too few free inodes" % args.scratch_parent)

    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    scratch = tempfile.mkdtemp(prefix="zelvora-bench.", dir=args.scratch_parent)
    started = time.perf_counter()
    load_at_start = os.getloadavg()[0]
    try:
        bench = Bench(args, scratch)
        log("bench: %s" % machine(scratch))
        for fs in file_systems:
            if fs == "scratch":
                on_scratch = [case for case in cases if case not in ("floor", "rerun")]
                bench.run_cases(Place(scratch), on_scratch)
            else:
                bench.on_image(fs, cases_on_image(fs, cases))
        mounted = " and ".join(bench.images)
        print("zelvora-cli benchmark%s: %s%s; medians of %d runs (walk %d, TMPDIR on tmpfs %d) "
              "after a warm-up; %.0f s in all; load average %.1f at the start, %.1f at the end"
              % (" (quick sizes)" if args.quick else "", machine(scratch),
                 ", %s in loop-mounted image files there" % mounted if mounted else "",
                 args.runs, args.walk_runs, args.other_runs, time.perf_counter() - started,
                 load_at_start, os.getloadavg()[0]))
        bench.print_table()
    except KeyboardInterrupt:
        sys.exit("bench: stopped by Ctrl+C")
    finally:
        with signals_held():
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
