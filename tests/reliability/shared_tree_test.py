"""Runs that share a tree. Two zelvora-cli runs started together over the
same tree, or over a tree and one of its folders, stamp every archive once:
one run counts it, the other sees it with its comment and reports it as it
reports any archive that has one; neither reports an error number for it,
and no hidden copy is left. A run in another PID namespace (a container
sharing the folder) keeps its hidden copy while a run outside walks past it.
A stop ends a run's wait for an archive that another run works on.

Each case repeats its rounds: the race between the two runs shows only now
and then.
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

import archives
import reltools
from held_run import StoppedDuringCopy, sleeping
from archives import zip_bytes
from reltools import FAILED_WITH_CODE, scratch_folder, snapshot, temp_files

TEXT = "ortak"
ROUNDS = 25


def build_tree(root, rng):
    """Three folders of archives, small and of a few hundred KiB, so that
    copies of the two runs overlap."""
    os.makedirs(root + b"alt/derin")
    for folder in (b"", b"alt/", b"alt/derin/"):
        for i in range(12):
            size = 300_000 if i % 4 == 0 else 200
            data = zip_bytes([("m%d.bin" % i, rng.randbytes(size))])
            reltools.write_file(root + folder + b"a%02d.zip" % i, data)


def started(args, temp):
    return subprocess.Popen(
        [reltools.CLI, *args],
        env=dict(os.environ, TMPDIR=os.fsdecode(temp)),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    )


def finished(process):
    stdout, stderr = process.communicate(timeout=300)
    return reltools.Run(subprocess.CompletedProcess([], process.returncode, stdout, stderr))


class TwoRunsAtOnce(unittest.TestCase):
    def check_rounds(self, second_folder):
        import random

        rng = random.Random(21)
        for round_ in range(ROUNDS):
            with self.subTest(round=round_), scratch_folder() as scratch:
                temp = os.path.join(scratch, b"tmp")
                os.mkdir(temp)
                tree = os.path.join(scratch, b"tree/")
                build_tree(tree, rng)
                comment = reltools.composed_comment(TEXT, scratch)
                before = snapshot(tree)
                first = started([b"--comment", TEXT, tree], temp)
                second = started([b"--comment", TEXT, tree + second_folder], temp)
                runs = [finished(first), finished(second)]
                after = snapshot(tree)
                for run in runs:
                    self.assertIn(run.status, (0, 1), run)
                    self.assertEqual([l for l in run.lines if FAILED_WITH_CODE in l], [], run)
                counted = sum(run.summary()[3] for run in runs)
                self.assertEqual(counted, len([p for p in before if p.endswith(b".zip")]), runs)
                for path, entry in before.items():
                    if entry[0] == "file":
                        self.assertEqual(after[path][1], archives.stamped(entry[1], comment), path)
                self.assertEqual(reltools.leftovers_beside(after, before), [])
                self.assertEqual(temp_files(temp), [])

    def test_over_the_same_tree(self):
        self.check_rounds(b"")

    def test_over_a_tree_and_one_of_its_folders(self):
        self.check_rounds(b"alt/")


class StopWhileWaiting(unittest.TestCase):
    def test_a_stop_ends_the_wait_for_an_archive_another_run_works_on(self):
        with scratch_folder() as scratch:
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            tree = os.path.join(scratch, b"tree/")
            os.mkdir(tree)
            archive = tree + b"big.zip"
            original = zip_bytes([("veri.bin", os.urandom(8 << 20))])
            reltools.write_file(archive, original)
            comment = reltools.composed_comment(TEXT, scratch)
            first = StoppedDuringCopy([b"--comment", TEXT, tree], temp, archive)
            try:
                second = started([b"--comment", TEXT, tree], temp)
                deadline = time.monotonic() + 60
                while not sleeping(second.pid):  # between two looks at the claim
                    self.assertIsNone(second.poll(), "the second run did not wait")
                    self.assertLess(time.monotonic(), deadline, "the second run never waited")
                    time.sleep(0.01)
                second.send_signal(signal.SIGINT)
                stopped = finished(second)
                done = first.resume()
            finally:
                if first.process.poll() is None:
                    first.process.kill()
                    first.process.wait()
            self.assertEqual(stopped.status, 3, stopped)
            self.assertEqual(stopped.failure_lines(), [archive + FAILED_WITH_CODE + b"33"], stopped)
            self.assertEqual(done.status, 0, done)
            with open(archive, "rb") as f:
                self.assertEqual(f.read(), archives.stamped(original, comment))


def free_pids_from(start, count):
    """The first pid from `start` on after which `count` pids in a row are
    free in this PID namespace."""
    pid = start
    while any(os.path.exists(f"/proc/{p}") for p in range(pid, pid + count)):
        pid += count
    return pid


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t")


def outer_pid_of_cli(tree):
    """The pid, in this namespace, of the zelvora-cli that walks `tree`
    (not of strace, which runs it)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        if words and words[0] == reltools.CLI and tree in words:
            return int(entry)
    return None


def has_tools():
    return all(
        subprocess.run(["which", tool], capture_output=True).returncode == 0
        for tool in ("unshare", "strace")
    )


@reltools.needs_root
@unittest.skipUnless(has_tools(), "needs unshare and strace")
class RunInAnotherPidNamespace(unittest.TestCase):
    def test_its_hidden_copy_stays_while_a_run_outside_walks_past_it(self):
        with scratch_folder() as scratch:
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            tree = os.path.join(scratch, b"tree/")
            os.mkdir(tree)
            original = zip_bytes([("veri.bin", os.urandom(200_000))])
            reltools.write_file(tree + b"a.zip", original)
            comment = reltools.composed_comment(TEXT, scratch)
            # Inside, the run gets a pid that no process has outside: its
            # copy's name then looks like one of an ended run out here.
            target = free_pids_from(3000, 40)
            inner = (
                f"while [ $(sh -c 'echo $$') -lt {target} ]; do :; done; "
                "exec strace -f -qq -o /dev/null -e trace=renameat2 "
                "-e inject=renameat2:signal=SIGSTOP:when=1 \"$@\""
            )
            namespace_run = subprocess.Popen(
                ["unshare", "-p", "-f", "--mount-proc", "sh", "-c", inner, "sh",
                 reltools.CLI, b"--comment", TEXT, tree],
                env=dict(os.environ, TMPDIR=os.fsdecode(temp)),
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
            )
            try:
                # Held right after its exchange of names: the archive it
                # replaces waits under the hidden name until it is removed.
                # strace stops it for a moment at each call it traces too:
                # held means stopped for a while, with the hidden name there.
                deadline = time.monotonic() + 60
                cli, held_since = None, None
                while held_since is None or time.monotonic() - held_since < 0.3:
                    self.assertIsNone(namespace_run.poll(), "the run ended before it was held")
                    self.assertLess(time.monotonic(), deadline, "the run was never held")
                    time.sleep(0.01)
                    cli = cli or outer_pid_of_cli(tree)
                    hidden = [n for n in os.listdir(tree) if reltools.BESIDE_NAME.search(n)]
                    if cli is None or not hidden or not stopped(cli):
                        held_since = None
                    elif held_since is None:
                        held_since = time.monotonic()
                self.assertEqual(len(hidden), 1, hidden)
                inner_pid = int(hidden[0].split(b"-")[0][1:])
                self.assertFalse(os.path.exists(f"/proc/{inner_pid}"), inner_pid)

                outside = started([b"--comment", TEXT, tree], temp)
                time.sleep(1.5)  # it meets the hidden copy, and waits for the archive
                self.assertIn(hidden[0], os.listdir(tree))
                os.kill(cli, signal.SIGCONT)
                held = finished(namespace_run)
                other = finished(outside)
            finally:
                if namespace_run.poll() is None:
                    namespace_run.kill()
                    namespace_run.wait()
            self.assertEqual(held.status, 0, held)
            self.assertEqual(held.summary()[3], 1, held)
            self.assertEqual(other.summary()[3], 0, other)
            self.assertEqual([l for l in other.lines if FAILED_WITH_CODE in l], [], other)
            with open(tree + b"a.zip", "rb") as f:
                self.assertEqual(f.read(), archives.stamped(original, comment))
            self.assertEqual([n for n in os.listdir(tree) if reltools.BESIDE_NAME.search(n)], [])


if __name__ == "__main__":
    reltools.main()
