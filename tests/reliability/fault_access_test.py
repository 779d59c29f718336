"""Access that the system refuses, met by a run as an unprivileged user
(setpriv to uid and gid 65534; needs root to switch). A refused archive is
reported with its error number and left as it was, a folder that cannot be
listed is reported with its own line, and the run goes on; no temporary file
stays.
"""

import os
import unittest

import archives
import reltools
from archives import zip_bytes
from reltools import FAILED_WITH_CODE, NOBODY, needs_root, scratch_folder, snapshot, temp_files

TEXT = "erişim"
ROOT = 0

# path, owner, mode, what the run does with it: "stamped", an error number,
# or None for an archive that the walk never reaches
ARCHIVES = [
    (b"open/mine.zip", NOBODY, 0o644, "stamped"),
    (b"open/mine-read-only.zip", NOBODY, 0o444, "stamped"),
    (b"open/theirs.zip", ROOT, 0o644, 5),  # neither writable nor owned
    (b"open/theirs-writable.zip", ROOT, 0o666, 5),  # the copy cannot be given root's ownership
    (b"read-only-folder/a.zip", NOBODY, 0o644, 5),
    (b"locked/b.zip", NOBODY, 0o644, None),
    (b"listable-only/c.zip", NOBODY, 0o644, 5),
    (b"listable-only/sub/d.zip", NOBODY, 0o644, None),
    (b"no-listing/e.zip", NOBODY, 0o644, None),
]
# folders that the walk meets but cannot list: each has its Report line
UNLISTED = [b"locked", b"listable-only/sub", b"no-listing"]
FOLDER_MODES = {
    b"read-only-folder": 0o555,
    b"locked": 0o000,
    b"listable-only": 0o644,  # entries can be read, but not reached
    b"no-listing": 0o311,  # entries can be reached, but not listed
}
SUBFOLDERS = 6  # open, read-only-folder, locked, listable-only, its sub, no-listing


def build_tree(folder):
    os.mkdir(folder)
    for path, owner, mode, _ in ARCHIVES:
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        reltools.write_file(full, zip_bytes([(os.fsdecode(path), b"data")]), mode)
    reltools.chown_tree(folder, NOBODY, NOBODY)
    for path, owner, _, _ in ARCHIVES:
        os.chown(os.path.join(folder, path), owner, owner)
    for path, mode in FOLDER_MODES.items():
        os.chmod(os.path.join(folder, path), mode)


def temp_folder(scratch, owner=NOBODY, mode=0o700):
    temp = os.path.join(scratch, b"tmp")
    os.mkdir(temp)
    os.chown(temp, owner, owner)
    os.chmod(temp, mode)
    return temp


class ReportsEveryArchive(unittest.TestCase):
    """Two archives in a folder, each of which the run must report with `code`."""

    def check_every_archive_reported(self, scratch, temp, code, unprivileged=False):
        folder = os.path.join(scratch, b"tree")
        os.mkdir(folder)
        names = [b"a.zip", b"b.zip"]
        for name in names:
            reltools.write_file(os.path.join(folder, name), zip_bytes([("x", b"x")]))
        reltools.chown_tree(folder, NOBODY, NOBODY)
        original = snapshot(folder)
        cli = reltools.unprivileged_cli(scratch) if unprivileged else reltools.CLI
        run = reltools.run_cli([folder + b"/"], temp, cli, unprivileged)
        self.assertEqual(run.status, 1, run)
        expected = [os.path.join(folder, n) + FAILED_WITH_CODE + str(code).encode() for n in names]
        self.assertEqual(sorted(run.failure_lines()), expected, run)
        self.assertEqual(run.summary(), (0, 2, 2, 0), run)
        self.assertEqual(snapshot(folder), original)

    def check_temporary_folder_unused(self, scratch, temp, unprivileged=False):
        """The copy is made beside each archive: a temporary folder that
        cannot be used changes nothing."""
        folder = os.path.join(scratch, b"tree")
        os.mkdir(folder)
        for name in (b"a.zip", b"b.zip"):
            reltools.write_file(os.path.join(folder, name), zip_bytes([("x", b"x")]))
        reltools.chown_tree(folder, NOBODY, NOBODY)
        cli = reltools.unprivileged_cli(scratch) if unprivileged else reltools.CLI
        run = reltools.run_cli([folder + b"/"], temp, cli, unprivileged)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.summary(), (0, 2, 2, 2), run)


@needs_root
class RefusedAccess(ReportsEveryArchive):
    def test_tree_with_refusals(self):
        with scratch_folder() as scratch:
            self.check_tree(scratch, temp_folder(scratch))

    def test_tree_with_refusals_and_temporary_folder_elsewhere(self):
        if not reltools.can_mount():
            self.skipTest("needs tmpfs for a temporary folder on another file system")
        with scratch_folder() as scratch:
            with reltools.tmpfs(os.path.join(scratch, b"tmp"), "4m") as temp:
                self.check_tree(scratch, temp)

    def check_tree(self, scratch, temp):
        comment = reltools.composed_comment(TEXT, scratch)
        folder = os.path.join(scratch, b"tree")
        build_tree(folder)
        original = snapshot(folder)

        run = reltools.run_cli(
            [b"--comment", TEXT, folder + b"/"], temp, reltools.unprivileged_cli(scratch), True
        )

        reached = [a for a in ARCHIVES if a[3] is not None]
        stamped = [a for a in ARCHIVES if a[3] == "stamped"]
        self.assertEqual(run.status, 1, run)
        self.assertEqual(
            sorted(run.failure_lines()),
            sorted(
                [
                    os.path.join(folder, path) + FAILED_WITH_CODE + str(outcome).encode()
                    for path, _, _, outcome in reached
                    if outcome != "stamped"
                ]
                + [os.path.join(folder, path) + FAILED_WITH_CODE + b"5" for path in UNLISTED]
            ),
            run,
        )
        self.assertEqual(run.summary(), (SUBFOLDERS, len(reached), len(reached), len(stamped)), run)
        reltools.make_removable(folder)
        now = snapshot(folder)
        for path, _, _, outcome in ARCHIVES:
            if outcome == "stamped":
                self.assertEqual(now[path][1], archives.stamped(original[path][1], comment), path)
                self.assertEqual(now[path][2:], original[path][2:], path)
            else:
                self.assertEqual(now[path], original[path], path)
        self.assertEqual(sorted(now), sorted(original))
        self.assertEqual(temp_files(temp), [])

    def test_temporary_folder_not_writable(self):
        with scratch_folder() as scratch:
            temp = temp_folder(scratch, owner=ROOT, mode=0o755)
            self.check_temporary_folder_unused(scratch, temp, unprivileged=True)

    def test_chosen_folder_not_readable(self):
        """The walk cannot list the chosen folder: it finds nothing and says so."""
        with scratch_folder() as scratch:
            folder = os.path.join(scratch, b"tree")
            os.mkdir(folder, 0o700)
            reltools.write_file(os.path.join(folder, b"a.zip"), zip_bytes([("a", b"a")]))
            original = snapshot(folder)
            run = reltools.run_cli(
                [folder + b"/"], temp_folder(scratch), reltools.unprivileged_cli(scratch), True
            )
            self.assertEqual(run.status, 1, run)
            self.assertEqual(run.failure_lines(), [folder + b"/" + FAILED_WITH_CODE + b"5"], run)
            self.assertEqual(run.summary(), (0, 0, 0, 0), run)
            self.assertEqual(snapshot(folder), original)


class MissingTemporaryFolder(ReportsEveryArchive):
    def test_temporary_folder_missing(self):
        with scratch_folder() as scratch:
            temp = os.path.join(scratch, b"no-such-folder")
            self.check_temporary_folder_unused(scratch, temp)
            self.assertFalse(os.path.exists(temp))


if __name__ == "__main__":
    reltools.main()
