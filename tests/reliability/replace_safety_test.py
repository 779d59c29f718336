"""The step in which the copy takes the archive's place, against another
user, a racing program, a power cut and a fault at every system call.

Races are held at a chosen system call with strace's delay injection; faults
are strace's error injection, every call of each file system call in turn.
"""

import contextlib
import os
import re
import subprocess
import threading
import time
import unittest

import archives
import reltools
import report_texts
from archives import zip_bytes
from reltools import FAILED, NOBODY, scratch_folder, snapshot

TEXT = "son an"
STRACE = "strace"
DELAY_US = 1_500_000  # long enough to act in, short enough for the suite
HIDDEN = re.compile(rb"(^|/)\.[0-9]+-[0-9]+-VEXA\.temp$")
TEMP = re.compile(rb"-VEXA\.temp$")


def strace_cli(options, args, tmpdir, **kwargs):
    """zelvora-cli under strace with `options`, as a process still running."""
    command = [STRACE, "-f", "-qq", "-o", "/dev/null", *options, reltools.CLI, *args]
    return subprocess.Popen(
        command, env=dict(os.environ, TMPDIR=os.fsdecode(tmpdir)),
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs
    )


def finished(process, timeout=120):
    stdout, stderr = process.communicate(timeout=timeout)
    return reltools.Run(subprocess.CompletedProcess([], process.returncode, stdout, stderr))


# The numbers of rename, renameat and renameat2, as /proc/<pid>/syscall shows them.
RENAME_CALLS = {"x86_64": {"82", "264", "316"}, "aarch64": {"38", "276"}}[os.uname().machine]


def held_at_exchange(args, tmpdir):
    """The run, held on entering the call that replaces the archive; returns
    once one of its threads waits there."""
    delay = f"rename,renameat,renameat2:delay_enter={DELAY_US}:when=1"
    process = strace_cli(["-e", "trace=rename,renameat,renameat2", "-e", f"inject={delay}"],
                         args, tmpdir)
    deadline = time.monotonic() + 60
    while not waits_in_rename(process.pid):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            raise AssertionError("zelvora-cli never reached the replace")
        time.sleep(0.001)
    return process


def waits_in_rename(strace_pid):
    """Whether a thread of a program that strace runs is held in a rename."""
    try:
        with open(f"/proc/{strace_pid}/task/{strace_pid}/children") as f:
            children = f.read().split()
        for child in children:
            for task in os.listdir(f"/proc/{child}/task"):
                with open(f"/proc/{child}/task/{task}/syscall") as f:
                    if f.read().split()[0] in RENAME_CALLS:
                        return True
    except OSError:
        pass  # the program started or ended meanwhile
    return False


@contextlib.contextmanager
def scratch_tree():
    """A scratch folder with an empty temporary folder and an empty tree in it."""
    with scratch_folder() as scratch:
        temp = os.path.join(scratch, b"tmp")
        tree = os.path.join(scratch, b"tree")
        os.mkdir(temp)
        os.mkdir(tree)
        yield scratch, temp, tree


def leftovers(*folders):
    return [(f, n) for f in folders for n in os.listdir(f) if TEMP.search(n)]


class LastMomentChanges(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        self.tree = os.path.join(self.scratch, b"tree")

    def test_a_new_version_saved_before_the_replace_is_kept(self):
        os.mkdir(self.tree)
        archive = os.path.join(self.tree, b"a.zip")
        reltools.write_file(archive, zip_bytes([("eski", b"eski")]))
        process = held_at_exchange([b"--comment", TEXT, self.tree + b"/"], self.temp)
        new_version = zip_bytes([("yeni", b"yeni")])
        reltools.write_file(archive + b".new", new_version)
        os.rename(archive + b".new", archive)  # how editors save
        run = finished(process)

        with open(archive, "rb") as f:
            self.assertEqual(f.read(), new_version)
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.failure_lines(), [archive + reltools.FAILED_WITH_CODE + b"32"], run)
        self.assertEqual(leftovers(self.tree, self.temp), [])

    def test_a_folder_swapped_for_a_link_leads_nowhere_else(self):
        inner = os.path.join(self.tree, b"alt")
        os.makedirs(inner)
        original = zip_bytes([("ic", b"ic")])
        reltools.write_file(os.path.join(inner, b"a.zip"), original)
        outside = os.path.join(self.scratch, b"disarida")
        os.mkdir(outside)
        outsider = zip_bytes([("dis", b"dis")])
        reltools.write_file(os.path.join(outside, b"a.zip"), outsider)
        process = held_at_exchange([b"--comment", TEXT, self.tree + b"/"], self.temp)
        os.rename(inner, inner + b".moved")
        os.symlink(outside, inner)
        run = finished(process)

        self.assertEqual(snapshot(outside)[b"a.zip"][1], outsider)
        with open(os.path.join(inner + b".moved", b"a.zip"), "rb") as f:
            moved = f.read()
        self.assertIn(moved, (original, archives.stamped(original, run_comment(self.scratch))))
        self.assertEqual(leftovers(inner + b".moved", outside, self.temp), [])


def run_comment(scratch, cache={}):
    if "bytes" not in cache:
        cache["bytes"] = reltools.composed_comment(TEXT, scratch)
    return cache["bytes"]


@reltools.needs_root
class AnotherUser(unittest.TestCase):
    """Another local user who may write the temporary folder (no sticky bit)
    and watches it while an archive in a private folder is stamped."""

    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        os.chmod(self.temp, 0o777)
        private = os.path.join(self.scratch, b"ozel")
        os.mkdir(private, 0o700)
        self.tree = os.path.join(private, b"tree")
        os.mkdir(self.tree)
        self.archive = os.path.join(self.tree, b"a.zip")
        self.original = zip_bytes(archives.random_members(8 << 20, 5))
        reltools.write_file(self.archive, self.original, 0o644)

    def watcher(self, program):
        """A Python program run as nobody until it is told to stop."""
        return subprocess.Popen(
            reltools.as_nobody([b"python3", b"-c", program.encode(), self.temp]),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        )

    def stop(self, watcher):
        stdout, _ = watcher.communicate(b"stop\n", timeout=30)
        return stdout

    SWAPPER = r"""
import os, select, sys
temp = sys.argv[1].encode()
while not select.select([sys.stdin], [], [], 0)[0]:
    for name in os.listdir(temp):
        if name.endswith(b"-VEXA.temp"):
            path = os.path.join(temp, name)
            try:
                os.rename(path, path + b".taken")
                with open(path, "wb") as f:
                    f.write(b"EVIL")
                print("swapped", flush=True)
            except OSError:
                pass
"""

    def test_a_swapped_temporary_name_never_takes_the_archives_place(self):
        watcher = self.watcher(self.SWAPPER)
        run = reltools.run_cli([b"--comment", TEXT, self.tree + b"/"], self.temp)
        self.stop(watcher)
        with open(self.archive, "rb") as f:
            data = f.read()
        self.assertNotEqual(data, b"EVIL")
        self.assertEqual(data, archives.stamped(self.original, run_comment(self.scratch)))
        self.assertEqual(run.status, 0, run)

    READER = r"""
import os, select, sys
temp = sys.argv[1].encode()
while not select.select([sys.stdin], [], [], 0)[0]:
    for name in os.listdir(temp):
        try:
            with open(os.path.join(temp, name), "rb") as f:
                if f.read(2) == b"PK":
                    print("read", flush=True)
        except OSError:
            pass
"""

    def test_nobody_reads_the_copy_of_a_private_archive_while_it_is_synced(self):
        watcher = self.watcher(self.READER)
        process = strace_cli(["-e", "trace=fsync", "-e", f"inject=fsync:delay_enter={DELAY_US}"],
                             [b"--comment", TEXT, self.tree + b"/"], self.temp)
        run = finished(process)
        seen = self.stop(watcher)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(seen, b"", "another user read the archive through its copy")


class Durability(unittest.TestCase):
    def test_the_folder_is_synced_after_the_replace_before_the_archive_counts(self):
        with scratch_tree() as (scratch, temp, tree):
            reltools.write_file(os.path.join(tree, b"a.zip"), zip_bytes([("a", b"a")]))
            log = os.path.join(scratch, b"strace.log")
            completed = subprocess.run(
                [STRACE, "-f", "-qq", "-y", "-o", log, "-e",
                 "trace=fsync,fdatasync,rename,renameat,renameat2,write",
                 reltools.CLI, b"--comment", TEXT, tree + b"/"],
                env=dict(os.environ, TMPDIR=os.fsdecode(temp)), capture_output=True)
            self.assertEqual(completed.returncode, 0, completed)
            with open(log, "rb") as f:
                calls = f.read().splitlines()
            replaced = next(i for i, c in enumerate(calls) if b"rename" in c and b"a.zip" in c)
            summary = next(i for i, c in enumerate(calls) if b"write(1" in c and report_texts.FOUND in c)
            synced = [i for i, c in enumerate(calls)
                      if b"fsync(" in c and (b"<" + tree + b">") in c]
            self.assertTrue(any(replaced < i < summary for i in synced), b"\n".join(calls))


class LeftoverAfterTheReplace(unittest.TestCase):
    def test_an_old_archive_that_cannot_be_removed_is_named_and_the_archive_counts(self):
        with scratch_tree() as (scratch, temp, tree):
            original = zip_bytes([("a", b"a")])
            archive = os.path.join(tree, b"a.zip")
            reltools.write_file(archive, original)
            comment = reltools.composed_comment(TEXT, scratch)

            process = strace_cli(["-e", "trace=unlinkat", "-e", "inject=unlinkat:error=EIO"],
                                 [b"--comment", TEXT, tree + b"/"], temp)
            run = finished(process)

            self.assertEqual(run.status, 0, run)
            self.assertEqual(run.summary(), (0, 1, 1, 1), run)
            archives.check_with_readers(self, archive, comment)
            left = [n for n in os.listdir(tree) if HIDDEN.search(n)]
            self.assertEqual(len(left), 1, os.listdir(tree))
            with open(os.path.join(tree, left[0]), "rb") as f:
                self.assertEqual(f.read(), original)  # the archive as it was, not lost
            named = b"zelvora-cli: a file that could not be removed is left: " + tree + b"/" + left[0]
            self.assertIn(named, run.stderr, run)


class AttributesCarried(unittest.TestCase):
    def test_extended_attributes_and_acl_entries_stay(self):
        with scratch_tree() as (scratch, temp, tree):
            archive = os.path.join(tree, b"a.zip")
            reltools.write_file(archive, zip_bytes([("a", b"a")]), 0o640)
            try:
                os.setxattr(archive, b"user.kaynak", b"tarayici")
            except OSError as error:
                self.skipTest(f"no user attributes here: {error}")
            subprocess.run([b"setfacl", b"-m", b"u:%d:r" % NOBODY, archive], check=True)
            acl_before = subprocess.run([b"getfacl", b"-cp", archive], capture_output=True,
                                        check=True).stdout

            run = reltools.run_cli([b"--comment", TEXT, tree + b"/"], temp)

            self.assertEqual(run.status, 0, run)
            self.assertEqual(os.getxattr(archive, b"user.kaynak"), b"tarayici")
            acl_after = subprocess.run([b"getfacl", b"-cp", archive], capture_output=True,
                                       check=True).stdout
            self.assertEqual(acl_after, acl_before)
            self.assertEqual(os.stat(archive).st_mode & 0o7777, 0o640)


# ------------------------------------------------------- systematic faults

# The errors that fit each file system call the run makes.
ERRORS = {
    "openat": ["EACCES", "EMFILE"],
    "read": ["EIO"],
    "write": ["ENOSPC", "EIO"],
    "close": ["EIO"],
    "fsync": ["EIO"],
    "newfstatat": ["EIO"],
    "fstat": ["EIO"],
    "fchown": ["EPERM"],
    "fchmod": ["EPERM"],
    "linkat": ["EEXIST", "ENOSPC"],
    "renameat2": ["EIO", "EBUSY"],
    "unlinkat": ["EIO"],
    "fcntl": ["EMFILE"],
    "faccessat2": ["EACCES"],
    "lseek": ["EIO"],
    "getdents64": ["EIO"],
    "flistxattr": ["EIO"],
    "fgetxattr": ["EIO"],
    "fsetxattr": ["ENOSPC"],
}


class SystematicFaults(unittest.TestCase):
    """Every call of each file system call of a run, failed in turn."""

    def test_one_archive(self):
        self.check_every_fault(1)

    def test_three_archives(self):
        self.check_every_fault(3)

    def calls_of_the_run(self, scratch, tree, temp):
        log = os.path.join(scratch, b"calls.log")
        completed = subprocess.run(
            [STRACE, "-f", "-qq", "-o", log, "-e", "trace=" + ",".join(ERRORS),
             reltools.CLI, b"--comment", TEXT, tree + b"/"],
            env=dict(os.environ, TMPDIR=os.fsdecode(temp)), capture_output=True)
        self.assertEqual(completed.returncode, 0, completed)
        calls = []
        with open(log, "rb") as f:
            for line in f:
                name = line.split(b"(", 1)[0].split()[-1].decode()
                if name in ERRORS:  # not a call's resumption or a thread's end
                    calls.append((line.split()[0], name, line))
        return calls

    @staticmethod
    def faults_of(calls):
        """(call, n) for every nth call of a thread, in the order of their
        first appearance: strace counts `when` for each thread on its own,
        so the fault strikes the nth call of every thread that makes one,
        however the copies fall to the threads of the run's pool. Where every
        such call writes the Report itself, there is nothing else to fail."""
        seen, faults = {}, {}
        for thread, name, line in calls:
            n = seen[thread, name] = seen.get((thread, name), 0) + 1
            report = name == "write" and re.match(rb"\s*\d*\s*write\([12],", line)
            faults[name, n] = faults.get((name, n), True) and bool(report)
        return [fault for fault, only_report in faults.items() if not only_report]

    def check_every_fault(self, count):
        with scratch_tree() as (scratch, temp, tree):
            comment = run_comment(scratch)
            originals = {}
            for i in range(count):
                name = b"a%d.zip" % i
                originals[name] = zip_bytes([("m%d" % i, os.urandom(300))])

            def reset():
                for name in os.listdir(tree):
                    os.unlink(os.path.join(tree, name))
                for name, data in originals.items():
                    reltools.write_file(os.path.join(tree, name), data)

            reset()
            calls = self.calls_of_the_run(scratch, tree, temp)
            runs = 0
            self.unlisted = 0
            for name, n in self.faults_of(calls):
                for error in ERRORS[name]:
                    reset()
                    inject = f"inject={name}:error={error}:when={n}"
                    process = strace_cli(["-e", f"trace={name}", "-e", inject],
                                         [b"--comment", TEXT, tree + b"/"], temp)
                    run = finished(process)
                    runs += 1
                    with self.subTest(call=f"{name} #{n} of a thread", error=error):
                        self.check_outcome(run, tree, temp, originals, comment)
            print(f"\n{count} archive(s): {runs} runs with a failed call, {self.unlisted} of them"
                  " with a folder that could not be listed", flush=True)

    def check_outcome(self, run, tree, temp, originals, comment):
        now = {n: open(os.path.join(tree, n), "rb").read() for n in os.listdir(tree)}
        self.assertEqual(sorted(now), sorted(originals), run)
        self.assertEqual(leftovers(tree, temp), [], run)
        stamped = set()
        for name, data in originals.items():
            self.assertIn(now[name], (data, archives.stamped(data, comment)), name)
            if now[name] != data:
                stamped.add(name)
        if b"the Report could not be written" in run.stderr:
            # The fault struck the Report's own write too: the run says it
            # failed, and the archives above are all there is to judge.
            self.assertEqual(run.status, 2, run)
            return
        failed = {os.path.basename(line.split(FAILED)[0]) for line in run.failure_lines()}
        if run.lines and run.lines[-1].endswith(b"eklendi.") and not failed <= set(originals):
            # A folder that could not be listed, whole or to its end, has a
            # line of its own, and the run says that it failed.
            self.unlisted += 1
            self.assertEqual(run.status, 1, run)
            self.assertFalse(stamped & failed, run)
            self.assertEqual(run.summary()[-1], len(stamped), run)
            return
        self.assertFalse(stamped & failed, run)  # nothing stamped is reported as failed
        if run.status == 0:
            self.assertEqual(stamped, set(originals), run)
            self.assertEqual(run.summary()[-1], len(originals), run)
        elif run.lines and run.lines[-1].endswith(b"eklendi."):
            self.assertEqual(run.status, 1, run)
            self.assertEqual(run.summary()[-1], len(stamped), run)
            self.assertEqual(failed, set(originals) - stamped, run)
        elif run.status == 2:
            self.assertEqual(len(run.failure_lines()), 1, run)
            self.assertTrue(failed.isdisjoint(stamped), run)
        else:
            # The program could not start (its loader met the fault): it
            # touched nothing, and says so by its status.
            self.assertNotEqual(run.status, 0, run)
            self.assertEqual(stamped, set(), run)


if __name__ == "__main__":
    reltools.main()
