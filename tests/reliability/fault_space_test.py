"""No room for the copy. When the temporary file cannot be written (a full
temporary folder, or a file size limit), the run ends with the I/O error:
one Report line with the archive's path and the message, no summary, exit
status 2; the archive is untouched and the temporary file is gone. When the
copy beside the archive cannot be written (the archive's own file system is
full), that archive is reported with its error number and the run goes on.
"""

import os
import resource
import signal
import unittest
import zipfile

import archives
import reltools
from archives import zip_bytes
from reltools import FAILED_WITH_CODE, needs_root, scratch_folder, snapshot, temp_files

TEXT = "yer yok"
BIG = 2 << 20
IN_OUT_ERROR_LINE = " - Başarısız ! I/O error 112".encode()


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
                self.check_run_ends(scratch, temp)
                self.assertEqual(os.statvfs(temp).f_bfree, os.statvfs(temp).f_blocks)

    def test_file_size_limit(self):
        with scratch_folder() as scratch:
            temp = os.path.join(scratch, b"tmp")
            os.mkdir(temp)
            self.check_run_ends(scratch, temp, preexec_fn=limit_file_size(1 << 20))

    def check_run_ends(self, scratch, temp, **kwargs):
        comment = reltools.composed_comment(TEXT, scratch)
        folder = os.path.join(scratch, b"tree")
        before, big, after = archives_in_listing_order(folder)
        original = snapshot(folder)

        run = reltools.run_cli([b"--comment", TEXT, folder + b"/"], temp, **kwargs)

        self.assertEqual(run.status, 2, run)
        self.assertEqual(run.lines, [big + IN_OUT_ERROR_LINE], run)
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
            comment = reltools.composed_comment(TEXT, scratch)
            with reltools.tmpfs(os.path.join(scratch, b"tree"), "3m") as folder:
                big = os.path.join(folder, b"big.zip")
                small = os.path.join(folder, b"small.zip")
                reltools.write_file(big, big_archive())
                reltools.write_file(small, small_archive("small"))
                original = snapshot(folder)

                run = reltools.run_cli([b"--comment", TEXT, folder + b"/"], temp)

                self.assertEqual(run.status, 1, run)
                self.assertEqual(run.failure_lines(), [big + FAILED_WITH_CODE + b"112"], run)
                self.assertEqual(run.summary(), (0, 2, 2, 1), run)
                now = snapshot(folder)
                self.assertEqual(now[b"big.zip"], original[b"big.zip"])
                archives.check_with_readers(self, small, comment)
                self.assertEqual(sorted(now), [b"big.zip", b"small.zip"])
            self.assertEqual(temp_files(temp), [])


if __name__ == "__main__":
    reltools.main()
