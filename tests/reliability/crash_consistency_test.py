"""zelvora-cli killed with SIGKILL at random moments, again and again: after
every kill each file of the tree is byte for byte its original or, for an
archive that was to receive the comment, its original with the comment; no
file is missing. A full run afterwards finishes the job with the right
summary. What the kills leave behind (temporary files) is counted; the
copies left beside archives stay where they are, and the runs that follow
must remove them.

ZELVORA_KILLS sets the number of kills per kind of temporary folder (default
120), ZELVORA_KILL_SEED the seed of the random moments, ZELVORA_KILL_BUDGET
the seconds that the kills of one kind may take at most (default 240; only a
slow disk, without tmpfs, comes near it).
"""

import os
import random
import shutil
import time
import unittest

import archives
import reltools
import stamping_tree
from expected_run import expect_run
from reltools import check_whole, fast_file_system, scratch_folder, snapshot, temp_files

KILLS = int(os.environ.get("ZELVORA_KILLS", "120"))
BUDGET = float(os.environ.get("ZELVORA_KILL_BUDGET", "240"))
FEWEST_KILLS = 20
SEED = int(os.environ.get("ZELVORA_KILL_SEED", str(int(time.time()))))
TEXT = "Yedekler: kırılmadan, eksiksiz.\nİkinci satır"


class KillTally:
    def __init__(self):
        self.kills = 0
        self.temp_left = 0
        self.beside_left = 0
        self.beside_removed = 0  # by the runs after the kill that left them
        self.beside_there = set()
        self.kills_leaving_something = 0

    def __str__(self):
        return (
            f"{self.kills} kills survived; {self.kills_leaving_something} of them left "
            f"temporary files: {self.temp_left} in the temporary folder, "
            f"{self.beside_left} beside an archive ({self.beside_removed} of these removed "
            f"by the runs that followed)"
        )


class CrashConsistency(unittest.TestCase):
    """The tree lies in memory where it can (tmpfs): a kill tests the order
    of the steps, which is the same on every file system, and the kills do
    not wait for a disk."""

    def test_kills_on_one_file_system(self):
        with scratch_folder() as scratch, fast_file_system(scratch, b"fs") as fs:
            temp = os.path.join(fs, b"tmp")
            os.mkdir(temp)
            self.kill_again_and_again(scratch, fs, temp)

    def test_kills_with_the_temporary_folder_on_another_file_system(self):
        with scratch_folder() as scratch, fast_file_system(scratch, b"fs") as fs:
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            if reltools.can_mount():
                with reltools.tmpfs(temp, "64m"):
                    self.kill_again_and_again(scratch, fs, temp)
            elif os.stat(temp).st_dev != os.stat(fs).st_dev:
                self.kill_again_and_again(scratch, fs, temp)
            else:
                self.skipTest("no second file system for the temporary folder")

    def kill_again_and_again(self, scratch, fs, temp):
        root = os.path.join(fs, b"tree")
        os.mkdir(root)
        comment = reltools.composed_comment(TEXT, scratch)
        stamping_tree.build(root, comment)
        folder = root + b"/"
        original = snapshot(root)
        expected = expect_run(folder)
        to_stamp = expected.relative_to_stamp(root)
        self.assertGreater(len(to_stamp), 30)

        duration = self.full_run_duration(fs, root, temp)
        rng = random.Random(SEED)
        tally = KillTally()
        deadline = time.monotonic() + BUDGET
        while tally.kills < KILLS and time.monotonic() < deadline:
            restore(root, original)
            process = reltools.killed_after(
                [reltools.CLI, b"--comment", TEXT.encode(), folder], temp, rng.uniform(0, duration)
            )
            after = snapshot(root)
            with self.subTest(kill=tally.kills, seed=SEED):
                beside = check_whole(self, original, after, comment, to_stamp, allow_beside=True)
                self.count_and_clear(tally, temp, beside, process.pid)
            tally.kills += 1

        self.assertGreaterEqual(tally.kills, FEWEST_KILLS, "the kills ran out of time")
        self.finish_after_kills(folder, temp, original, comment, to_stamp, tally.beside_there)
        tally.beside_removed += len(tally.beside_there)  # none is left after the last run
        where = "another" if os.stat(temp).st_dev != os.stat(root).st_dev else "the same"
        print(f"\n{tally} (temporary folder on {where} file system, seed {SEED})")

    def full_run_duration(self, fs, root, temp):
        """How long a whole run takes here: the kills are spread over it."""
        probe = os.path.join(fs, b"probe")
        shutil.copytree(root, probe, symlinks=True)
        started = time.monotonic()
        run = reltools.run_cli([b"--comment", TEXT, probe + b"/"], temp)
        duration = time.monotonic() - started
        self.assertEqual(run.status, 1, run)
        shutil.rmtree(probe)
        return duration

    def count_and_clear(self, tally, temp, beside, pid):
        left = temp_files(temp)
        tally.temp_left += len(left)
        made = [p for p in beside if os.path.basename(p).startswith(b".%d-" % pid)]
        tally.beside_left += len(made)
        tally.kills_leaving_something += bool(left or made)
        for name in left:
            os.remove(os.path.join(temp, name))
        tally.beside_removed += len(tally.beside_there - set(beside))
        tally.beside_there = set(beside)

    def finish_after_kills(self, folder, temp, original, comment, to_stamp, beside):
        """The run after the last kill stamps what the kill left unstamped,
        and removes the copies that kills left beside archives (`beside`),
        which it does not count."""
        expected = expect_run(folder)
        expected.files -= len(beside)
        run = reltools.run_cli([b"--comment", TEXT, folder], temp)
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.summary(), expected.summary(), run)
        self.assertEqual(set(run.failure_lines()), expected.failure_lines, run)
        after = snapshot(folder[:-1])
        check_whole(self, original, after, comment, to_stamp)
        for path in to_stamp:
            self.assertEqual(after[path][1], archives.stamped(original[path][1], comment), path)
            archives.check_with_readers(self, os.path.join(folder, path), comment)
        self.assertEqual(temp_files(temp), [])


def restore(root, original):
    """Puts back every file that a run changed."""
    for path, entry in original.items():
        if entry[0] != "file":
            continue
        full = os.path.join(root, path)
        with open(full, "rb") as f:
            if f.read() == entry[1]:
                continue
        os.chmod(full, 0o644)
        with open(full, "wb") as f:
            f.write(entry[1])
        os.chmod(full, entry[2] & 0o7777)


if __name__ == "__main__":
    reltools.main()
