"""Trees of unusual shape: paths at and beyond the platform's length limit,
a folder of 100,000 entries, a tree 500 levels deep, and names with blanks,
line breaks and bytes that are not UTF-8. The walk sets no limits of its
own: it opens each folder relative to the one above, so it lists folders
whose paths are longer than the platform's limit; what the platform refuses
is a Report line, and everything else is stamped.
"""

import os
import unittest

import archives
import reltools
from archives import zip_bytes
from reltools import FAILED, FAILED_WITH_CODE, scratch_folder, snapshot, temp_files

TEXT = "biçim"
PATH_MAX = os.pathconf("/", "PC_PATH_MAX")  # counts the closing zero


def archive(name):
    return zip_bytes([("shape.txt", name)])


def make_chain(root, names):
    """Creates root/names[0]/names[1]/... through folder descriptors (the
    whole path may be too long to name) and returns the deepest one's fd."""
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for name in names:
        os.mkdir(name, dir_fd=fd)
        deeper = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = deeper
    return fd


def write_at(fd, name, data):
    out = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=fd)
    with os.fdopen(out, "wb") as f:
        f.write(data)


class ShapeCase(unittest.TestCase):
    """A scratch tree and temporary folder for one shape."""

    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.comment = reltools.composed_comment(TEXT, self.scratch)
        self.root = os.path.join(self.scratch, b"tree")
        os.mkdir(self.root)
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)

    def run_on_root(self, temp=None):
        return reltools.run_cli([b"--comment", TEXT, self.root + b"/"], temp or self.temp)

    def assert_stamped(self, before, after, relative):
        self.assertEqual(after[relative][1], archives.stamped(before[relative][1], self.comment))

    def long_folder(self):
        """A folder whose path leaves from 20 to 220 bytes to the limit."""
        names = []
        length = len(self.root)
        while length + 201 <= PATH_MAX - 1 - 1 - 20:
            names.append(b"%03d" % len(names) + b"k" * 197)
            length += 201
        fd = make_chain(self.root, names)
        return self.root + b"/" + b"/".join(names), fd



class TreeShapes(ShapeCase):
    def test_paths_at_the_length_limit(self):
        folder, fd = self.long_folder()
        longest = folder_name_filling(folder, PATH_MAX - 1, b"fits.zip")
        too_long = folder_name_filling(folder, PATH_MAX, b"long.zip")
        write_at(fd, longest, archive(longest))
        write_at(fd, too_long, archive(too_long))
        beyond = folder_name_filling(folder, PATH_MAX - 1, b"sub")  # its entries' paths are longer
        os.mkdir(beyond, dir_fd=fd)
        sub = os.open(beyond, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        write_at(sub, b"inside.zip", archive(b"inside.zip"))
        os.close(sub)
        os.close(fd)
        before = snapshot(self.root)

        run = self.run_on_root()

        # The walk lists the folder beyond the limit, and an archive is opened
        # and replaced relative to its folder, so archives whose whole paths
        # are too long for the system are stamped too.
        depth = folder.count(b"/") - self.root.count(b"/")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.failure_lines(), [], run)
        self.assertEqual(run.summary(), (depth + 1, 3, 3, 3), run)
        after = snapshot(self.root)
        stamped = [
            os.path.relpath(folder + b"/" + name, self.root)
            for name in (longest, too_long, beyond + b"/inside.zip")
        ]
        for path in stamped:
            self.assert_stamped(before, after, path)
        for path in before:
            if path not in stamped:
                self.assertEqual(after[path], before[path], path)
        self.assertEqual(sorted(after), sorted(before))
        self.assertEqual(temp_files(self.temp), [])

    def test_folder_with_100000_entries(self):
        many = os.path.join(self.root, b"many")
        os.mkdir(many)
        fd = os.open(many, os.O_RDONLY | os.O_DIRECTORY)
        names = [b"arsiv%02d.zip" % i for i in range(10)]
        for name in names:
            write_at(fd, name, archive(name))
        for i in range(100_000 - len(names)):
            os.close(os.open(b"f%06d.txt" % i, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
        os.close(fd)

        run = self.run_on_root()

        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.summary(), (1, 100_000, 10, 10), run)
        for name in names:
            archives.check_with_readers(self, os.path.join(many, name), self.comment)
        self.assertEqual(temp_files(self.temp), [])

    def test_tree_500_levels_deep(self):
        levels_with_archives = {1, 100, 250, 499, 500}
        path = self.root
        for level in range(1, 501):
            path = os.path.join(path, b"d")
            os.mkdir(path)
            if level in levels_with_archives:
                reltools.write_file(os.path.join(path, b"a.zip"), archive(b"a.zip"))

        run = self.run_on_root()

        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.summary(), (500, 5, 5, 5), run)
        for level in levels_with_archives:
            archives.check_with_readers(
                self, os.path.join(self.root, *[b"d"] * level, b"a.zip"), self.comment
            )
        self.assertEqual(temp_files(self.temp), [])

    def test_names_with_blanks_line_breaks_and_bytes_that_are_not_utf8(self):
        chosen = os.path.join(self.root, b"se\xe7ilen klas\xf6r\n")  # Latin-1, with a line break
        names = [
            b"iki  bo\xc5\x9fluk .zip",
            b" ba\xc5\x9fta bo\xc5\x9fluk.zip",
            b"sat\xc4\xb1r\nsonu.zip",
            b"sat\xc4\xb1r\r\nsonu.zip",
            b"sekme\tile.zip",
            b"latin1-\xe7\xf6z\xfcm.zip",
            b"\xff\xfe.zip",
            b"kl\xe4s\xf6r\nalt/i\xe7.ZIP",
        ]
        for name in names:
            fresh = os.path.join(chosen, b"fresh", name)
            again = os.path.join(chosen, b"again", name)
            for path in (fresh, again):
                os.makedirs(os.path.dirname(path), exist_ok=True)
            reltools.write_file(fresh, archive(name))
            reltools.write_file(again, archives.stamped(archive(name), self.comment))

        run = reltools.run_cli([b"--comment", TEXT, chosen], self.temp)

        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.summary(), (4, 16, 16, 8), run)
        self.assertEqual(run.stdout.count(FAILED), len(names), run)
        for name in names:
            line = os.path.join(chosen, b"again", name) + FAILED + b"\n"
            self.assertIn(line, run.stdout, name)
            archives.check_with_readers(self, os.path.join(chosen, b"fresh", name), self.comment)
        self.assertEqual(temp_files(self.temp), [])


class CopyBesideAtTheLimits(ShapeCase):
    """The copy written beside the archive (when the temporary folder lies
    on another file system) must fit wherever the archive fits: an archive
    whose name or path is at the platform's limit is stamped too."""

    def setUp(self):
        if not reltools.can_mount():
            self.skipTest("needs root and tmpfs for a temporary folder on another file system")
        super().setUp()

    def run_with_temporary_folder_elsewhere(self):
        with reltools.tmpfs(os.path.join(self.scratch, b"other-tmp"), "1m") as temp:
            run = self.run_on_root(temp)
            self.assertEqual(temp_files(temp), [])
        return run

    def test_longest_name_is_stamped(self):
        name = b"u" * (os.pathconf(self.root, "PC_NAME_MAX") - 4) + b".zip"
        reltools.write_file(os.path.join(self.root, name), archive(name))
        run = self.run_with_temporary_folder_elsewhere()
        self.assertEqual(run.status, 0, run)
        archives.check_with_readers(self, os.path.join(self.root, name), self.comment)
        self.assertEqual(os.listdir(self.root), [name])

    def test_longest_path_is_stamped(self):
        folder, fd = self.long_folder()
        name = folder_name_filling(folder, PATH_MAX - 1, b"fits.zip")
        write_at(fd, name, archive(name))
        os.close(fd)
        before = snapshot(self.root)
        run = self.run_with_temporary_folder_elsewhere()
        self.assertEqual(run.status, 0, run)
        relative = os.path.relpath(folder + b"/" + name, self.root)
        after = snapshot(self.root)
        self.assert_stamped(before, after, relative)
        self.assertEqual(sorted(after), sorted(before))


def folder_name_filling(folder, length, ending):
    """An entry name that makes folder + "/" + name exactly `length` long."""
    room = length - len(folder) - 1
    assert len(ending) <= room <= 255, room
    return b"n" * (room - len(ending)) + ending


if __name__ == "__main__":
    reltools.main()
