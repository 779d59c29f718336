"""zelvora-cli waiting for its comment: a FIFO that no writer opens, and a
pipe on standard input that stays open. Ctrl+C, SIGTERM and SIGHUP during
the wait end the program with the stop line and status 3, touching
nothing; a pipe that ends is read to its end; a socket or a device without
end is refused at once.
"""

import errno
import os
import signal
import socket
import subprocess
import time
import unittest

import archives
import reltools
import report_texts
from archives import zip_bytes
from reltools import scratch_folder

EXIT_STOPPED = 3
STOP_LINES = b"".join(line + b"\n" for line in report_texts.stop_lines())
# Where the kernel holds a process that waits for a FIFO's writer
# (wait_for_partner) or for a pipe's data (pipe_read, anon_pipe_read, ...,
# by the kernel's version).
def waits_for_input(wchan):
    return wchan == b"wait_for_partner" or b"pipe" in wchan
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def wait_until_blocked(process, timeout=120):
    """Returns once `process` sleeps in the kernel waiting for its input."""
    deadline = time.monotonic() + timeout
    seen = b""
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{process.pid}/wchan", "rb") as f:
                seen = f.read().strip()
        except FileNotFoundError:
            break
        if waits_for_input(seen):
            return
        time.sleep(0.01)
    raise AssertionError(f"zelvora-cli never waited for its input (last seen: {seen!r})")


class WaitCase(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.root = os.path.join(self.scratch, b"tree")
        os.mkdir(self.root)
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)
        self.archive = os.path.join(self.root, b"a.zip")
        self.fresh = zip_bytes([("a", b"a")])
        reltools.write_file(self.archive, self.fresh)

    def start(self, args, stdin=subprocess.DEVNULL):
        return subprocess.Popen(
            [reltools.CLI, *args],
            stdin=stdin,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=dict(os.environ, TMPDIR=os.fsdecode(self.temp)),
        )

    def assert_stopped_untouched(self, process, signal_number):
        process.send_signal(signal_number)
        stdout, stderr = process.communicate(timeout=120)
        self.assertEqual(process.returncode, EXIT_STOPPED, (stdout, stderr))
        self.assertEqual(stdout, STOP_LINES)
        self.assertEqual(stderr, b"")
        with open(self.archive, "rb") as f:
            self.assertEqual(f.read(), self.fresh)
        self.assertEqual(os.listdir(self.temp), [])
        self.assertEqual(os.listdir(self.root), [b"a.zip"])


class StopWhileWaiting(WaitCase):
    def test_a_fifo_that_no_writer_opens(self):
        fifo = os.path.join(self.scratch, b"yorum.fifo")
        os.mkfifo(fifo)
        for signal_number in SIGNALS:
            with self.subTest(signal=signal_number.name):
                process = self.start([b"--comment-file", fifo, self.root])
                wait_until_blocked(process)
                self.assert_stopped_untouched(process, signal_number)

    def test_a_pipe_on_standard_input_that_stays_open(self):
        for name in (b"-", b"/dev/stdin"):
            for signal_number in SIGNALS:
                with self.subTest(file=name, signal=signal_number.name):
                    reading, writing = os.pipe()
                    try:
                        os.write(writing, b"yar\xc4\xb1m")  # part of a comment, no end
                        process = self.start([b"-f", name, self.root], stdin=reading)
                        os.close(reading)
                        wait_until_blocked(process)
                        self.assert_stopped_untouched(process, signal_number)
                    finally:
                        os.close(writing)


class NoWaitAtAll(WaitCase):
    def test_a_socket_or_a_device_without_end_is_refused_at_once(self):
        sock = os.path.join(self.scratch, b"yorum.sock")
        server = socket.socket(socket.AF_UNIX)
        self.addCleanup(server.close)
        server.bind(sock)
        server.listen()
        for path, message in [
            (sock, b"cannot read the comment file: " + sock + b": "
             + os.strerror(errno.ENXIO).encode()),
            (b"/dev/zero", b"the comment file is too large for a ZIP comment: /dev/zero"),
        ]:
            with self.subTest(path=path):
                process = self.start([b"-f", path, self.root])
                stdout, stderr = process.communicate(timeout=120)
                self.assertEqual(process.returncode, 64, (stdout, stderr))
                self.assertEqual(stderr, b"zelvora-cli: " + message + b"\n")
                with open(self.archive, "rb") as f:
                    self.assertEqual(f.read(), self.fresh)


class ReadToTheEnd(WaitCase):
    def test_standard_input_is_read_until_it_ends(self):
        text = "Satır 1\nSatır 2\n"
        comment = reltools.composed_comment(text.replace("\n", "\r\n"), self.scratch)
        for name in (b"-", b"/dev/stdin"):
            with self.subTest(file=name):
                reltools.write_file(self.archive, self.fresh)
                process = self.start([b"-f", name, self.root], stdin=subprocess.PIPE)
                process.stdin.write(text.encode()[:5])
                process.stdin.flush()
                time.sleep(0.2)  # a writer that pauses is waited for
                process.stdin.write(text.encode()[5:])
                stdout, stderr = process.communicate(timeout=120)
                self.assertEqual(process.returncode, 0, (stdout, stderr))
                archives.check_with_readers(self, self.archive, comment)


if __name__ == "__main__":
    reltools.main()
