"""Many small archives are committed together, a batch at a time. The user
sees nothing of it: the Report holds the same lines in the walk's order,
with failures and stops in the middle of a batch, and the summary the same
counts. A kill while a batch is synced or between the exchanges of its
names leaves every archive its original or stamped, and a run afterwards
finishes the job.

Moments are chosen with strace: a signal delivered on entering the n-th
call of a kind (SIGINT: the CLI's stop; SIGKILL: a kill).
"""

import os
import re
import shutil
import subprocess
import unittest

import archives
import reltools
import report_texts
from archives import zip_bytes
from fault_space_test import limit_file_size
from reltools import FAILED, FAILED_WITH_CODE, check_whole, scratch_folder, snapshot, temp_files

TEXT = "toplu"
STRACE = "strace"


def build_tree(root):
    """Three folders of small archives, each name used once; every fifth
    already has a comment, and a FIFO named like an archive is not a
    file (1920)."""
    os.mkdir(root)
    for folder, letter, count in ((b"", b"a", 40), (b"alt/", b"b", 25), (b"alt/derin/", b"c", 12)):
        os.makedirs(root + folder, exist_ok=True)
        for i in range(count):
            comment = b"eski" if i % 5 == 4 else b""
            data = zip_bytes([("m%d.txt" % i, os.urandom(64))], comment=comment)
            reltools.write_file(root + folder + letter + b"%02d.zip" % i, data)
        reltools.write_file(root + folder + b"okuma.txt", b"metin")
    os.mkfifo(root + b"alt/boru.zip")


class Walk:
    """What the walk's rules give for a tree, when the run stops once the
    `stop_after`-th ZIP-named file is handled: the Report lines before the
    summary, the summary, and the ZIP-named files handled, in order."""

    def __init__(self, folder, stop_after=None):
        self.stop_after = stop_after
        self.counts = [0, 0, 0, 0]  # subfolders, files, ZIP-named files, commented
        self.lines = []
        self.handled = []  # (path, receives the comment)
        self.level(folder)
        self.summary = tuple(self.counts)

    def stopped(self):
        return self.stop_after is not None and self.counts[2] >= self.stop_after

    def level(self, path):
        with os.scandir(path) as entries:
            self.entries(path, entries)

    def entries(self, path, entries):
        for entry in entries:
            if self.stopped():
                return
            full = path + entry.name
            if entry.is_dir(follow_symlinks=False):
                if not entry.name.startswith(b"."):
                    self.level(full + b"/")
                    self.counts[0] += 1
                continue
            self.counts[1] += 1
            if entry.name.upper().endswith(b"ZIP"):
                self.archive(entry, full)

    def archive(self, entry, full):
        self.counts[2] += 1
        if self.stopped():
            self.lines.extend(report_texts.stop_lines())
        if not entry.is_file(follow_symlinks=False):
            self.lines.append(full + FAILED_WITH_CODE + b"1920")
            self.handled.append((full, False))
            return
        with open(full, "rb") as f:
            commentable = archives.receives_comment(f.read())
        self.handled.append((full, commentable))
        if commentable:
            self.counts[3] += 1
        else:
            self.lines.append(full + FAILED)


def strace_run(signal_at, tree, temp, **kwargs):
    """The run under strace, a signal delivered on entering a chosen call."""
    return strace_run_signalled([signal_at], tree, temp, **kwargs)


def strace_run_signalled(signals, tree, temp, every_thread=True, **kwargs):
    """The run under strace, each signal delivered on entering its call (of
    different calls). strace counts `when` for each thread on its own; with
    every_thread false it follows the main thread alone."""
    calls = ",".join(call for call, _, _ in signals)
    injections = [f"inject={call}:signal={signal}:when={when}" for call, when, signal in signals]
    follow = ["-f"] if every_thread else []
    command = [STRACE, *follow, "-qq", "-o", "/dev/null", "-e", f"trace={calls}",
               *[word for injection in injections for word in ("-e", injection)],
               reltools.CLI, b"--comment", TEXT, tree]
    completed = subprocess.run(command, env=dict(os.environ, TMPDIR=os.fsdecode(temp)),
                               capture_output=True, timeout=300, **kwargs)
    return reltools.Run(completed)


def main_thread_looks(tree, temp):
    """The names that a run's main thread looks at, one per newfstatat, in
    order: every archive is looked at there, whether the run opens it or a
    look ahead has read it already."""
    with scratch_folder() as scratch:
        log = os.path.join(scratch, b"calls.log")
        subprocess.run([STRACE, "-qq", "-o", log, "-e", "trace=newfstatat", reltools.CLI,
                        b"--comment", TEXT, tree],
                       env=dict(os.environ, TMPDIR=os.fsdecode(temp)), capture_output=True)
        with open(log, "rb") as f:
            return [m.group(1) if (m := re.search(rb'newfstatat\([^,]+, "([^"]*)"', line)) else b""
                    for line in f]


def has_strace():
    return subprocess.run(["which", STRACE], capture_output=True).returncode == 0


class ReportInBatches(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        self.tree = os.path.join(self.scratch, b"tree/")
        build_tree(self.tree)

    def test_lines_and_counts_as_each_archive_alone(self):
        walk = Walk(self.tree)
        run = reltools.run_cli([b"--comment", TEXT, self.tree], self.temp)
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.lines[:-4], walk.lines, run)
        self.assertEqual(run.summary(), walk.summary, run)
        self.assertEqual(temp_files(self.temp), [])

    @unittest.skipUnless(has_strace(), "needs strace")
    def test_a_stop_inside_a_batch(self):
        order = [path for path, _ in Walk(self.tree).handled]
        # The same tree, made again, is listed in the same order: the looks
        # of a first run tell which one begins the work on each archive.
        looks = main_thread_looks(self.tree, self.temp)
        for k in (3, 33, 60):
            with self.subTest(stop_at_archive=k):
                os.rename(self.tree, os.path.join(self.scratch, b"done%d" % k))
                build_tree(self.tree)
                walk = Walk(self.tree, stop_after=k)
                self.assertEqual([path for path, _ in walk.handled], order[:k])
                nth = looks.index(os.path.basename(order[k - 1])) + 1
                # The main thread alone: the run's other threads make
                # newfstatat calls of their own while they fill copies.
                run = strace_run(("newfstatat", nth, "SIGINT"), self.tree, self.temp,
                                 every_thread=False)
                self.assertEqual(run.status, 3, run)  # stopped
                self.assertEqual(run.lines[:-4], walk.lines, run)
                self.assertEqual(run.summary(), walk.summary, run)
                self.assertEqual(temp_files(self.temp), [])

    def test_an_io_error_inside_a_batch(self):
        comment = reltools.composed_comment(TEXT, self.scratch)
        handled = Walk(self.tree).handled
        # The sixth archive of the walk that receives a comment is too big
        # for the file size limit: its copy fails with 112.
        big = [path for path, commentable in handled if commentable][5]
        reltools.write_file(big, zip_bytes([("big.bin", os.urandom(2 << 20))]))
        position = [path for path, _ in handled].index(big) + 1
        walk = Walk(self.tree, stop_after=position)
        before = snapshot(self.tree)

        run = reltools.run_cli([b"--comment", TEXT, self.tree], self.temp,
                               preexec_fn=limit_file_size(1 << 20))

        self.assertEqual(run.status, 2, run)
        expected = walk.lines[:-2]  # without the stop lines that end the model
        self.assertEqual(run.lines, expected + [report_texts.in_out_error(big, b"I/O error 112")], run)
        # The complete copies before it are in place; it and all after it
        # are untouched.
        stamped = {os.path.relpath(path, self.tree) for path, c in walk.handled[:-1] if c}
        check_whole(self, before, snapshot(self.tree), comment, stamped)
        now = snapshot(self.tree)
        for path in stamped:
            self.assertEqual(now[path][1], archives.stamped(before[path][1], comment), path)
        self.assertEqual(temp_files(self.temp), [])


@unittest.skipUnless(has_strace(), "needs strace")
class KillsInsideABatch(unittest.TestCase):
    def test_kills_during_the_shared_sync_and_between_the_exchanges(self):
        moments = [("fsync", n, "SIGKILL") for n in (1, 2, 5)]
        moments += [("renameat2", n, "SIGKILL") for n in (1, 2, 17, 40)]
        moments += [("unlinkat", n, "SIGKILL") for n in (1, 9)]
        for moment in moments:
            with self.subTest(kill_at=moment), scratch_folder() as scratch:
                temp = os.path.join(scratch, b"tmp")
                os.mkdir(temp)
                tree = os.path.join(scratch, b"tree/")
                build_tree(tree)
                comment = reltools.composed_comment(TEXT, scratch)
                walk = Walk(tree)
                before = snapshot(tree)
                may_stamp = {os.path.relpath(p, tree) for p, commentable in walk.handled
                             if commentable}
                run = strace_run(moment, tree, temp)
                self.assertNotEqual(run.status, 0, run)  # it was killed
                check_whole(self, before, snapshot(tree), comment, may_stamp, allow_beside=True)
                self.assertEqual(temp_files(temp), [])
                left = reltools.leftovers_beside(snapshot(tree), before)
                print(f"\nkilled at {moment[0]} #{moment[1]}: {len(left)} hidden copies left",
                      flush=True)
                # The next run removes them and finishes the job.
                rest = reltools.run_cli([b"--comment", TEXT, tree], temp)
                self.assertEqual(rest.summary()[:3], walk.summary[:3], rest)
                after = snapshot(tree)
                self.assertEqual(reltools.leftovers_beside(after, before), [])
                for path in may_stamp:
                    self.assertEqual(after[path][1], archives.stamped(before[path][1], comment))


def without_stop_lines(lines):
    stop = set(report_texts.stop_lines())
    return [line for line in lines if line not in stop]


@unittest.skipUnless(has_strace(), "needs strace")
class SignalsWhileThePoolFillsCopies(unittest.TestCase):
    """Copies are filled and synced on the run's threads while the walk goes
    on. A stop (SIGTERM, SIGINT) delivered there, with other copies in
    flight, finishes the archives the walk reached before it, in the walk's
    order, with their Report, and leaves the rest untouched; a kill then, or
    a kill alone, leaves every archive its original or stamped."""

    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        self.tree = os.path.join(self.scratch, b"tree/")
        self.comment = reltools.composed_comment(TEXT, self.scratch)

    def again(self):
        """The tree afresh: what it holds, and the walk over it."""
        if os.path.exists(self.tree):
            shutil.rmtree(self.tree)
        build_tree(self.tree)
        self.before = snapshot(self.tree)
        self.walk = Walk(self.tree)

    def relative(self, paths):
        return [os.path.relpath(path, self.tree) for path in paths]

    def stamped(self):
        """The archives that received the comment, in the walk's order."""
        now = snapshot(self.tree)
        commentable = self.relative(p for p, c in self.walk.handled if c)
        return [path for path in commentable if now[path][1] != self.before[path][1]]

    def test_a_stop_finishes_what_the_walk_reached_before_it(self):
        for moment in [("fchmod", 1, "SIGTERM"), ("fchmod", 2, "SIGINT"), ("fsync", 3, "SIGTERM")]:
            with self.subTest(stop_at=moment):
                self.again()
                stops = [Walk(self.tree, stop_after=k) for k in range(1, len(self.walk.handled))]
                run = strace_run(moment, self.tree, self.temp)
                self.assertEqual(run.status, 3, run)  # stopped
                model = next((w for w in stops if w.summary == run.summary()), None)
                self.assertIsNotNone(model, run)
                # strace signals the nth call of every thread: each signal
                # is a stop of its own, with its own lines.
                self.assertIn(report_texts.stop_lines()[0], run.lines, run)
                self.assertEqual(without_stop_lines(run.lines[:-4]), without_stop_lines(model.lines),
                                 run)
                # Stamped: exactly those the walk reached before the stop.
                reached = self.relative(p for p, c in model.handled if c)
                self.assertEqual(self.stamped(), reached, run)
                check_whole(self, self.before, snapshot(self.tree), self.comment, reached)
                self.assertEqual(reltools.leftovers_beside(snapshot(self.tree), self.before), [])
                self.assertEqual(temp_files(self.temp), [])

    def test_a_kill_while_a_stop_finishes_and_while_copies_are_filled(self):
        moments = [
            [("fchmod", 1, "SIGTERM"), ("fsync", 1, "SIGKILL")],
            [("fchmod", 2, "SIGKILL")],
            # strace counts each thread's calls: 62 copies on at most 32
            # threads make one thread sync twice, whatever the spread.
            [("fsync", 2, "SIGKILL")],
        ]
        for signals in moments:
            with self.subTest(signals=signals):
                self.again()
                may_stamp = self.relative(p for p, c in self.walk.handled if c)
                run = strace_run_signalled(signals, self.tree, self.temp)
                self.assertEqual(run.status, -9, run)  # killed
                check_whole(self, self.before, snapshot(self.tree), self.comment, may_stamp,
                            allow_beside=True)
                self.assertEqual(temp_files(self.temp), [])
                rest = reltools.run_cli([b"--comment", TEXT, self.tree], self.temp)
                self.assertEqual(rest.summary()[:3], self.walk.summary[:3], rest)
                after = snapshot(self.tree)
                self.assertEqual(reltools.leftovers_beside(after, self.before), [])
                for path in may_stamp:
                    stamped = archives.stamped(self.before[path][1], self.comment)
                    self.assertEqual(after[path][1], stamped, path)


if __name__ == "__main__":
    reltools.main()
