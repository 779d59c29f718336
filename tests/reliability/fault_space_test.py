"""No room for the copy. The copy is made beside the archive; when it
cannot be written (the archive's own file system is full, or a file size
limit), the run ends with the I/O error: one Report line with the archive's
path and the message, no summary, exit status 2; the archive is untouched
and the copy is gone. A full temporary folder changes nothing: it is not
used.
"""

import os
import resource
import signal
import unittest
import zipfile

import archives
import reltools
import report_texts
from archives import zip_bytes
from reltools import FAILED_WITH_CODE, needs_root, scratch_folder, snapshot, temp_files

TEXT = "yer yok"
BIG = 2 << 20


def big_archive(seed=3):
    return zip_bytes(archives.random_members(BIG, seed), compression=zipfile.ZIP_STORED)


def small_archive(name):
    return zip_bytes([(name, b"small")])


def limit_file_size(limit):
    def limit_in_child():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    return limit_in_child


class TemporaryFileCannotGrow(unittest.TestCase):
    def test_temporary_folder_full(self):
        if not reltools.can_mount():
            self.skipTest("needs root to mount a small tmpfs")
        with scratch_folder() as scratch:
            with reltools.tmpfs(os.path.join(scratch, b"tmp"), "1m") as temp:
                folder = os.path.join(scratch, b"tree")
                archives_in_listing_order(folder)
                run = reltools.run_cli([b"--comment", TEXT, folder + b"/"], temp)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(run.summary(), (0, 3, 3, 3), run)
                self.assertEqual(os.statvfs(temp).f_bfree, os.statvfs(temp).f_blocks)

    def test_file_size_limit(self):
        with scratch_folder() as scratch:
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            self.check_run_ends(scratch, temp, preexec_fn=limit_file_size(1 << 20))

    def check_run_ends(self, scratch, temp, folder=None, **kwargs):
        comment = reltools.composed_comment(TEXT, scratch)
        folder = folder or os.path.join(scratch, b"tree")
        before, big, after = archives_in_listing_order(folder)
        original = snapshot(folder)

        run = reltools.run_cli([b"--comment", TEXT, folder + b"/"], temp, **kwargs)

        self.assertEqual(run.status, 2, run)
        self.assertEqual(run.lines, [report_texts.in_out_error(big, b"I/O error 112")], run)
        self.assertEqual(run.stderr, b"zelvora-cli: I/O error 112\n", run)
        now = snapshot(folder)
        first = os.path.basename(before)
        self.assertEqual(now[first][1], archives.stamped(original[first][1], comment))
        for path in (big, after):
            name = os.path.basename(path)
            self.assertEqual(now[name], original[name], name)
        self.assertEqual(temp_files(temp), [])


def archives_in_listing_order(folder):
    """Three archives in the order in which the walk meets them: a small
    one, the big one and another small one."""
    os.mkdir(folder)
    for name in (b"a.zip", b"b.zip", b"c.zip"):
        reltools.write_file(os.path.join(folder, name), b"")
    before, big, after = (os.path.join(folder, name) for name in os.listdir(folder))
    reltools.write_file(before, small_archive("before"))
    reltools.write_file(big, big_archive())
    reltools.write_file(after, small_archive("after"))
    return before, big, after


class CopyBesideCannotBeWritten(unittest.TestCase):
    @needs_root
    def test_archive_file_system_full(self):
        with scratch_folder() as scratch:
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            with reltools.tmpfs(os.path.join(scratch, b"fs"), "3m") as fs:
                folder = os.path.join(fs, b"tree")
                TemporaryFileCannotGrow.check_run_ends(self, scratch, temp, folder)
                self.assertEqual(sorted(os.listdir(folder)), [b"a.zip", b"b.zip", b"c.zip"])


if __name__ == "__main__":
    reltools.main()
