"""The file systems of the tests, each mounted for one case and always
undone: a small image made with the file system's own tool, or a local
server, mounted through FUSE. Every mount is a context manager that yields
the mounted folder and, whatever happens inside, unmounts it and removes
its image, its loop device and its server. A file system whose tool,
/dev/fuse or root is missing raises Unavailable with the reason."""

import contextlib
import os
import shutil
import signal
import socket
import subprocess
import time


class Unavailable(Exception):
    pass


@contextlib.contextmanager
def signals_held():
    """Ctrl+C and SIGTERM wait while a mount is undone, so that an undo is
    never cut short."""
    held = {signal.SIGINT, signal.SIGTERM}
    signal.pthread_sigmask(signal.SIG_BLOCK, held)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, held)


def _need(*tools):
    if os.geteuid() != 0:
        raise Unavailable("needs root to mount")
    if not os.path.exists("/dev/fuse"):
        raise Unavailable("/dev/fuse is missing")
    for tool in tools:
        if shutil.which(tool) is None:
            raise Unavailable(f"{tool} is missing (scripts/packages/filesystems.txt)")


def _run(*command, home=None):
    # A program that keeps files in its user's home gets the case's folder.
    environment = dict(os.environ, HOME=home) if home else None
    subprocess.run(command, check=True, capture_output=True, timeout=60, env=environment)


def _wait_mounted(mount, what):
    for _ in range(200):
        if os.path.ismount(mount):
            return
        time.sleep(0.05)
    raise RuntimeError(f"{what} did not mount at {mount!r}")


def unmount(mount):
    """Unmounts a FUSE mount, lazily when it stays busy."""
    for _ in range(50):
        if not os.path.ismount(mount):
            return
        done = subprocess.run(["fusermount", "-u", mount], capture_output=True)
        if done.returncode != 0:
            done = subprocess.run(["umount", mount], capture_output=True)
        if done.returncode == 0:
            return
        time.sleep(0.1)
    subprocess.run(["umount", "-l", mount], capture_output=True)


@contextlib.contextmanager
def _mounted(work, name):
    mount = os.path.join(work, name)
    os.mkdir(mount)
    try:
        yield mount
    finally:
        with signals_held():
            unmount(mount)
            os.rmdir(mount)


@contextlib.contextmanager
def _image(work, name, size):
    path = os.path.join(work, name + ".img")
    with open(path, "wb") as f:
        f.truncate(size)
    try:
        yield path
    finally:
        with signals_held():
            os.remove(path)


@contextlib.contextmanager
def _loop_device(image):
    if shutil.which("losetup") is None:
        raise Unavailable("losetup is missing (package mount)")
    made = subprocess.run(["losetup", "-f", "--show", image], capture_output=True, text=True)
    if made.returncode != 0:
        raise Unavailable(f"no loop device: {made.stderr.strip()}")
    device = made.stdout.strip()
    try:
        yield device
    finally:
        with signals_held():
            subprocess.run(["losetup", "-d", device], capture_output=True)


@contextlib.contextmanager
def ntfs(work, size=96 << 20):
    """NTFS through ntfs-3g, on an image made by mkntfs."""
    _need("mkntfs", "ntfs-3g")
    with _image(work, "ntfs", size) as image, _mounted(work, "ntfs") as mount:
        _run("mkntfs", "-F", "-Q", "-q", image)
        _run("ntfs-3g", image, mount)
        _wait_mounted(mount, "ntfs-3g")
        yield mount


@contextlib.contextmanager
def exfat(work, size=96 << 20):
    """exFAT through exfat-fuse, on an image made by mkfs.exfat; as root
    exfat-fuse mounts a block device only, so the image goes through a loop
    device."""
    _need("mkfs.exfat", "mount.exfat-fuse")
    with _image(work, "exfat", size) as image:
        _run("mkfs.exfat", image)
        with _loop_device(image) as device, _mounted(work, "exfat") as mount:
            _run("mount.exfat-fuse", device, mount)
            _wait_mounted(mount, "exfat-fuse")
            yield mount


@contextlib.contextmanager
def fat(work, size=64 << 20):
    """FAT through fusefat, writable, on an image made by mkfs.vfat."""
    _need("mkfs.vfat", "fusefat")
    with _image(work, "fat", size) as image, _mounted(work, "fat") as mount:
        _run("mkfs.vfat", image)
        _run("fusefat", "-o", "rw+", image, mount)
        _wait_mounted(mount, "fusefat")
        yield mount


@contextlib.contextmanager
def bindfs(work, *options):
    """A folder of this case seen again through bindfs, with `options`."""
    _need("bindfs")
    source = os.path.join(work, "bindfs-source")
    os.mkdir(source)
    with _mounted(work, "bindfs") as mount:
        _run("bindfs", *options, source, mount)
        _wait_mounted(mount, "bindfs")
        yield mount


def bindfs_uncached(work):
    """bindfs whose attributes the kernel does not keep: a change reaches the
    next call at once, not after a second."""
    return bindfs(work, "-o", "attr_timeout=0,entry_timeout=0")


@contextlib.contextmanager
def fuse2fs(work, size=64 << 20):
    """ext4 through fuse2fs, on an image made by mke2fs."""
    _need("mke2fs", "fuse2fs")
    with _image(work, "ext4", size) as image, _mounted(work, "fuse2fs") as mount:
        _run("mke2fs", "-q", "-t", "ext4", image)
        _run("fuse2fs", image, mount)
        _wait_mounted(mount, "fuse2fs")
        yield mount


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def _privilege_separation_folder():
    """sshd wants its empty folder; made for the case when the system has
    none, and removed again."""
    folder = "/run/sshd"
    made = not os.path.isdir(folder)
    if made:
        os.mkdir(folder, 0o755)
    try:
        yield
    finally:
        if made:
            with signals_held():
                os.rmdir(folder)


@contextlib.contextmanager
def _sshd(work):
    keys = os.path.join(work, "ssh")
    os.mkdir(keys, 0o700)
    for name in ("host", "client"):
        _run("ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(keys, name),
             home=work)
    shutil.copy(os.path.join(keys, "client.pub"), os.path.join(keys, "authorized_keys"))
    port = _free_port()
    config = os.path.join(keys, "sshd_config")
    with open(config, "w") as f:
        f.write(
            f"ListenAddress 127.0.0.1\nPort {port}\nHostKey {keys}/host\n"
            f"AuthorizedKeysFile {keys}/authorized_keys\nPermitRootLogin prohibit-password\n"
            "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
            "StrictModes no\nPidFile none\n"
            "Subsystem sftp internal-sftp\n"
        )
    sshd = shutil.which("sshd") or "/usr/sbin/sshd"
    with _privilege_separation_folder():
        server = subprocess.Popen([sshd, "-D", "-e", "-f", config], stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                with socket.socket() as s:
                    if s.connect_ex(("127.0.0.1", port)) == 0:
                        break
                time.sleep(0.05)
            yield port, os.path.join(keys, "client")
        finally:
            with signals_held():
                server.send_signal(signal.SIGTERM)
                server.wait(timeout=10)


@contextlib.contextmanager
def sshfs(work):
    """A folder of this case served by an sshd on 127.0.0.1, on a free port
    with throw-away keys in the case's folder, mounted through sshfs."""
    _need("sshfs", "ssh-keygen")
    if shutil.which("sshd") is None and not os.path.exists("/usr/sbin/sshd"):
        raise Unavailable("sshd is missing (package openssh-server)")
    served = os.path.join(work, "served")
    os.mkdir(served)
    with _sshd(work) as (port, key), _mounted(work, "sshfs") as mount:
        _run(
            "sshfs", f"root@127.0.0.1:{served}", mount,
            "-p", str(port),
            "-o", f"IdentityFile={key}",
            "-o", "StrictHostKeyChecking=no",
            "-o", f"UserKnownHostsFile={os.devnull}",
            "-o", "BatchMode=yes",
            home=work,
        )
        _wait_mounted(mount, "sshfs")
        yield mount


@contextlib.contextmanager
def read_only_bind(work, fill):
    """A folder of this case, filled by `fill(folder)`, bound read-only to
    another place."""
    if os.geteuid() != 0:
        raise Unavailable("needs root to mount")
    source = os.path.join(work, "read-only-source")
    os.mkdir(source)
    fill(source)
    mount = os.path.join(work, "read-only")
    os.mkdir(mount)
    try:
        _run("mount", "--bind", source, mount)
        _run("mount", "-o", "remount,bind,ro", mount)
        yield mount
    finally:
        with signals_held():
            # A bind mount within one file system is no mount point to ismount.
            while subprocess.run(["umount", mount], capture_output=True).returncode == 0:
                pass
            os.rmdir(mount)
