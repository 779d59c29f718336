"""Folders in which someone has put files and links under the names that a
copy could take. The writer never opens, follows or replaces any of them:
the victim that the links point at stays untouched, the archive is stamped
under another name, and when every name it may try is taken the archive is
reported and left alone.

The names in the temporary folder are known in advance (temp_name_forecast
prints the draws of each millisecond); inotify shows that the run creates
none of them, since its copy goes beside the archive.
"""

import ctypes
import os
import stat
import struct
import subprocess
import time
import unittest

import archives
import reltools
from archives import zip_bytes
from reltools import FAILED_WITH_CODE, scratch_folder, snapshot

FORECAST = os.environ["ZELVORA_TEMP_NAME_FORECAST"]
TEXT = "düşman klasör"
DAY_MS = 24 * 60 * 60 * 1000
ATTEMPTS = 100  # names the writer tries before it gives up


def now_ms():
    return int(time.time() * 1000) % DAY_MS


def forecast(first_ms, count, draws):
    """For each millisecond from first_ms, the writer's first `draws` names."""
    output = subprocess.run(
        [FORECAST, str(first_ms), str(count), str(draws)], check=True, capture_output=True
    ).stdout
    return [line.split() for line in output.splitlines()]


class CreatedNames:
    """The names created in a folder from now on, as inotify reports them.
    Moves and deletions are watched too, only so that two creations of the
    same name in a row are not merged into one event."""

    IN_CREATE, IN_MOVED_FROM, IN_DELETE = 0x100, 0x40, 0x200

    def __init__(self, folder):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        mask = self.IN_CREATE | self.IN_MOVED_FROM | self.IN_DELETE
        if self.fd < 0 or libc.inotify_add_watch(self.fd, folder, mask) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def collect(self):
        data = b""
        while True:
            try:
                data += os.read(self.fd, 65536)
            except BlockingIOError:
                break
        os.close(self.fd)
        names, offset = [], 0
        while offset < len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, offset)
            if mask & self.IN_CREATE:
                names.append(data[offset + 16 : offset + 16 + length].rstrip(b"\0"))
            offset += 16 + length
        return names


class Hostility:
    """Occupies names with the four kinds of entry that a careless create
    would harm: a file of someone else, a symbolic link and a hard link to
    the victim, and a dangling link to where the victim could be created."""

    OTHER_FILE = b"someone else's temporary file\n"

    def __init__(self, scratch):
        self.victim = os.path.join(scratch, b"victim.txt")
        reltools.write_file(self.victim, b"someone's precious file\n", 0o644)
        self.absent = os.path.join(scratch, b"never-created")
        self.victim_before = os.lstat(self.victim)
        self.kinds = [self.make_file, self.make_symlink, self.make_hard_link, self.make_dangling]
        self.occupied = {}

    def make_file(self, path):
        reltools.write_file(path, self.OTHER_FILE)
        return ("file", self.OTHER_FILE)

    def make_symlink(self, path):
        os.symlink(self.victim, path)
        return ("link", self.victim)

    def make_hard_link(self, path):
        os.link(self.victim, path)
        return ("hard link", self.victim_before.st_ino)

    def make_dangling(self, path):
        os.symlink(self.absent, path)
        return ("link", self.absent)

    def occupy(self, paths):
        for path in paths:
            if path not in self.occupied:
                kind = self.kinds[len(self.occupied) % len(self.kinds)]
                self.occupied[path] = kind(path)

    @staticmethod
    def entry(path):
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            return ("link", os.readlink(path))
        if info.st_nlink > 1:
            return ("hard link", info.st_ino)
        with open(path, "rb") as f:
            return ("file", f.read())

    def check_untouched(self, test):
        with open(self.victim, "rb") as f:
            test.assertEqual(f.read(), b"someone's precious file\n")
        now = os.lstat(self.victim)
        for field in ("st_ino", "st_mode", "st_size", "st_mtime_ns"):
            test.assertEqual(getattr(now, field), getattr(self.victim_before, field), field)
        test.assertFalse(os.path.lexists(self.absent), "a dangling link was followed")
        for path, entry in self.occupied.items():
            test.assertEqual(self.entry(path), entry, path)


def make_archives(folder, count):
    os.mkdir(folder)
    paths = [os.path.join(folder, b"a%d.zip" % i) for i in range(count)]
    for path in paths:
        reltools.write_file(path, zip_bytes([("a", path)]))
    return paths


class HostileTemporaryFolder(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.comment = reltools.composed_comment(TEXT, self.scratch)
        self.fs = self.enterContext(reltools.fast_file_system(self.scratch, b"fs"))
        self.temp = os.path.join(self.fs, b"tmp")
        os.mkdir(self.temp, 0o1777)
        self.hostility = Hostility(self.fs)

    def occupy_temp_names(self, first_ms, count, draws):
        names = [n for line in forecast(first_ms, count, draws) for n in line]
        self.hostility.occupy([os.path.join(self.temp, n) for n in names])

    def test_names_taken_change_nothing_since_the_folder_is_not_used(self):
        """The copy is made beside the archive, never in the temporary
        folder, so that nobody who may write there can swap it."""
        draws = len(self.hostility.kinds)
        self.occupy_temp_names(now_ms(), 8000, draws)
        paths = make_archives(os.path.join(self.fs, b"tree"), 3)
        watch = CreatedNames(self.temp)

        run = reltools.run_cli([b"--comment", TEXT, os.path.join(self.fs, b"tree/")], self.temp)

        self.assertEqual(watch.collect(), [], "the run created a name in the temporary folder")
        self.assertEqual(run.status, 0, run)
        for path in paths:
            archives.check_with_readers(self, path, self.comment)
        self.hostility.check_untouched(self)
        occupied_names = sorted(os.path.basename(p) for p in self.hostility.occupied)
        self.assertEqual(sorted(os.listdir(self.temp)), occupied_names)


class HostileFolderBesideTheArchive(unittest.TestCase):
    """The copy is made in the archive's folder and named only right before
    it takes the archive's place, with the program's process id and a
    number: ".<pid>-<n>-VEXA.temp"; those names are taken here."""

    def setUp(self):
        if not reltools.can_mount():
            self.skipTest("needs root and tmpfs for a temporary folder on another file system")
        self.scratch = self.enterContext(scratch_folder())
        self.comment = reltools.composed_comment(TEXT, self.scratch)
        self.hostility = Hostility(self.scratch)
        self.tree = os.path.join(self.scratch, b"tree")
        (self.archive,) = make_archives(self.tree, 1)
        self.original = snapshot(self.tree)[b"a0.zip"]

    def run_with_names_taken(self, count):
        with reltools.tmpfs(os.path.join(self.scratch, b"tmp"), "1m") as temp:
            # The shell waits until the names are taken, then becomes the program.
            process = subprocess.Popen(
                [b"sh", b"-c", b'read _ && exec "$0" "$@"', reltools.CLI, b"--comment",
                 TEXT.encode(), self.tree + b"/"],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                env=dict(os.environ, TMPDIR=os.fsdecode(temp)),
            )
            form = self.tree + b"/.%d-%d-VEXA.temp"
            self.hostility.occupy([form % (process.pid, n) for n in range(count)])
            stdout, stderr = process.communicate(b"\n", timeout=120)
            run = reltools.Run(subprocess.CompletedProcess([], process.returncode, stdout, stderr))
            self.assertEqual(reltools.temp_files(temp), [])
        self.hostility.check_untouched(self)
        names = [os.path.basename(p) for p in self.hostility.occupied]
        self.assertEqual(sorted(os.listdir(self.tree)), sorted([b"a0.zip", *names]))
        return run

    def test_first_names_taken_by_files_and_links(self):
        run = self.run_with_names_taken(len(self.hostility.kinds))
        self.assertEqual(run.status, 0, run)
        archives.check_with_readers(self, self.archive, self.comment)

    def test_every_name_taken(self):
        run = self.run_with_names_taken(ATTEMPTS)
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.failure_lines(), [self.archive + FAILED_WITH_CODE + b"80"], run)
        self.assertEqual(snapshot(self.tree)[b"a0.zip"], self.original)


if __name__ == "__main__":
    reltools.main()
