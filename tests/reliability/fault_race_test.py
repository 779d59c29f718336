"""An archive that another program deletes or replaces while a run goes on.

Between the listing and the stamping: the run is held at its first Report
line (the archive before the changed one has just been finished), the entry
is changed, and the run goes on. It reports the changed entry with its error
number and stamps the archives after it; nothing outside the tree is touched.

During its own copy: the run is stopped while it copies the archive,
another program saves a new version, appends to it or removes it, and the
run goes on. What the other program did must stand.
"""

import os
import unittest
import zipfile

import archives
import reltools
from archives import zip_bytes
from held_run import HeldAtFirstReportLine, StoppedDuringCopy
from reltools import FAILED, FAILED_WITH_CODE, scratch_folder, snapshot, temp_files

TEXT = "yarış"


def delete(path, victims):
    os.remove(path)


def replace_by_folder(path, victims):
    os.remove(path)
    os.mkdir(path)
    reltools.write_file(os.path.join(path, b"inside.zip"), zip_bytes([("x", b"x")]))


def replace_by_link_to_file(path, victims):
    os.remove(path)
    os.symlink(victims[b"file"], path)


def replace_by_link_to_folder(path, victims):
    os.remove(path)
    os.symlink(victims[b"folder"], path)


def replace_by_fifo(path, victims):
    os.remove(path)
    os.mkfifo(path)


CHANGES = [
    # change, error number in the Report line
    (delete, 2),
    (replace_by_folder, 5),
    (replace_by_link_to_file, 1921),
    (replace_by_link_to_folder, 1921),
    (replace_by_fifo, 1920),
]


class BetweenListingAndStamping(unittest.TestCase):
    def test_changed_entries(self):
        for change, code in CHANGES:
            with self.subTest(change.__name__), scratch_folder() as scratch:
                self.check_change(scratch, change, code)

    def check_change(self, scratch, change, code):
        comment = reltools.composed_comment(TEXT, scratch)
        victims = make_victims(scratch)
        victims_before = snapshot(os.path.join(scratch, b"victims"))
        folder = os.path.join(scratch, b"tree")
        first, changed, later = three_archives_in_listing_order(folder, comment)
        temp = os.path.join(scratch, b"tmp")
        os.mkdir(temp)

        held = HeldAtFirstReportLine([b"--comment", TEXT, folder + b"/"], temp)
        change(changed, victims)
        run = held.release()

        self.assertEqual(run.status, 1, run)
        self.assertEqual(
            run.lines[:2], [first + FAILED, changed + FAILED_WITH_CODE + str(code).encode()], run
        )
        self.assertEqual(run.summary(), (0, 3, 3, 1), run)
        archives.check_with_readers(self, later, comment)
        self.assertEqual(snapshot(os.path.join(scratch, b"victims")), victims_before)
        if os.path.isdir(changed) and not os.path.islink(changed):
            self.assertEqual(read(os.path.join(changed, b"inside.zip")), zip_bytes([("x", b"x")]))
        self.assertEqual(temp_files(temp), [])


def make_victims(scratch):
    victims = os.path.join(scratch, b"victims")
    os.makedirs(os.path.join(victims, b"folder"))
    reltools.write_file(os.path.join(victims, b"file.zip"), zip_bytes([("v", b"victim")]), 0o644)
    reltools.write_file(os.path.join(victims, b"folder", b"v.zip"), zip_bytes([("v", b"v")]))
    return {
        b"file": os.path.join(victims, b"file.zip"),
        b"folder": os.path.join(victims, b"folder"),
    }


def three_archives_in_listing_order(folder, comment):
    """Three archives named so that the walk meets them in this order: the
    first already carries the comment (its Report line holds the run), the
    second is the one to change, the third is to be stamped."""
    os.mkdir(folder)
    for name in (b"a.zip", b"b.zip", b"c.zip"):
        reltools.write_file(os.path.join(folder, name), b"")
    first, changed, later = (os.path.join(folder, name) for name in os.listdir(folder))
    reltools.write_file(first, archives.stamped(zip_bytes([("1", b"first")]), comment))
    reltools.write_file(changed, zip_bytes([("2", b"changed")]))
    reltools.write_file(later, zip_bytes([("3", b"later")]))
    return first, changed, later


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ChangedDuringItsOwnCopy(unittest.TestCase):
    """The copy takes the archive's place only if the archive is still the
    file that was opened, unchanged: a new version saved meanwhile, bytes
    appended meanwhile or a removal are never undone, and the archive is
    reported."""

    def setUp(self):
        scratch = self.enterContext(scratch_folder())
        self.folder = os.path.join(scratch, b"tree")
        os.mkdir(self.folder)
        self.archive = os.path.join(self.folder, b"big.zip")
        big = zip_bytes(archives.random_members(48 << 20, 1), compression=zipfile.ZIP_STORED)
        reltools.write_file(self.archive, big)
        self.temp = os.path.join(scratch, b"tmp")
        os.mkdir(self.temp)

    def test_new_version_saved_meanwhile_survives(self):
        new_version = zip_bytes([("new", b"saved by another program")])

        def save_new_version():
            saved = self.archive + b".new"
            reltools.write_file(saved, new_version)
            os.rename(saved, self.archive)

        run = self.change_during_copy(save_new_version)
        self.assertTrue(read(self.archive) == new_version, "the new version was overwritten")
        self.assert_reported(run)

    def test_bytes_appended_meanwhile_are_kept(self):
        appended = b"appended by another program"

        def append():
            with open(self.archive, "ab") as f:
                f.write(appended)

        run = self.change_during_copy(append)
        self.assertTrue(read(self.archive).endswith(appended), "the appended bytes were lost")
        self.assert_reported(run)

    def test_archive_deleted_meanwhile_stays_deleted(self):
        run = self.change_during_copy(lambda: os.remove(self.archive))
        self.assertFalse(os.path.exists(self.archive), "the deleted archive came back")
        self.assert_reported(run)

    def change_during_copy(self, change):
        args = [b"--comment", TEXT, self.folder + b"/"]
        stopped = StoppedDuringCopy(args, self.temp, self.archive)
        change()
        run = stopped.resume()
        self.assertEqual(temp_files(self.temp), [])
        self.assertEqual([n for n in os.listdir(self.folder) if n != b"big.zip"], [])
        return run

    def assert_reported(self, run):
        lines = run.failure_lines()
        self.assertEqual(len(lines), 1, run)
        self.assertTrue(lines[0].startswith(self.archive + FAILED_WITH_CODE), run)

if __name__ == "__main__":
    reltools.main()
