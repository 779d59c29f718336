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


@contextlib.contextmanager
def xfs(work, size=320 << 20):
    """XFS on an image made by mkfs.xfs, loop-mounted by the kernel."""
    _need("mkfs.xfs", "losetup")
    with _image(work, "xfs", size) as image, _mounted(work, "xfs") as mount:
        _run("mkfs.xfs", "-q", image)
        _run("mount", "-o", "loop", image, mount)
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


SMB_SHARE = "arsiv"
SMB_USER, SMB_PASSWORD = "root", "zelvora-deneme"


def _smb_config(work, port, served):
    """smb.conf of an smbd that keeps everything in the case's folder and
    serves one folder to one user, on 127.0.0.1 only."""
    state = os.path.join(work, "samba")
    folders = {}
    for name in ("lock", "state", "cache", "private", "pid", "ncalrpc", "log"):
        folders[name] = os.path.join(state, name)
        os.makedirs(folders[name], 0o700)
    config = os.path.join(state, "smb.conf")
    with open(config, "w") as f:
        f.write(
            "[global]\n"
            "server role = standalone server\n"
            "interfaces = 127.0.0.1\nbind interfaces only = yes\n"
            f"smb ports = {port}\ndisable netbios = yes\n"
            f"lock directory = {folders['lock']}\nstate directory = {folders['state']}\n"
            f"cache directory = {folders['cache']}\nprivate dir = {folders['private']}\n"
            f"binddns dir = {folders['private']}\npid directory = {folders['pid']}\n"
            f"ncalrpc dir = {folders['ncalrpc']}\nlog file = {folders['log']}/smbd.log\n"
            f"passdb backend = tdbsam:{folders['private']}/passdb.tdb\n"
            "load printers = no\nprinting = bsd\nprintcap name = /dev/null\n"
            "disable spoolss = yes\nmap to guest = never\n"
            f"[{SMB_SHARE}]\npath = {served}\nread only = no\n"
        )
    return config


@contextlib.contextmanager
def _smbd(work, served):
    port = _free_port()
    config = _smb_config(work, port, served)
    subprocess.run(["smbpasswd", "-c", config, "-s", "-a", SMB_USER],
                   input=f"{SMB_PASSWORD}\n{SMB_PASSWORD}\n".encode(),
                   check=True, capture_output=True, timeout=60)
    # smbd forks a child for every connection: the whole group goes at the end.
    # Its log folder is given before it reads the configuration, which would
    # be too late to keep it from opening the system's log.
    server = subprocess.Popen(["smbd", "--foreground", "--no-process-group", "-s", config,
                               "-l", os.path.join(work, "samba", "log")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    try:
        for _ in range(200):
            with socket.socket() as s:
                if s.connect_ex(("127.0.0.1", port)) == 0:
                    break
            if server.poll() is not None:
                raise RuntimeError(f"smbd stopped with {server.returncode}")
            time.sleep(0.05)
        yield port
    finally:
        with signals_held():
            with contextlib.suppress(ProcessLookupError):
                os.killpg(server.pid, signal.SIGTERM)
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(server.pid, signal.SIGKILL)
                server.wait()


def _smbnetfs_home(work, port):
    """smbnetfs reads ~/.smb/smbnetfs.conf and its Samba library ~/.smb/smb.conf:
    both in a home of the case's own."""
    home = os.path.join(work, "smbnetfs-home")
    os.makedirs(os.path.join(home, ".smb"), 0o700)
    library = os.path.join(work, "smbnetfs-library")
    os.mkdir(library, 0o700)
    with open(os.path.join(home, ".smb", "smb.conf"), "w") as f:
        f.write(
            "[global]\nclient min protocol = SMB2\ndisable netbios = yes\n"
            f"lock directory = {library}\nstate directory = {library}\n"
            f"cache directory = {library}\nprivate dir = {library}\n"
        )
    conf = os.path.join(home, ".smb", "smbnetfs.conf")
    with open(conf, "w") as f:
        f.write(
            'smb_query_browsers "false"\nuse_libsecret "false"\n'
            f'auth "{SMB_USER}" "{SMB_PASSWORD}"\n'
        )
    os.chmod(conf, 0o600)
    return home


@contextlib.contextmanager
def smbnetfs(work):
    """A folder of this case served by an smbd on 127.0.0.1, on a free port,
    with its own smb.conf, state and throw-away user in the case's folder,
    mounted through smbnetfs; yields the share's folder in the mount, which
    smbnetfs names by the server's address and port."""
    _need("smbnetfs", "smbd", "smbpasswd")
    served = os.path.join(work, "served")
    os.mkdir(served)
    with _smbd(work, served) as port, _mounted(work, "smbnetfs") as mount:
        home = _smbnetfs_home(work, port)
        _run("smbnetfs", mount, home=home)
        _wait_mounted(mount, "smbnetfs")
        share = os.path.join(mount, f"127.0.0.1:{port}", SMB_SHARE)
        for _ in range(100):
            if os.path.isdir(share):
                break
            time.sleep(0.1)
        else:
            raise RuntimeError(f"smbnetfs shows no share at {share!r}")
        yield share


@contextlib.contextmanager
def cifs(work):
    """The same smbd mounted by the kernel's SMB client (mount.cifs), where
    the kernel has one."""
    if os.geteuid() != 0:
        raise Unavailable("needs root to mount")
    for tool in ("mount.cifs", "smbd", "smbpasswd"):
        if shutil.which(tool) is None:
            raise Unavailable(f"{tool} is missing (scripts/packages/filesystems.txt)")
    with open("/proc/filesystems") as f:
        if "cifs" not in f.read().split():
            raise Unavailable("the kernel has no cifs file system")
    served = os.path.join(work, "served")
    os.mkdir(served)
    with _smbd(work, served) as port, _mounted(work, "cifs") as mount:
        done = subprocess.run(
            ["mount", "-t", "cifs", f"//127.0.0.1/{SMB_SHARE}", mount, "-o",
             f"port={port},username={SMB_USER},password={SMB_PASSWORD}"],
            capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise Unavailable(f"mount -t cifs failed: {done.stderr.strip()}")
        yield mount
