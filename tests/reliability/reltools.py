"""What the reliability tests share: runs of zelvora-cli (also as an
unprivileged user), scratch folders and small file systems, snapshots of a
tree, and the check that every file is whole afterwards.

Paths are bytes throughout, so that names which are not UTF-8 pass unchanged.
"""

import contextlib
import functools
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from archives import stamped, zip_bytes

# The Report's texts, shared with the C++ and shell tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from report_texts import FAILED, FAILED_WITH_CODE  # noqa: E402 (found through the path above)

CLI = os.fsencode(os.environ["ZELVORA_CLI"])
TEMP_NAME = re.compile(rb"^[0-9A-F]{4,5}-VEXA\.temp$")
BESIDE_NAME = re.compile(rb"\.[0-9]+-[0-9]+-VEXA\.temp$")
NOBODY = 65534


def is_root():
    return os.geteuid() == 0


def needs_root(test):
    reason = "needs root (mount, or setpriv to an unprivileged user)"
    return unittest.skipUnless(is_root(), reason)(test)


# ------------------------------------------------------------ runs of the cli


class Run:
    def __init__(self, completed):
        self.status = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.lines = completed.stdout.split(b"\n")
        if self.lines and self.lines[-1] == b"":
            self.lines.pop()

    def summary(self):
        """(subfolders, files, zip files, commented) from the last three lines."""
        numbers = [int(n) for n in re.findall(rb"\d+", b" ".join(self.lines[-3:]))]
        return tuple(numbers)

    def failure_lines(self):
        return [line for line in self.lines if FAILED in line]

    def __repr__(self):
        return f"<status {self.status}\nstdout {self.stdout[:3000]!r}\nstderr {self.stderr!r}>"


def unprivileged_cli(scratch):
    """A copy of zelvora-cli that an unprivileged user may run wherever the
    build tree lies."""
    path = os.path.join(scratch, b"zelvora-cli")
    if not os.path.exists(path):
        shutil.copy(CLI, path)
        os.chmod(path, 0o755)
    return path


def as_nobody(command):
    return [b"setpriv", b"--reuid=65534", b"--regid=65534", b"--clear-groups", *command]


def run_cli(args, tmpdir, cli=CLI, unprivileged=False, timeout=300, **kwargs):
    """Runs zelvora-cli with `args` (text or bytes) and TMPDIR set."""
    command = [cli, *[os.fsencode(a) for a in args]]
    if unprivileged:
        command = as_nobody(command)
    environment = dict(os.environ, TMPDIR=os.fsdecode(tmpdir))
    completed = subprocess.run(
        command, env=environment, capture_output=True, timeout=timeout, **kwargs
    )
    return Run(completed)


def killed_after(command, tmpdir, delay):
    """Starts `command` with TMPDIR set, kills it with SIGKILL after `delay`
    seconds and waits for it; returns the ended process."""
    process = subprocess.Popen(
        command,
        env=dict(os.environ, TMPDIR=os.fsdecode(tmpdir)),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    time.sleep(delay)
    process.send_signal(signal.SIGKILL)
    process.wait()
    return process


def composed_comment(text, scratch):
    """The bytes that a run with --comment `text` writes: learnt from a run
    on an archive of its own, so that the trailer need not be repeated here."""
    folder = os.path.join(scratch, b"comment-probe")
    os.makedirs(folder)
    archive = os.path.join(folder, b"probe.zip")
    original = zip_bytes([("a.txt", b"a")])
    with open(archive, "wb") as f:
        f.write(original)
    temp = os.path.join(scratch, b"comment-probe-tmp")
    os.mkdir(temp)
    run = run_cli([b"--comment", text, folder + b"/"], temp)
    assert run.status == 0, run
    with open(archive, "rb") as f:
        data = f.read()
    shutil.rmtree(folder)
    shutil.rmtree(temp)
    assert data[: len(original) - 2] == original[:-2], "the probe archive changed"
    return data[len(original) :]


# ------------------------------------------------------------------ folders


@contextlib.contextmanager
def scratch_folder(mode=0o755):
    """A fresh folder, removed afterwards; reachable by the unprivileged user."""
    path = os.fsencode(tempfile.mkdtemp(prefix="zelvora-reliability-"))
    os.chmod(path, mode)
    try:
        yield path
    finally:
        make_removable(path)
        shutil.rmtree(path, ignore_errors=True)


def make_removable(path):
    if not os.path.isdir(path) or os.path.islink(path):
        return
    for top, dirs, _, top_fd in os.fwalk(path):
        for name in dirs:
            with contextlib.suppress(OSError):
                if stat.S_ISDIR(os.lstat(name, dir_fd=top_fd).st_mode):
                    os.chmod(name, 0o755, dir_fd=top_fd)


@functools.lru_cache(maxsize=None)
def can_mount():
    if not is_root():
        return False
    with scratch_folder() as probe:
        result = subprocess.run(
            [b"mount", b"-t", b"tmpfs", b"-o", b"size=64k", b"none", probe], capture_output=True
        )
        if result.returncode != 0:
            return False
        subprocess.run([b"umount", probe], check=True)
        return True


@contextlib.contextmanager
def tmpfs(path, size):
    """A small file system of its own at `path` (root only)."""
    os.makedirs(path, exist_ok=True)
    subprocess.run(
        [b"mount", b"-t", b"tmpfs", b"-o", f"size={size},mode=1777".encode(), b"none", path],
        check=True,
    )
    try:
        yield path
    finally:
        subprocess.run([b"umount", b"-l", path], check=False)


@contextlib.contextmanager
def fast_file_system(scratch, name, room=128 << 20):
    """A folder on memory, so that many files or many runs do not wait for a
    disk: a tmpfs of its own when mounting is allowed, else a folder in
    /dev/shm when that is a tmpfs with `room` free, else a folder in
    `scratch`."""
    path = os.path.join(scratch, name)
    if can_mount():
        with tmpfs(path, "256m"):
            yield path
    elif _shared_memory_has_room(room):
        path = os.fsencode(tempfile.mkdtemp(prefix="zelvora-reliability-", dir="/dev/shm"))
        try:
            os.chmod(path, 0o755)
            yield path
        finally:
            make_removable(path)
            shutil.rmtree(path, ignore_errors=True)
    else:
        os.mkdir(path)
        yield path


def _shared_memory_has_room(room):
    try:
        with open("/proc/self/mounts") as mounts:
            if not any(line.split()[1:3] == ["/dev/shm", "tmpfs"] for line in mounts):
                return False
        info = os.statvfs("/dev/shm")
        return os.access("/dev/shm", os.W_OK) and info.f_bavail * info.f_frsize >= room
    except OSError:
        return False


def chown_tree(path, uid, gid):
    for top, dirs, files, top_fd in os.fwalk(path):
        os.chown(top_fd, uid, gid)
        for name in files:
            os.chown(name, uid, gid, dir_fd=top_fd, follow_symlinks=False)


def temp_files(folder):
    """The temporary files of the writer's pattern found in `folder`."""
    return sorted(name for name in os.listdir(folder) if TEMP_NAME.match(name))


# ---------------------------------------------------------------- snapshots


def snapshot(root):
    """Every entry below `root`, not following links: relative path to
    ("file", bytes, mode, uid, gid), ("link", target), ("dir", mode) or
    ("other", mode). Works through folder descriptors, so paths longer than
    the platform's limit are read too."""
    entries = {}
    for top, dirs, files, top_fd in os.fwalk(root):
        relative_top = os.path.relpath(top, root)
        for name in dirs + files:
            relative = os.path.normpath(os.path.join(relative_top, name))
            info = os.lstat(name, dir_fd=top_fd)
            if stat.S_ISLNK(info.st_mode):
                entries[relative] = ("link", os.readlink(name, dir_fd=top_fd))
            elif stat.S_ISDIR(info.st_mode):
                entries[relative] = ("dir", info.st_mode)
            elif stat.S_ISREG(info.st_mode):
                fd = os.open(name, os.O_RDONLY, dir_fd=top_fd)
                with os.fdopen(fd, "rb") as f:
                    data = f.read()
                entries[relative] = ("file", data, info.st_mode, info.st_uid, info.st_gid)
            else:
                entries[relative] = ("other", info.st_mode)
    return entries


def leftovers_beside(entries, before):
    """Entries that are new since `before` and named like a copy beside an archive."""
    return sorted(p for p in entries if p not in before and BESIDE_NAME.search(p))


def check_whole(test, before, after, comment, may_stamp=(), allow_beside=False):
    """Every entry of `before` is still there, of the same kind; every file is
    its original or, when its relative path is in `may_stamp`, the original
    with `comment`. Nothing new appears except (when allowed) copies beside
    an archive, which are returned."""
    for path, entry in before.items():
        test.assertIn(path, after, f"{path!r} is missing")
        now = after[path]
        if entry[0] != "file":
            test.assertEqual(now, entry, path)
            continue
        test.assertEqual(now[0], "file", path)
        allowed = [entry[1]]
        if path in may_stamp:
            allowed.append(stamped(entry[1], comment))
        test.assertIn(now[1], allowed, f"{path!r} is neither its original nor stamped")
        test.assertEqual(now[2:], entry[2:], f"{path!r} changed its mode or owner")
    new = [p for p in after if p not in before]
    beside = leftovers_beside(after, before)
    if allow_beside:
        new = [p for p in new if p not in beside]
    test.assertEqual(new, [], "entries appeared in the tree")
    return beside


def write_file(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


# ------------------------------------------------------------- running cases

SKIPPED_WHOLE = 77  # CTest's SKIP_RETURN_CODE for a file whose every case was skipped


def main():
    """unittest.main, with exit status 77 when every case was skipped (for
    want of root), so that CTest shows the file as skipped, not passed."""
    result = unittest.main(exit=False).result
    ran = result.testsRun - len(result.skipped)
    if result.testsRun and ran == 0:
        sys.exit(SKIPPED_WHOLE)
    sys.exit(0 if result.wasSuccessful() else 1)
