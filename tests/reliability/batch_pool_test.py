"""Many archives in several folders go through the run's batches at once:
their copies are synced by the batch's threads, their old archives removed
by them after the archives counted. A kill (SIGKILL) while those threads
hold the copies or remove the old archives loses nothing: every archive is
its original or its original with the comment, whole for Python's zipfile
and Info-ZIP unzip, nothing is left but the hidden names that the next run
removes, and the next run finishes the job. A stop (SIGTERM) at the same
moments ends the run with its summary, and every archive the summary counts
is stamped, with no hidden name left.

Moments are chosen with strace: a signal delivered when a thread enters
its n-th call of a kind (strace counts the calls of each thread apart).
"""

import os
import shutil
import unittest

import archives
import reltools
from archives import zip_bytes
from group_commit_test import has_strace, strace_run
from reltools import check_whole, scratch_folder, snapshot, temp_files

TEXT = "toplu"
FOLDERS = 6
PER_FOLDER = 50  # more than one batch in all, several folders in each
MOMENTS = [
    ("fsync", 2),  # while the first batch's copies are synced together
    ("fsync", 9),  # the second batch's syncs, the first batch counted
    ("renameat2", 150),  # between the exchanges of a batch
    ("unlinkat", 1),  # the first old archive of a batch that counted
    ("unlinkat", 4),  # while the others of that batch go
]


def build_tree(root):
    os.makedirs(root)
    for f in range(FOLDERS):
        folder = root + b"f%d/" % f
        os.makedirs(folder)
        for i in range(PER_FOLDER):
            data = zip_bytes([("m%d.txt" % i, os.urandom(200))])
            reltools.write_file(folder + b"a%02d.zip" % i, data)


@unittest.skipUnless(has_strace(), "needs strace")
class SignalsWhileTheBatchThreadsWork(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        self.tree = os.path.join(self.scratch, b"tree/")
        self.comment = reltools.composed_comment(TEXT, self.scratch)

    def fresh_tree(self):
        if os.path.exists(self.tree):
            shutil.rmtree(self.tree)
        build_tree(self.tree)
        before = snapshot(self.tree)
        self.to_stamp = sorted(p for p, e in before.items() if e[0] == "file")
        self.assertEqual(len(self.to_stamp), FOLDERS * PER_FOLDER)
        return before

    def stamped_now(self, before):
        after = snapshot(self.tree)
        check_whole(self, before, after, self.comment, self.to_stamp, allow_beside=True)
        stamped = []
        for path in self.to_stamp:
            is_stamped = after[path][1] != before[path][1]
            expected = self.comment if is_stamped else b""
            archives.check_with_readers(self, os.path.join(self.tree, path), expected)
            stamped += [path] if is_stamped else []
        return after, stamped

    def test_a_kill_loses_nothing_and_the_next_run_finishes(self):
        for call, nth in MOMENTS:
            with self.subTest(kill_at=(call, nth)):
                before = self.fresh_tree()
                run = strace_run((call, nth, "SIGKILL"), self.tree, self.temp)
                self.assertNotEqual(run.status, 0, run)
                after, stamped = self.stamped_now(before)
                self.assertEqual(temp_files(self.temp), [])
                left = reltools.leftovers_beside(after, before)
                print(f"\nkilled at {call} #{nth}: {len(stamped)} stamped, "
                      f"{len(left)} hidden names left", flush=True)
                rest = reltools.run_cli([b"--comment", TEXT, self.tree], self.temp)
                expected = (len(self.to_stamp), len(self.to_stamp) - len(stamped))
                self.assertEqual(rest.summary()[2:], expected, rest)
                final = snapshot(self.tree)
                self.assertEqual(reltools.leftovers_beside(final, before), [])
                for path in self.to_stamp:
                    self.assertEqual(final[path][1], archives.stamped(before[path][1], self.comment))

    def test_a_stop_counts_only_what_is_stamped_and_leaves_no_hidden_name(self):
        for call, nth in MOMENTS:
            with self.subTest(stop_at=(call, nth)):
                before = self.fresh_tree()
                run = strace_run((call, nth, "SIGTERM"), self.tree, self.temp)
                self.assertEqual(run.status, 3, run)  # stopped, with the summary
                after, stamped = self.stamped_now(before)
                self.assertEqual(run.summary()[3], len(stamped), run)
                self.assertEqual(run.failure_lines(), [], run)
                self.assertEqual(reltools.leftovers_beside(after, before), [])
                self.assertEqual(temp_files(self.temp), [])


if __name__ == "__main__":
    reltools.main()
