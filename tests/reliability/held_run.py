"""Ways to hold zelvora-cli at a known point of its run, so that a race with
another program becomes a deterministic test.

HeldAtFirstReportLine: the Report pipe is full before the program starts, so
its first Report line blocks it; everything that the walk meets later has not
been looked at yet.

StoppedDuringCopy: the program is stopped (SIGSTOP) while it holds a given
archive open with its copy beside it, before the copy takes the archive's
place.

sleeping: whether a process is in a sleep, as a run is between two looks at
an archive that another run claims.
"""

import fcntl
import os
import signal
import subprocess
import tempfile
import time

import reltools

PIPE_SIZE = 4096
SYSCALL_WRITE = "1"


def _full_pipe():
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, PIPE_SIZE)
    os.set_blocking(write_end, False)
    filled = 0
    try:
        while True:
            filled += os.write(write_end, b"#")
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end, filled


def _wait_for(condition, process, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not condition():
        if process.poll() is not None:
            raise AssertionError(f"zelvora-cli ended (status {process.returncode}) before {what}")
        if time.monotonic() > deadline:
            raise AssertionError(f"zelvora-cli never reached {what}")
        time.sleep(0.001)


SLEEP_CALLS = ("35", "230")  # nanosleep, clock_nanosleep on x86-64


def sleeping(pid):
    """Whether the process PID sleeps (nanosleep), as a run waiting for a claim does."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            return f.read().split()[0] in SLEEP_CALLS
    except (OSError, IndexError):
        return False


class _Started:
    def __init__(self, args, tmpdir, stdout, unprivileged=False, cli=reltools.CLI):
        command = [cli, *[os.fsencode(a) for a in args]]
        if unprivileged:
            command = reltools.as_nobody(command)
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            command,
            env=dict(os.environ, TMPDIR=os.fsdecode(tmpdir)),
            stdout=stdout,
            stderr=self.stderr,
        )
        # setpriv execs the program: the pid stays the same.
        self.pid = self.process.pid

    def _finish(self, stdout):
        self.process.wait(timeout=300)
        self.stderr.seek(0)
        completed = subprocess.CompletedProcess(
            [], self.process.returncode, stdout, self.stderr.read()
        )
        self.stderr.close()
        return reltools.Run(completed)


class HeldAtFirstReportLine(_Started):
    def __init__(self, args, tmpdir, **kwargs):
        self.read_end, write_end, self.filled = _full_pipe()
        try:
            super().__init__(args, tmpdir, write_end, **kwargs)
        finally:
            os.close(write_end)
        _wait_for(self._blocked_in_report_write, self.process, "its first Report line")

    def _blocked_in_report_write(self):
        try:
            with open(f"/proc/{self.pid}/syscall") as f:
                fields = f.read().split()
        except OSError:
            return False
        return len(fields) > 1 and fields[0] == SYSCALL_WRITE and int(fields[1], 16) == 1

    def abandon(self):
        """Ends a run that a failed test never released."""
        if self.process.poll() is None:
            self.process.kill()
            self.release()

    def release(self):
        if self.read_end is None:
            return None
        chunks = []
        while chunk := os.read(self.read_end, 65536):
            chunks.append(chunk)
        os.close(self.read_end)
        self.read_end = None
        output = b"".join(chunks)
        assert output[: self.filled] == b"#" * self.filled
        return self._finish(output[self.filled :])


class StoppedDuringCopy(_Started):
    def __init__(self, args, tmpdir, archive, **kwargs):
        super().__init__(args, tmpdir, subprocess.PIPE, **kwargs)
        self.archive = os.path.realpath(archive)
        _wait_for(self._holds_archive, self.process, "the copy of the archive")
        self.process.send_signal(signal.SIGSTOP)
        if not self._holds_archive():
            self.process.kill()
            raise AssertionError("the copy ended before the program could be stopped")

    def _holds_archive(self):
        """The archive is open, and so is its copy beside it: a look ahead
        of the walk opens the archive too, but makes no copy."""
        folder = f"/proc/{self.pid}/fd"
        beside = os.path.dirname(self.archive)
        try:
            targets = [os.fsencode(os.readlink(os.path.join(folder, fd)))
                       for fd in os.listdir(folder)]
        except OSError:
            return False
        copies = [t for t in targets if t != self.archive and os.path.dirname(t) == beside]
        return self.archive in targets and bool(copies)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)
        stdout = self.process.stdout.read()
        self.process.stdout.close()
        return self._finish(stdout)
