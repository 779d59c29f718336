"""Archives looked at ahead of the walk.

On a local disk the run reads each archive's end record a few entries ahead
of the walk and, for an archive whose bytes stay as they are, only checks at
the walk's turn that its name still leads to the same, unchanged file. An
archive changed between that look and the walk's turn is handled as if no
look had been made: the run is held at its first Report line once every look
is done, the archive is changed, and the run goes on.

An archive that another program holds claimed when the run would claim it
is waited for, and once free, opened and decided on again as it is then;
one that the run leaves as it is is reported without waiting.
"""

import fcntl
import os
import subprocess
import unittest

import archives
import reltools
from archives import zip_bytes
from held_run import HeldAtFirstReportLine, _wait_for, sleeping
from reltools import FAILED, FAILED_WITH_CODE, scratch_folder, temp_files

TEXT = "bakış"
SYSCALL_FUTEX = "202"
LOCAL_DISKS = ("ext2/ext3", "xfs", "btrfs", "f2fs")


def looks_done(pid):
    """Every thread of the run but its first waits for work: with a handful
    of archives, every look ahead is done."""
    tasks = f"/proc/{pid}/task"
    for task in os.listdir(tasks):
        if int(task) == pid:
            continue
        try:
            with open(f"{tasks}/{task}/syscall") as f:
                if f.read().split()[0] != SYSCALL_FUTEX:
                    return False
        except (OSError, IndexError):
            return False
    return True


def local_disk(path):
    kind = subprocess.run(["stat", "-f", "-c", "%T", path], capture_output=True, text=True)
    return kind.stdout.strip() in LOCAL_DISKS


def swap_for_uncommented(path, scratch):
    aside = os.path.join(scratch, b"new.zip")
    reltools.write_file(aside, zip_bytes([("yeni", b"new version")]))
    os.rename(aside, path)
    return "stamped"


def rewrite_in_place_uncommented(path, scratch):
    with open(path, "r+b") as f:
        f.truncate(0)
        f.write(zip_bytes([("yerinde", b"rewritten in place")]))
    return "stamped"


def append_bytes(path, scratch):
    with open(path, "ab") as f:
        f.write(b"eklenen")
    return "no longer a ZIP archive"


def replace_by_fifo(path, scratch):
    os.unlink(path)
    os.mkfifo(path)
    return 1920


def delete(path, scratch):
    os.unlink(path)
    return 2


CHANGES = [swap_for_uncommented, rewrite_in_place_uncommented, append_bytes, replace_by_fifo,
           delete]


def commented_archives(folder, comment, count):
    """`count` archives that already carry the comment, in the order the walk
    meets them."""
    os.mkdir(folder)
    for i in range(count):
        reltools.write_file(os.path.join(folder, b"a%d.zip" % i), b"")
    paths = [os.path.join(folder, name) for name in os.listdir(folder)]
    for i, path in enumerate(paths):
        reltools.write_file(path, archives.stamped(zip_bytes([("%d" % i, b"x" * i)]), comment))
    return paths


class ChangedBetweenLookAndTurn(unittest.TestCase):
    def test_changes(self):
        for change in CHANGES:
            with self.subTest(change.__name__), scratch_folder() as scratch:
                self.check_change(scratch, change)

    def check_change(self, scratch, change):
        comment = reltools.composed_comment(TEXT, scratch)
        temp = os.path.join(scratch, b"tmp")
        os.mkdir(temp)
        first, changed, later = commented_archives(os.path.join(scratch, b"tree"), comment, 3)
        with open(later, "rb") as f:
            later_before = f.read()

        held = HeldAtFirstReportLine([b"--comment", TEXT, os.path.dirname(first) + b"/"], temp)
        try:
            _wait_for(lambda: looks_done(held.pid), held.process, "the end of its looks ahead")
            expected = change(changed, scratch)
        except BaseException:
            held.abandon()
            raise
        run = held.release()

        lines = [first + FAILED]
        if expected == "no longer a ZIP archive":
            lines.append(changed + FAILED)
        elif expected != "stamped":
            lines.append(changed + FAILED_WITH_CODE + str(expected).encode())
        lines.append(later + FAILED)
        self.assertEqual(run.lines[:-4], lines, run)
        self.assertEqual(run.summary()[3], 1 if expected == "stamped" else 0, run)
        # What the look saw counts no more: only the two others had the comment.
        self.assertIn(b"archives that already had a comment: 2;", run.stderr, run)
        if expected == "stamped":
            archives.check_with_readers(self, changed, comment)
        with open(later, "rb") as f:
            self.assertEqual(f.read(), later_before)
        self.assertEqual(temp_files(temp), [])


def has_strace():
    return subprocess.run(["which", "strace"], capture_output=True).returncode == 0


@unittest.skipUnless(has_strace(), "needs strace")
class ReRunOnALocalDisk(unittest.TestCase):
    def test_the_walk_opens_no_archive_left_as_it_is(self):
        with scratch_folder() as scratch:
            if not local_disk(scratch):
                self.skipTest("the scratch folder is not on a local disk")
            comment = reltools.composed_comment(TEXT, scratch)
            paths = commented_archives(os.path.join(scratch, b"tree"), comment, 40)
            log = os.path.join(scratch, b"calls.log")
            done = subprocess.run(
                ["strace", "-qq", "-o", log, "-e", "trace=openat", reltools.CLI,
                 b"--comment", TEXT, os.path.dirname(paths[0]) + b"/"],
                env=dict(os.environ, TMPDIR=os.fsdecode(scratch)), capture_output=True)
            self.assertEqual(done.returncode, 1, done)
            self.assertEqual(reltools.Run(done).lines[:-4], [p + FAILED for p in paths])
            with open(log, "rb") as f:
                opened = [line for line in f if b".zip" in line]
            self.assertEqual(opened, [])


# commented archives as the unprivileged user finds them: (name, owner, mode,
# the error number of its Report line, or None for the line of an archive
# left as it is)
NOT_ALL_MINE = [
    (b"mine.zip", reltools.NOBODY, 0o644, None),
    (b"mine-read-only.zip", reltools.NOBODY, 0o444, None),
    (b"theirs.zip", 0, 0o644, 5),  # neither writable nor owned: refused before any look
    (b"theirs-writable.zip", 0, 0o666, None),
]


@reltools.needs_root
class CommentedArchivesOfOthers(unittest.TestCase):
    def test_reported_as_without_a_look(self):
        with scratch_folder() as scratch:
            comment = reltools.composed_comment(TEXT, scratch)
            tree = os.path.join(scratch, b"tree/")
            os.mkdir(tree)
            for name, owner, mode, _ in NOT_ALL_MINE:
                data = archives.stamped(zip_bytes([("x", b"x")]), comment)
                reltools.write_file(tree + name, data, mode)
                os.chown(tree + name, owner, owner)
            os.chown(tree, reltools.NOBODY, reltools.NOBODY)
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            os.chown(temp, reltools.NOBODY, reltools.NOBODY)
            cli = reltools.unprivileged_cli(scratch)
            run = reltools.run_cli([b"--comment", TEXT, tree], temp, cli, unprivileged=True)
            expected = sorted(
                tree + name + (FAILED if code is None else FAILED_WITH_CODE + str(code).encode())
                for name, _, _, code in NOT_ALL_MINE)
            self.assertEqual(sorted(run.failure_lines()), expected, run)
            self.assertEqual(run.summary(), (0, 4, 4, 0), run)


class ClaimedWhenTheRunWouldClaimIt(unittest.TestCase):
    def setUp(self):
        scratch = self.enterContext(scratch_folder())
        self.comment = reltools.composed_comment(TEXT, scratch)
        self.temp = os.path.join(scratch, b"tmp")
        os.mkdir(self.temp)
        self.tree = os.path.join(scratch, b"tree/")
        os.mkdir(self.tree)
        self.archive = self.tree + b"tutulan.zip"

    def test_decided_again_once_free(self):
        archive, comment, temp, tree = self.archive, self.comment, self.temp, self.tree
        original = zip_bytes([("veri", b"held by another run")])
        reltools.write_file(archive, original)
        with open(archive, "rb") as claim:
            fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
            run = subprocess.Popen([reltools.CLI, b"--comment", TEXT, tree],
                                   env=dict(os.environ, TMPDIR=os.fsdecode(temp)),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                _wait_for(lambda: sleeping(run.pid), run, "its wait for the claim")
                # The other run puts its stamped copy in the archive's place.
                aside = tree + b"other.tmp"
                reltools.write_file(aside, archives.stamped(original, comment))
                os.rename(aside, archive)
            finally:
                fcntl.flock(claim, fcntl.LOCK_UN)
            stdout, stderr = run.communicate(timeout=300)
        done = reltools.Run(subprocess.CompletedProcess([], run.returncode, stdout, stderr))
        self.assertEqual(done.status, 1, done)
        self.assertEqual(done.lines[:-4], [archive + FAILED], done)
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), archives.stamped(original, comment))
        self.assertEqual(temp_files(temp), [])

    def test_one_left_as_it_is_is_reported_without_waiting(self):
        archive = self.archive
        stamped = archives.stamped(zip_bytes([("veri", b"held by another run")]), self.comment)
        reltools.write_file(archive, stamped)
        with open(archive, "rb") as claim:
            fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
            run = reltools.run_cli([b"--comment", TEXT, self.tree], self.temp, timeout=60)
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.lines[:-4], [archive + FAILED], run)
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), stamped)


if __name__ == "__main__":
    reltools.main()
