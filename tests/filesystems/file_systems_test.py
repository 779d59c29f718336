"""zelvora-cli on the file systems where users keep archives besides their
own disk: NTFS (ntfs-3g), exFAT (exfat-fuse), FAT (fusefat, which takes
no Turkish names), sshfs, bindfs, fuse2fs and an SMB share of a local
smbd (smbnetfs; the kernel's cifs where it has one), none of which swaps
two names in one step. On each, a tree of archives with and without
comments, in a subfolder, with Turkish names, is stamped exactly as a run
on the local disk stamps it, both readers read every archive, and nothing
of the run is left behind. On the form that keeps
the archive's second name and on the one that renames over it, a failed
link, rename or folder sync, injected with strace, leaves every archive
whole and named in the Report. Where no copy can take an archive's place
(read-only media, every rename refused), the archive is refused at once
with the cause, and zelvora-cli says why once per file system.

Each file system is skipped with the reason where its tool, /dev/fuse or
root is missing; every mount, image, loop device and server is undone on
failure and on Ctrl+C or SIGTERM too."""

import contextlib
import errno
import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reliability"))

import archives  # noqa: E402
import mounts  # noqa: E402
import reltools  # noqa: E402

TEXT = "Taşınabilir diskte de yorum.\nİkinci satır"
LEFT_BEHIND = re.compile(rb"(VEXA\.temp|^\.fuse_hidden)")
HAS_STRACE = shutil.which("strace") is not None


# The mounts of the cases that run: undone at the end of each case, and by
# main() when Ctrl+C or SIGTERM stops the run, which skips a case's own
# cleanups.
LIVE_MOUNTS = []


def _interrupt(*_):
    raise KeyboardInterrupt


def main():
    signal.signal(signal.SIGTERM, _interrupt)
    signal.signal(signal.SIGINT, _interrupt)
    try:
        reltools.main()
    finally:
        while LIVE_MOUNTS:
            LIVE_MOUNTS.pop().close()


# fusefat makes no name with a letter beyond ASCII and shows those that
# another writer made by their short form: on FAT the same tree goes by
# short names.
SHORT_NAMES = {
    "ilk.zip": "ILK.ZIP",
    "kendi yorumu.zip": "KENDI.ZIP",
    "Belgeler/Çalışma Planı.ZIP": "BELGELER/PLAN.ZIP",
    "Belgeler/Şubat/Özet.zip": "BELGELER/SUBAT/OZET.ZIP",
    "Belgeler/bozuk.zip": "BELGELER/BOZUK.ZIP",
    "Belgeler/not.txt": "BELGELER/NOT.TXT",
    "arşivler": "ARSIV",
}


@functools.lru_cache(maxsize=None)
def tree_files():
    """Archives without a comment, one with its own, one in a subfolder and
    one two levels down with Turkish names, a file named like an archive
    that is none, and a text file; made once, so that every tree holds the
    same bytes (Info-ZIP's zip writes the time it ran)."""
    return {
        "ilk.zip": archives.zip_bytes([("a.txt", b"birinci " * 50)]),
        "kendi yorumu.zip": archives.zip_bytes([("b.txt", b"b")], b"kendi"),
        "Belgeler/Çalışma Planı.ZIP": archives.zip_bytes([("plan.txt", "ğüşiöç".encode() * 90)]),
        "Belgeler/Şubat/Özet.zip": _infozip([("ozet.txt", b"ozet " * 300)]),
        "Belgeler/bozuk.zip": b"not an archive\n",
        "Belgeler/not.txt": b"kept as it is\n",
    }


def build_tree(root, short=False):
    for path, data in tree_files().items():
        full = os.path.join(root, SHORT_NAMES[path] if short else path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


def _infozip(members):
    """An archive written by Info-ZIP's zip, made outside every tree."""
    with tempfile.TemporaryDirectory(prefix="zelvora-infozip-") as work:
        return archives.infozip_bytes(os.fsencode(work), members)


def contents(root):
    """Relative path to bytes of every file below `root`; every name, so
    that what a run leaves behind shows too."""
    found = {}
    for top, _, names in os.walk(root):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def left_behind(root):
    return sorted(os.path.join(top, n) for top, dirs, names in os.walk(os.fsencode(root))
                  for n in names + dirs if LEFT_BEHIND.search(n))


def run_cli(folder, temp, strace=()):
    command = [reltools.CLI, b"--comment", TEXT.encode(), os.fsencode(folder) + b"/"]
    if strace:
        command = [b"strace", b"-f", b"-qq", b"-o", os.devnull.encode(), *strace, *command]
    environment = dict(os.environ, TMPDIR=os.fsdecode(temp), HOME=os.fsdecode(temp))
    done = subprocess.run(command, env=environment, capture_output=True, timeout=240)
    return reltools.Run(done)


def report_without(run, folder):
    """The Report with the folder's path taken out, to compare two places;
    in no order, as each file system lists its names in its own."""
    prefix = os.fsencode(folder)
    return sorted(line.replace(prefix, b"<tree>") for line in run.lines)


class Mounted(unittest.TestCase):
    """A case on one file system: `mount(work)` is its context manager."""

    mount = None
    name = ""
    short = False  # names of eight letters, a dot and three

    def setUp(self):
        self.stack = contextlib.ExitStack()
        LIVE_MOUNTS.append(self.stack)
        self.addCleanup(self.close_mount)
        self.work = tempfile.mkdtemp(prefix="zelvora-filesystems-")
        self.stack.callback(shutil.rmtree, self.work, ignore_errors=True)
        self.temp = os.path.join(self.work, "tmp")
        os.mkdir(self.temp)
        try:
            self.folder = self.stack.enter_context(type(self).mount(self.work))
        except mounts.Unavailable as why:
            self.skipTest(f"{self.name}: {why}")

    def close_mount(self):
        LIVE_MOUNTS.remove(self.stack)
        self.stack.close()

    def local_run(self):
        """The same tree stamped on the local disk: what the mount must match."""
        local = os.path.join(self.work, "local")
        os.mkdir(local)
        build_tree(local, self.short)
        return local, run_cli(local, self.temp)


class StampsLikeTheLocalDisk:
    """Mixed into one class per file system."""

    def test_every_archive_is_stamped_as_on_the_local_disk_and_nothing_is_left(self):
        tree = os.path.join(self.folder, SHORT_NAMES["arşivler"] if self.short else "arşivler")
        os.mkdir(tree)
        build_tree(tree, self.short)
        local, expected = self.local_run()
        run = run_cli(tree, self.temp)

        self.assertEqual(report_without(run, tree), report_without(expected, local), run)
        self.assertEqual(run.status, expected.status, run)
        self.assertEqual(run.summary(), (2, 6, 5, 3), run)
        on_mount, on_disk = contents(tree), contents(local)
        self.assertEqual(sorted(on_mount), sorted(on_disk), "other files than on the local disk")
        for path, data in on_disk.items():
            self.assertEqual(on_mount[path], data, f"{path} differs from the local run")
        stamped = ("ilk.zip", "Belgeler/Çalışma Planı.ZIP", "Belgeler/Şubat/Özet.zip")
        if self.short:
            stamped = [SHORT_NAMES[path] for path in stamped]
        comment = zipfile.ZipFile(os.path.join(local, stamped[0])).comment
        for path in stamped:
            archives.check_with_readers(self, os.path.join(tree, path), comment)
        self.assertEqual(left_behind(self.folder), [])
        # Nothing on standard error but the hint that the run on the local
        # disk gives too, for the archive that has a comment of its own.
        notes = [line for line in run.stderr.splitlines()
                 if not line.startswith(b"zelvora-cli: archives that already had a comment")]
        self.assertEqual(notes, [], run)


class Ntfs(Mounted, StampsLikeTheLocalDisk):
    mount, name = mounts.ntfs, "ntfs-3g"


class Exfat(Mounted, StampsLikeTheLocalDisk):
    mount, name = mounts.exfat, "exfat-fuse"


class Fat(Mounted, StampsLikeTheLocalDisk):
    mount, name, short = mounts.fat, "fusefat", True


class Sshfs(Mounted, StampsLikeTheLocalDisk):
    mount, name = mounts.sshfs, "sshfs"

    def test_a_name_that_is_not_utf_8_is_stamped(self):
        # NTFS and exFAT refuse such a name when it is made; sshfs passes the
        # bytes to the server as they are.
        name = os.path.join(os.fsencode(self.folder), b"eski \xfe\xfd.zip")
        original = archives.zip_bytes([("a.txt", b"a" * 300)])
        reltools.write_file(name, original)
        run = run_cli(self.folder, self.temp)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.summary(), (0, 1, 1, 1), run)
        with open(name, "rb") as f:
            comment = zipfile.ZipFile(f).comment
            f.seek(0)
            self.assertEqual(f.read(), archives.stamped(original, comment))
        self.assertEqual(left_behind(self.folder), [])


class Bindfs(Mounted, StampsLikeTheLocalDisk):
    mount, name = mounts.bindfs, "bindfs"


class Fuse2fs(Mounted, StampsLikeTheLocalDisk):
    mount, name = mounts.fuse2fs, "fuse2fs"


class Smbnetfs(Mounted, StampsLikeTheLocalDisk):
    """An SMB share of a local smbd through smbnetfs. Debian's smbnetfs
    (0.6.3, with Samba 4.17's client library) holds no extended attributes
    and loses its connection to the server, answering EIO for a few seconds
    to everything, when it is asked for a file's list of them: the run
    learns from its probe that there is nothing to list, and never asks."""

    mount, name = mounts.smbnetfs, "smbnetfs"


class Cifs(Mounted, StampsLikeTheLocalDisk):
    mount, name = mounts.cifs, "cifs"


# The faults: (name, strace options for the folder of the archives, whether
# a failed folder sync leaves the archive stamped). The probe of the file
# system runs on the walk's thread and the commits on another, and strace
# counts calls per thread: a fault on the first link or rename of each
# thread fails the probe for one archive (which is then refused before
# anything is copied, and the next one probes again) and the commit of the
# other. The folder's sync is told from the copies' by its path.
LINK = ("link", lambda tree: ["-e", "inject=linkat:error=EIO:when=1"], False)
RENAME = ("rename", lambda tree: ["-e", "inject=renameat:error=EIO:when=1"], False)


def folder_sync(stays_stamped):
    options = lambda tree: ["-P", tree, "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"]  # noqa: E731
    return ("folder sync", options, stays_stamped)


LINK_ASIDE_FAULTS = [LINK, RENAME, folder_sync(False)]
# Nothing can give the archive its name back after a rename over it: it is
# stamped, but not known to be on disk, and reported with the sync's number.
RENAME_OVER_FAULTS = [RENAME, folder_sync(True)]


class InjectedFaults:
    faults = []

    def test_a_failed_step_leaves_every_archive_whole_and_named(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        originals = {
            "a.zip": archives.zip_bytes([("a.txt", b"a" * 700)]),
            "b.zip": archives.zip_bytes([("b.txt", b"b" * 900)]),
        }
        _, local_run = self.local_run()
        comment = zipfile.ZipFile(os.path.join(self.work, "local", "ilk.zip")).comment
        for label, strace, stays_stamped in self.faults:
            with self.subTest(fault=label):
                tree = os.path.join(self.folder, label.replace(" ", "-"))
                os.mkdir(tree)
                for name, data in originals.items():
                    reltools.write_file(os.path.join(tree, name), data)
                run = run_cli(tree, self.temp, strace(tree))

                self.assertEqual(run.status, 1, run)
                self.assertEqual(run.summary(), (0, 2, 2, 0), run)
                failed = sorted(line for line in run.lines if reltools.FAILED_WITH_CODE in line)
                self.assertEqual(len(failed), 2, run)
                for line in failed:
                    self.assertTrue(line.endswith(b" : 1117"), line)
                for name, data in originals.items():
                    with open(os.path.join(tree, name), "rb") as f:
                        now = f.read()
                    allowed = [archives.stamped(data, comment)] if stays_stamped else [data]
                    self.assertIn(now, allowed, (label, name))
                self.assertEqual(left_behind(self.folder), [], label)
        self.assertEqual(local_run.status, 1, local_run)


class NtfsFaults(Mounted, InjectedFaults):
    mount, name, faults = mounts.ntfs, "ntfs-3g", LINK_ASIDE_FAULTS


class ExfatFaults(Mounted, InjectedFaults):
    mount, name, faults = mounts.exfat, "exfat-fuse", RENAME_OVER_FAULTS


class KilledInTheSecondForm(Mounted):
    """A run killed while archives keep their hidden second names: the next
    run removes what the kill left and stamps the rest. The kernel keeps a
    file's attributes for a second by default on a file system in user
    space; here it keeps none, so that the next run does not find an
    archive changed by the killed run's last link between its open and its
    commit (it would be refused with 32, and stamped by the run after)."""

    mount, name = mounts.bindfs_uncached, "bindfs"

    def test_the_next_run_removes_the_second_names_and_finishes_the_job(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        tree = os.path.join(self.folder, "arşivler")
        os.mkdir(tree)
        originals = {f"{i}.zip": archives.zip_bytes([("a.txt", b"%d" % i * 500)]) for i in range(4)}
        for name, data in originals.items():
            reltools.write_file(os.path.join(tree, name), data)
        # The copies are committed together on one thread: its second rename
        # comes once the first archive has its copy in place and the second
        # has its hidden second name.
        killed = run_cli(tree, self.temp, ["-e", "inject=renameat:signal=KILL:when=2"])
        self.assertEqual(killed.status, -signal.SIGKILL, killed)
        self.assertNotEqual(left_behind(tree), [], "the kill came after the commit")

        run = run_cli(tree, self.temp)
        self.assertEqual(left_behind(tree), [])
        self.assertEqual(run.summary()[1:3], (4, 4), run)
        comment = None
        for name, data in originals.items():
            with open(os.path.join(tree, name), "rb") as f:
                now = f.read()
            comment = comment or zipfile.ZipFile(os.path.join(tree, name)).comment
            self.assertEqual(now, archives.stamped(data, comment), name)
            archives.check_with_readers(self, os.path.join(tree, name), comment)


class TheRunsOwnHiddenNames(Mounted):
    """An XFS folder lists its names in hash order, so the hidden names that
    the run gives its copies and old archives in the folder it walks may
    still come in its listing: they are the run's own, no file of the tree."""

    mount = staticmethod(mounts.xfs)
    name = "XFS"
    COUNT = 2000

    def test_are_not_counted_as_files(self):
        tree = os.path.join(self.folder, "arşivler")
        os.mkdir(tree)
        for i in range(self.COUNT):
            with open(os.path.join(tree, "a%04d.zip" % i), "wb") as f:
                f.write(archives.zip_bytes([("m", b"%d" % i)]))
        run = run_cli(tree, self.temp)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.summary(), (0, self.COUNT, self.COUNT, self.COUNT), run)
        self.assertEqual(left_behind(self.folder), [])


class ModesTheFileSystemCannotHold(unittest.TestCase):
    """FAT and exFAT refuse every change of mode (fchmod fails with ENOSYS or
    EPERM there): a mode that the copy has already is no failure, one that
    it lacks is. Shown on the local disk with the refusal injected, where
    the copy gets the archive's ACL, and so its mode, before the mode is
    set; only the set-group-ID bit needs the mode set on its own."""

    CASES = [
        # (mode of the archive, error injected, what becomes of the archive)
        (0o600, "ENOSYS", "stamped"),
        (0o644, "EPERM", "stamped"),
        (0o644, "EOPNOTSUPP", "stamped"),
        (0o2644, "ENOSYS", 50),
        (0o2644, "EPERM", 5),
    ]

    def test_a_mode_that_needs_no_change_is_no_failure(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        with tempfile.TemporaryDirectory(prefix="zelvora-filesystems-") as work:
            temp = os.path.join(work, "tmp")
            os.mkdir(temp)
            comment = None
            for mode, error, outcome in self.CASES:
                with self.subTest(mode=oct(mode), error=error):
                    tree = tempfile.mkdtemp(dir=work)
                    archive = os.path.join(tree, "a.zip")
                    original = archives.zip_bytes([("a.txt", b"a" * 300)])
                    reltools.write_file(archive, original, mode)
                    run = run_cli(tree, temp, ["-e", f"inject=fchmod:error={error}"])
                    with open(archive, "rb") as f:
                        now = f.read()
                    if outcome == "stamped":
                        self.assertEqual(run.status, 0, run)
                        comment = zipfile.ZipFile(archive).comment
                        self.assertEqual(now, archives.stamped(original, comment))
                    else:
                        self.assertEqual(run.status, 1, run)
                        self.assertTrue(run.lines[0].endswith(b" : %d" % outcome), run)
                        self.assertEqual(now, original)
                    self.assertEqual(os.stat(archive).st_mode & 0o7777, mode)
                    self.assertEqual(left_behind(tree), [])


class CopyThatCannotBeRemoved(unittest.TestCase):
    """A copy that failed to take its archive's place and cannot be removed
    either is named on standard error. On the local disk the copy gets its
    name right before the exchange, which fails here, as every removal
    does."""

    def test_it_is_named(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        with tempfile.TemporaryDirectory(prefix="zelvora-filesystems-") as work:
            temp = os.path.join(work, "tmp")
            tree = os.path.join(work, "tree")
            os.mkdir(temp)
            os.mkdir(tree)
            original = archives.zip_bytes([("a.txt", b"a" * 300)])
            reltools.write_file(os.path.join(tree, "a.zip"), original)
            faults = ["-e", "inject=renameat2:error=EIO", "-e", "inject=unlinkat:error=EIO"]
            run = run_cli(tree, temp, faults)

            self.assertEqual(run.status, 1, run)
            self.assertTrue(run.lines[0].endswith(b" : 1117"), run)
            with open(os.path.join(tree, "a.zip"), "rb") as f:
                self.assertEqual(f.read(), original)
            left = [n for n in os.listdir(tree) if LEFT_BEHIND.search(os.fsencode(n))]
            self.assertEqual(len(left), 1, os.listdir(tree))
            named = "zelvora-cli: a file that could not be removed is left: " + os.path.join(tree, left[0])
            self.assertIn(named.encode(), run.stderr, run)


class UndoAfterAFailedFolderSync(Mounted):
    """The second form gives the archive its name back after a failed sync
    of its folder only while its copy still has that name: a version that
    another program saved under it meanwhile stays."""

    mount, name = mounts.bindfs, "bindfs"

    def test_a_version_saved_meanwhile_stays(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        archive = os.path.join(self.folder, "a.zip")
        reltools.write_file(archive, archives.zip_bytes([("a.txt", b"a" * 300)]))
        saved = archives.zip_bytes([("b.txt", b"kaydedildi")])
        slow_failed_sync = ["-P", self.folder, "-e", "trace=fsync",
                            "-e", "inject=fsync:error=EIO:delay_enter=5000000"]
        command = [b"strace", b"-f", b"-qq", b"-o", os.devnull.encode(), *map(os.fsencode, slow_failed_sync),
                   reltools.CLI, b"--comment", TEXT.encode(), os.fsencode(self.folder)]
        environment = dict(os.environ, TMPDIR=self.temp, HOME=self.temp)
        cli = subprocess.Popen(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The copy has the archive's name once it carries the comment; the
        # folder's sync waits five seconds before it fails.
        deadline = time.monotonic() + 60
        while zipfile.ZipFile(archive).comment == b"":
            self.assertLess(time.monotonic(), deadline, "the copy never took the archive's name")
            time.sleep(0.01)
        reltools.write_file(os.path.join(self.folder, "kayit.tmp"), saved)
        os.rename(os.path.join(self.folder, "kayit.tmp"), archive)
        out, err = cli.communicate(timeout=120)
        run = reltools.Run(subprocess.CompletedProcess(command, cli.returncode, out, err))

        self.assertEqual(run.status, 1, run)
        self.assertTrue(run.lines[0].endswith(reltools.FAILED_WITH_CODE + b"1117"), run)
        self.assertEqual(contents(self.folder), {"a.zip": saved})


class AttributesThatCannotBeListed(Mounted):
    """An archive whose extended attributes cannot be listed, where its file
    system holds them (a connection to a server lost at that moment): the
    list fails, and so would the removal of a copy made before it. On
    bindfs, which makes no unnamed files, such a copy would have a name. The
    removals fail only after the probe's two, made on the same thread."""

    mount, name = mounts.bindfs, "bindfs"

    def test_no_copy_is_made(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        original = archives.zip_bytes([("a.txt", b"a" * 300)])
        reltools.write_file(os.path.join(self.folder, "a.zip"), original)
        faults = ["-e", "inject=flistxattr:error=EIO", "-e", "inject=unlinkat:error=EIO:when=3+"]
        run = run_cli(self.folder, self.temp, faults)

        self.assertEqual(run.status, 1, run)
        self.assertTrue(run.lines[0].endswith(reltools.FAILED_WITH_CODE + b"1117"), run)
        self.assertEqual(run.stderr, b"", run)
        self.assertEqual(contents(self.folder), {"a.zip": original})


class NoFormCanWork(unittest.TestCase):
    """Refusals that come from the file system: the Report line of every
    archive names the cause, standard error says why once, nothing is
    copied and nothing changes."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zelvora-filesystems-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.temp = os.path.join(self.work, "tmp")
        os.mkdir(self.temp)

    def check_refused(self, run, tree, before, code, refused):
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.summary(), (2, 6, 5, 0), run)
        failed = [line for line in run.lines if reltools.FAILED_WITH_CODE in line]
        self.assertEqual(len(failed), refused, run)
        for line in failed:
            self.assertTrue(line.endswith(b" : %d" % code), line)
        why = [line for line in run.stderr.split(b"\n")
               if line.startswith(b"zelvora-cli: ") and b"(Hata Kodu : " in line]
        self.assertEqual(len(why), 1, run)
        self.assertIn(b"(Hata Kodu : %d)" % code, why[0])
        self.assertEqual(contents(tree), before)

    def test_read_only_media_are_refused_with_19(self):
        try:
            with mounts.read_only_bind(self.work, build_tree) as tree:
                before = contents(tree)
                run = run_cli(tree, self.temp)
                self.check_refused(run, tree, before, 19, 5)  # refused when opened
        except mounts.Unavailable as why:
            self.skipTest(str(why))

    def test_a_file_system_that_refuses_every_rename_is_refused_with_50(self):
        if not HAS_STRACE:
            self.skipTest("strace is missing (package strace)")
        try:
            with mounts.bindfs(self.work) as tree:
                build_tree(tree)
                before = contents(tree)
                refuse = ["-e", "inject=renameat,renameat2:error=EPERM"]
                run = run_cli(tree, self.temp, refuse)
                # refused before the copy: the two archives whose bytes stay
                # as they are are never copied
                self.check_refused(run, tree, before, 50, 3)
                self.assertEqual(left_behind(tree), [])
        except mounts.Unavailable as why:
            self.skipTest(str(why))


if __name__ == "__main__":
    main()
