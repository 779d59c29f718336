"""Runs of zelvora-cli on the power-cut file system (powercut_fs): the mount,
a run cut at a chosen operation, and the tree that the durable state holds
afterwards, under each model.

A cut kills the program at the cut, so its standard output holds exactly
what it reported before the power went.
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reliability"))
# The program under test: another build when ZELVORA_CLI_UNDER_TEST names one.
os.environ["ZELVORA_CLI"] = os.environ.get("ZELVORA_CLI_UNDER_TEST") or os.environ["ZELVORA_CLI"]

import reltools  # noqa: E402

FS = os.environ["POWERCUT_FS"]
SYNC_RELAY = os.environ["POWERCUT_SYNC_RELAY"]
NO_SYNC = os.environ["POWERCUT_NO_SYNC_LIBRARY"]

# The models, by the name of the manifest that powercut_fs writes.
MODELS = ("strict", "rename-carries-data", "names-first")
# Operations after which a power cut can find something new on the disk.
PERSISTENCE_KINDS = {
    "create", "mknod", "mkdir", "symlink", "unlink", "rmdir", "rename", "rename-exchange",
    "link", "chmod", "chown", "truncate", "open-truncate", "fsync", "fdatasync", "fsyncdir",
    "fallocate", "copy_file_range", "setxattr", "removexattr", "syncfs",
}  # fmt: skip


def why_not_runnable():
    """None when power cuts can run here, else the reason."""
    if not reltools.is_root():
        return "needs root to mount the power-cut file system"
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse here"
    if shutil.which("fusermount3") is None:
        return "fusermount3 is missing (package fuse3)"
    return None


class FuseCase(unittest.TestCase):
    """A case that mounts the power-cut file system: skipped with the reason
    where it cannot, with a scratch folder of its own."""

    def setUp(self):
        reason = why_not_runnable()
        if reason:
            self.skipTest(reason)
        self.scratch = self.enterContext(reltools.scratch_folder())


def kind_for_cuts(kind):
    """As powercut_fs finds a cut (KindForCuts): a block transfer by
    copy_file_range or by write is one kind."""
    return "write" if kind == "copy_file_range" else kind


class Operation:
    """One operation of a run: its number in that run, and what finds it again
    in another run whose operations on different archives interleave in
    another order: its kind, its place (the path, the same for every hidden
    copy in a folder) and its occurrence among those of its kind there
    (`kind_for_cuts`)."""

    def __init__(self, number, kind, occurrence, place, path):
        self.number = number
        self.kind = kind
        self.occurrence = occurrence
        self.place = place
        self.path = path

    def same_as(self, other):
        return self.key() == other.key()

    def key(self):
        return (kind_for_cuts(self.kind), self.place, self.occurrence)

    def cut_arguments(self):
        return [self.kind.encode(), str(self.occurrence).encode(), self.place]

    def __str__(self):
        place = self.place.decode(errors="backslashreplace")
        return (
            f"the cut before {self.kind} {self.occurrence} of {place} "
            f"(operation {self.number} in the run it was chosen from)"
        )


def read_operations(store):
    """The numbered operations of a run, and the number of the cut (0: none)."""
    operations, cut = [], 0
    with open(os.path.join(store, b"operations.log"), "rb") as log:
        for line in log:
            words = line.rstrip(b"\n").split(b" ", 4)
            if words[0] == b"cut":
                cut = int(words[1])
            else:
                number, kind, occurrence, place, path = words
                place = bytes.fromhex(place.decode())
                operations.append(Operation(int(number), kind.decode(), int(occurrence), place, path))
    return operations, cut


@contextlib.contextmanager
def mounted(backing, mount, store, cut_at, refuse=()):
    """powercut_fs over `backing` at `mount`, cut before the operation that
    matches `cut_at` (None: not cut); always unmounted afterwards.
    `refuse`: "exchange" and "links" that the file system refuses."""
    options = [b"--no-" + what.encode() for what in refuse]
    command = [FS, *options, backing, mount, store] + (cut_at.cut_arguments() if cut_at else [])
    with open(os.path.join(store, b"powercut_fs.err"), "wb") as errors:
        daemon = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
    try:
        wait_for_mount(daemon, mount, store)
        yield
    finally:
        unmount(daemon, mount)


def wait_for_mount(daemon, mount, store):
    deadline = time.monotonic() + 10
    while not os.path.ismount(mount):
        if daemon.poll() is not None:
            with open(os.path.join(store, b"powercut_fs.err"), "rb") as errors:
                raise RuntimeError(f"powercut_fs ended: {errors.read()!r}")
        if time.monotonic() > deadline:
            raise RuntimeError("powercut_fs did not mount within 10 s")
        time.sleep(0.01)


def unmount(daemon, mount):
    for _ in range(100):
        if not os.path.ismount(mount):
            break
        if subprocess.run([b"fusermount3", b"-u", mount], capture_output=True).returncode == 0:
            break
        time.sleep(0.05)  # the killed program may still be closing its files
    else:
        subprocess.run([b"umount", b"-l", mount], capture_output=True)
    try:
        daemon.wait(timeout=30)
    except subprocess.TimeoutExpired:
        daemon.kill()
        daemon.wait()


class CutRun:
    """One run of the program on the simulated file system, cut before the
    operation that matches `cut_at` (an Operation of another run; None: not
    cut, the durable state is taken at the end)."""

    def __init__(self, work, cut_at=None, refuse=()):
        self.work = work
        self.cut_at = cut_at
        self.refuse = refuse
        self.backing = os.path.join(work, b"backing")
        self.store = os.path.join(work, b"store")
        self.mount = os.path.join(work, b"mount")
        self.status = None
        self.stdout = b""
        self.stderr = b""
        self.operations = []
        self.cut = 0

    def run(self, template, args, tmpdir, unsynced=None, program=None):
        """Runs the program (zelvora-cli unless another is given) with
        `args`, in the mount's top folder; `tmpdir(mount)` gives TMPDIR, and
        an argument may be a function of the mount too. `unsynced`: "all"
        drops every sync of the program, "files" those of files only."""
        shutil.copytree(template, self.backing, symlinks=True)
        os.mkdir(self.store)
        os.mkdir(self.mount)
        with mounted(self.backing, self.mount, self.store, self.cut_at, self.refuse):
            preload = [NO_SYNC] if unsynced else []
            environment = dict(
                os.environ,
                TMPDIR=os.fsdecode(tmpdir(self.mount)),
                LD_PRELOAD=" ".join(preload + [SYNC_RELAY]),
                POWERCUT_MOUNT=os.fsdecode(self.mount),
                POWERCUT_NO_SYNC=unsynced or "",
            )
            command = [program or reltools.CLI, *[a(self.mount) if callable(a) else a for a in args]]
            completed = subprocess.run(
                command, env=environment, cwd=self.mount, capture_output=True, timeout=300
            )
        self.status = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.operations, self.cut = read_operations(self.store)
        return self

    def cut_operation(self):
        return self.operations[self.cut - 1] if self.cut else None

    def recovered(self, model):
        """Builds the tree that the durable state under `model` holds; its path."""
        root = os.path.join(self.work, b"after-" + model.encode())
        build_from_manifest(os.path.join(self.store, model.encode() + b".manifest"), self.store, root)
        return root


def build_from_manifest(manifest, store, root):
    """The folder tree exactly as the manifest holds it, at `root`."""
    os.mkdir(root)
    folders = []
    with open(manifest, "rb") as lines:
        for line in lines:
            kind, mode, uid, gid, blob, _inode, path, *target = line.split()
            full = os.path.join(root, bytes.fromhex(path.decode()))
            mode, uid, gid = int(mode, 8), int(uid), int(gid)
            if kind == b"d":
                os.mkdir(full)
                folders.append((full, mode, uid, gid))
                continue
            if kind == b"l":
                os.symlink(bytes.fromhex(target[0].decode()), full)
                os.lchown(full, uid, gid)
                continue
            if kind != b"f":
                continue  # nothing but files, folders and links is made by the runs
            if blob == b"-":
                open(full, "wb").close()
            else:
                shutil.copyfile(os.path.join(store, blob), full)
            os.chown(full, uid, gid)
            os.chmod(full, mode)
    for full, mode, uid, gid in reversed(folders):
        os.chown(full, uid, gid)
        os.chmod(full, mode)


@contextlib.contextmanager
def work_folder(parent):
    path = os.fsencode(tempfile.mkdtemp(prefix=b"cut-", dir=parent))
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)
