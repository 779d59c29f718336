"""What zelvora-cli says when its own input and output fail: a Report that
cannot be written (standard output on a full device), a comment file or a
folder that cannot be read (a real I/O error, and one injected with strace),
and names with control characters in the progress line and the Report on
a terminal.
"""

import errno
import os
import pty
import shutil
import subprocess
import unittest

import archives
import reltools
import report_texts
from archives import zip_bytes
from reltools import scratch_folder

TEXT = "çıktı"
EXIT_IN_OUT_ERROR = 2
EXIT_USAGE = 64


class CliCase(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.root = os.path.join(self.scratch, b"tree")
        os.mkdir(self.root)
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        self.archive = os.path.join(self.root, b"a.zip")
        reltools.write_file(self.archive, zip_bytes([("a", b"a")]))

    def run_cli(self, args, prefix=(), **kwargs):
        completed = subprocess.run(
            [*prefix, reltools.CLI, *[os.fsencode(a) for a in args]],
            env=dict(os.environ, TMPDIR=os.fsdecode(self.temp)),
            timeout=120,
            **kwargs,
        )
        return completed


class ReportThatCannotBeWritten(CliCase):
    def test_a_full_standard_output_ends_with_a_message_and_status_2(self):
        comment = reltools.composed_comment(TEXT, self.scratch)
        for args in ([b"--comment", TEXT, self.root + b"/"], [b"--help"], [b"--version"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                run = self.run_cli(args, stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(run.returncode, EXIT_IN_OUT_ERROR, run)
                message = b"zelvora-cli: the Report could not be written to standard output: "
                self.assertEqual(run.stderr, message + os.strerror(errno.ENOSPC).encode() + b"\n")
        # the run itself went on: the archive has its comment
        archives.check_with_readers(self, self.archive, comment)


class InputThatCannotBeRead(CliCase):
    def test_an_io_error_reading_the_comment_file_is_named(self):
        # reading a process's memory from address 0 fails with EIO
        run = self.run_cli(
            [b"--comment-file", b"/proc/self/mem", self.root], capture_output=True
        )
        self.assertEqual(run.returncode, EXIT_USAGE, run)
        self.assertIn(
            b"/proc/self/mem: " + os.strerror(errno.EIO).encode() + b"\n", run.stderr, run
        )
        self.assertEqual(run.stdout, b"")

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_an_io_error_looking_at_the_folder_is_not_called_missing(self):
        prefix = [
            b"strace", b"-qq", b"-o", b"/dev/null", b"-P", self.root,
            b"-e", b"trace=newfstatat,lstat,statx",
            b"-e", b"inject=newfstatat,lstat,statx:error=EIO:when=1",
        ]
        run = self.run_cli([self.root], prefix=prefix, capture_output=True)
        if b"ptrace" in run.stderr:
            self.skipTest("ptrace is not allowed here")
        self.assertEqual(run.returncode, EXIT_USAGE, run)
        self.assertEqual(
            run.stderr,
            b"zelvora-cli: the folder cannot be reached: "
            + self.root
            + b" - error number 1117\n",
        )


class ProgressLineOnATerminal(CliCase):
    def test_control_characters_in_names_reach_the_terminal_escaped(self):
        comment = reltools.composed_comment(TEXT, self.scratch)
        name = b"kirli\x1b]0;ba\xc5\x9fl\xc4\xb1k\x07\x1b[2J\r\n\xc2\x9b.zip"
        path = os.path.join(self.root, name)
        reltools.write_file(path, zip_bytes([("b", b"b")]))
        terminal, other_end = pty.openpty()
        try:
            run = self.run_cli(
                [b"--comment", TEXT, self.root + b"/"],
                stdout=subprocess.PIPE,
                stderr=other_end,
            )
        finally:
            os.close(other_end)
        shown = read_all(terminal)
        self.assertEqual(run.returncode, 0, run)
        self.assertIn(b"kirli\\x1B]0;ba\xc5\x9fl\xc4\xb1k\\x07\\x1B[2J\\x0D\\x0A\\xC2\\x9B.zip", shown)
        # nothing of the name reaches the terminal raw: the only controls
        # left are the progress line's own
        without_own = shown.replace(b"\r\x1b[K", b"")
        self.assertNotIn(b"\x1b", without_own, shown)
        self.assertNotIn(b"\x07", without_own, shown)
        archives.check_with_readers(self, path, comment)


class ReportOnATerminal(CliCase):
    NAME = b"kirli\x1b]0;ba\xc5\x9fl\xc4\xb1k\x07\x1b[2J\x9b.zip"
    SHOWN = b"kirli\\x1B]0;ba\xc5\x9fl\xc4\xb1k\\x07\\x1B[2J\\x9B.zip - Ba\xc5\x9far\xc4\xb1s\xc4\xb1z !"

    def setUp(self):
        super().setUp()
        # no archive: the writer names it in the Report
        reltools.write_file(os.path.join(self.root, self.NAME), b"PK")

    def test_control_characters_in_names_reach_the_terminal_escaped(self):
        terminal, other_end = pty.openpty()
        try:
            run = self.run_cli([self.root + b"/"], stdout=other_end, stderr=subprocess.PIPE)
        finally:
            os.close(other_end)
        shown = read_all(terminal)
        self.assertEqual(run.returncode, 1, run)
        self.assertIn(self.root + b"/" + self.SHOWN + b"\r\n", shown)
        self.assertNotIn(b"\x1b", shown)
        self.assertNotIn(b"\x07", shown)
        self.assertNotIn(b"\x9b", shown)

    def test_into_a_pipe_the_report_keeps_the_bytes_of_names(self):
        run = self.run_cli([self.root + b"/"], capture_output=True)
        self.assertEqual(run.returncode, 1, run)
        self.assertIn(report_texts.failed(self.root + b"/" + self.NAME) + b"\n", run.stdout)


def read_all(terminal):
    chunks = []
    while True:
        try:
            chunk = os.read(terminal, 65536)
        except OSError:  # EIO once the other end is closed
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(terminal)
    return b"".join(chunks)


if __name__ == "__main__":
    reltools.main()
