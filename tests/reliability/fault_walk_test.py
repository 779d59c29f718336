"""The walk under changes and limits: a folder swapped for a link while the
run is held, a tree deeper than the open-file limit, listings that fail
(strace fault injection: I/O error, interrupted call), and the hidden copies
that killed runs left beside archives.

A folder that cannot be listed has its own Report line (its path, the
failure mark and the error number), the run goes on and ends with exit
status 1. No link is ever followed.
"""

import os
import shutil
import subprocess
import unittest

import archives
import reltools
from archives import zip_bytes
from held_run import HeldAtFirstReportLine
from reltools import FAILED, FAILED_WITH_CODE, scratch_folder, snapshot, temp_files

TEXT = "yürüyüş"
ERROR_DEVICE = b"1117"  # EIO
ERROR_LINK = b"1921"  # ELOOP: a link where a folder was


def archive(name):
    return zip_bytes([("walk.txt", name)])


def listed_after(folder, earlier, make):
    """A name that the listing of `folder` gives after `earlier`, made with
    `make(path)`. File systems list names in their own orders: by hash
    (ext4), oldest first (btrfs) or newest first (tmpfs), so new names are
    tried in turn, and `earlier` is renamed away and back between the tries,
    which brings it to the front where the newest come first."""
    def listed_in_order(name):
        order = os.listdir(folder)
        return order.index(name) > order.index(earlier)

    path_of_earlier = os.path.join(folder, earlier)
    for number in range(500):
        name = b"alt%03d" % number
        make(os.path.join(folder, name))
        if listed_in_order(name):
            return name
        os.rename(path_of_earlier, path_of_earlier + b".moved")
        os.rename(path_of_earlier + b".moved", path_of_earlier)
        if listed_in_order(name):
            return name
        shutil.rmtree(os.path.join(folder, name))
    raise AssertionError("no name is listed after " + repr(earlier))


class WalkCase(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.comment = reltools.composed_comment(TEXT, self.scratch)
        self.root = os.path.join(self.scratch, b"tree")
        os.mkdir(self.root)
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)

    def run_on_root(self, prefix=(), options=(), **kwargs):
        command = [*prefix, reltools.CLI, *options, b"--comment", TEXT.encode(), self.root + b"/"]
        completed = subprocess.run(
            command,
            env=dict(os.environ, TMPDIR=os.fsdecode(self.temp)),
            capture_output=True,
            timeout=300,
            **kwargs,
        )
        return reltools.Run(completed)

    def assert_stamped(self, path):
        archives.check_with_readers(self, path, self.comment)


class FolderSwappedForALink(WalkCase):
    def test_a_folder_replaced_by_a_link_after_its_listing_is_not_followed(self):
        outside = os.path.join(self.scratch, b"outside")
        os.mkdir(outside)
        victim = os.path.join(outside, b"victim.zip")
        reltools.write_file(victim, archive(b"victim"))
        # The first archive already has the comment: its Report line holds
        # the run once the folder is listed, before the subfolder is opened.
        first = os.path.join(self.root, b"first.zip")
        reltools.write_file(first, archives.stamped(archive(b"first"), self.comment))
        sub = listed_after(self.root, b"first.zip", os.mkdir)
        reltools.write_file(os.path.join(self.root, sub, b"inside.zip"), archive(b"inside"))
        before_outside = snapshot(outside)

        held = HeldAtFirstReportLine([b"--comment", TEXT, self.root + b"/"], self.temp)
        try:
            os.rename(os.path.join(self.root, sub), os.path.join(self.scratch, b"moved"))
            os.symlink(outside, os.path.join(self.root, sub))
        finally:
            run = held.release()

        self.assertEqual(snapshot(outside), before_outside, "a file outside the tree was touched")
        self.assertEqual(run.status, 1, run)
        self.assertEqual(
            run.failure_lines(),
            [first + FAILED, os.path.join(self.root, sub) + FAILED_WITH_CODE + ERROR_LINK],
            run,
        )
        self.assertEqual(run.summary(), (1, 1, 1, 0), run)
        self.assertEqual(temp_files(self.temp), [])


class OpenFileLimit(WalkCase):
    """Depth is bounded by memory, not by descriptors."""

    LIMIT = 48  # descriptors, soft and hard

    def test_a_tree_deeper_than_the_open_file_limit_is_walked_whole(self):
        depth = 6 * self.LIMIT
        # every level from the middle on has a second folder with an archive,
        # so folders closed on the way down are opened again by name
        stamped = []
        path = self.root
        for level in range(1, depth + 1):
            path = os.path.join(path, b"d")
            os.mkdir(path)
            if level % 40 == 0 or level == depth:
                stamped.append(os.path.join(path, b"a.zip"))
            if level > depth // 2 and level % 10 == 0:
                side = os.path.join(os.path.dirname(path), b"e")
                os.mkdir(side)
                stamped.append(os.path.join(side, b"b.zip"))
        for name in stamped:
            reltools.write_file(name, archive(name))

        limit = f"--nofile={self.LIMIT}:{self.LIMIT}"
        run = self.run_on_root(prefix=[b"prlimit", limit.encode()])

        self.assertEqual(run.status, 0, run)
        sides = sum(1 for name in stamped if name.endswith(b"/e/b.zip"))
        count = len(stamped)
        self.assertEqual(run.summary(), (depth + sides, count, count, count), run)
        for name in stamped:
            self.assert_stamped(name)
        self.assertEqual(temp_files(self.temp), [])

    def test_the_soft_limit_is_raised_to_the_hard_one(self):
        reltools.write_file(
            os.path.join(self.root, b"old.zip"), archives.stamped(archive(b"old"), self.comment)
        )
        held = HeldAtFirstReportLine(
            [b"--nofile=32:4096", reltools.CLI, b"--comment", TEXT, self.root + b"/"],
            self.temp,
            cli=b"prlimit",  # which sets the limits and becomes zelvora-cli
        )
        try:
            with open(f"/proc/{held.pid}/limits") as f:
                line = next(line for line in f if line.startswith("Max open files"))
        finally:
            run = held.release()
        self.assertEqual(line.split()[3:5], ["4096", "4096"], line)
        self.assertEqual(run.status, 1, run)


def strace_can_inject():
    if shutil.which("strace") is None:
        return False
    probe = subprocess.run(
        [b"strace", b"-qq", b"-o", b"/dev/null", b"-e", b"inject=getpid:retval=1", b"true"],
        capture_output=True,
    )
    return probe.returncode == 0


@unittest.skipUnless(strace_can_inject(), "needs strace with fault injection (ptrace allowed)")
class ListingFaults(WalkCase):
    """Faults injected into the listing calls of a real run."""

    def build(self):
        self.folders = [b"a", b"b", b"c"]
        for name in self.folders:
            os.mkdir(os.path.join(self.root, name))
            reltools.write_file(os.path.join(self.root, name, b"x.zip"), archive(name))

    def run_with_fault(self, fault):
        prefix = [b"strace", b"-f", b"-qq", b"-o", b"/dev/null", b"-e", b"trace=getdents64"]
        return self.run_on_root(prefix=[*prefix, b"-e", fault])

    def test_an_io_error_in_a_listing_is_that_folders_report_line(self):
        self.build()
        # The first two calls list the chosen folder to its end, as the walk
        # lists entries ahead of the one it is at; the third lists the
        # subfolder that the walk enters first, whichever the file system
        # lists first.
        run = self.run_with_fault(b"inject=getdents64:error=EIO:when=3")
        self.assertEqual(run.status, 1, run)
        failed = [os.path.join(self.root, name) + FAILED_WITH_CODE + ERROR_DEVICE
                  for name in self.folders]
        lines = run.failure_lines()
        self.assertEqual(len(lines), 1, run)
        self.assertIn(lines[0], failed, run)
        self.assertEqual(run.summary(), (3, 2, 2, 2), run)
        for name, line in zip(self.folders, failed):
            if line != lines[0]:
                self.assert_stamped(os.path.join(self.root, name, b"x.zip"))

    def test_an_io_error_listing_the_chosen_folder_is_its_line(self):
        self.build()
        run = self.run_with_fault(b"inject=getdents64:error=EIO:when=1")
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.failure_lines(), [self.root + b"/" + FAILED_WITH_CODE + ERROR_DEVICE])
        self.assertEqual(run.summary(), (0, 0, 0, 0), run)

    def test_an_interrupted_listing_is_repeated_and_misses_nothing(self):
        for when in (b"1", b"2", b"3"):
            with self.subTest(when=when):
                shutil.rmtree(self.root)
                os.mkdir(self.root)
                self.build()
                run = self.run_with_fault(b"inject=getdents64:error=EINTR:when=" + when)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(run.summary(), (3, 3, 3, 3), run)
                for name in self.folders:
                    self.assert_stamped(os.path.join(self.root, name, b"x.zip"))


def dead_process():
    """The number of a process that has ended."""
    child = subprocess.Popen([b"true"])
    child.wait()
    return child.pid


class LeftoverCopies(WalkCase):
    """A run killed while its copy beside an archive had a name left it
    there; the next run that lists the folder removes it, and nothing else."""

    def test_only_the_leftovers_of_ended_runs_go(self):
        dead, alive = dead_process(), os.getpid()
        os.mkdir(os.path.join(self.root, b"sub"))
        removed = [b".%d-0-VEXA.temp" % dead, b"sub/.%d-17-VEXA.temp" % dead]
        kept = [
            b".%d-0-VEXA.temp" % alive,  # its run goes on
            b".%d-0-VEXA.temp~" % dead,
            b"x.%d-0-VEXA.temp" % dead,
            b".%d-VEXA.temp" % dead,
            b".%da-0-VEXA.temp" % dead,
            b".-0-VEXA.temp",
            b"0F3A-VEXA.temp",  # the form of the temporary folder
        ]
        for name in removed + kept:
            reltools.write_file(os.path.join(self.root, name), b"copy")
        linked = b".%d-1-VEXA.temp" % dead  # a second name for another file
        os.link(os.path.join(self.root, kept[0]), os.path.join(self.root, linked))
        link = b".%d-2-VEXA.temp" % dead
        os.symlink(b"elsewhere", os.path.join(self.root, link))
        folder = b".%d-3-VEXA.temp" % dead
        os.mkdir(os.path.join(self.root, folder))
        kept += [linked, link, folder]
        if reltools.is_root():
            theirs = b".%d-4-VEXA.temp" % dead
            reltools.write_file(os.path.join(self.root, theirs), b"copy")
            os.chown(os.path.join(self.root, theirs), reltools.NOBODY, reltools.NOBODY)
            kept.append(theirs)
        before = snapshot(self.root)

        dry = self.run_on_root(options=[b"--dry-run"])
        self.assertEqual(snapshot(self.root), before)  # a dry run removes nothing
        run = self.run_on_root()

        self.assertEqual((dry.status, dry.lines), (run.status, run.lines), (dry, run))
        after = snapshot(self.root)
        self.assertEqual(sorted(after), sorted(p for p in before if p not in removed))
        for name in kept:
            self.assertEqual(after[name], before[name], name)
        files = sum(1 for name in kept if before[name][0] != "dir")
        self.assertEqual(run.summary(), (1, files, 0, 0), run)
        self.assertEqual(run.status, 0, run)


if __name__ == "__main__":
    reltools.main()
