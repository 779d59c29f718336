"""Bad input to zelvora-cli: a comment that no archive can hold, a comment
file that cannot be read as UTF-8 text, a FOLDER that is no folder, and a
command line that makes no sense. Each ends with exit status 64 and a clear
message on stderr, before anything is touched: the archives keep their
content and their inode, and no temporary file appears.
"""

import os
import resource
import unittest

import archives
import reltools
import report_texts
from archives import zip_bytes
from reltools import NOBODY, needs_root, scratch_folder

USAGE = 64
ARGUMENT_MAX = 131072  # the longest single argument that Linux passes to a program
TOO_LONG = (
    "the comment is too long: {} bytes with its trailer line; "
    "a ZIP comment holds at most 65535 bytes"
)
NOT_IN_CODE_PAGE = (
    "these characters of the comment are missing from the Turkish (Windows-1254) code page: {}"
)


def fingerprint(folder):
    """Content, inode and modification time of every entry: a replaced or
    rewritten file shows."""
    entries = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(top, name)
            info = os.lstat(path)
            content = None
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    content = f.read()
            entries[path] = (info.st_ino, info.st_mtime_ns, info.st_mode, content)
    return entries


class RefusalCase(unittest.TestCase):
    """A tree of two archives and an empty temporary folder; a refused run
    must leave both as they were."""

    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.trailer_length = len(reltools.composed_comment("", self.scratch))
        self.tree = os.path.join(self.scratch, b"tree")
        os.makedirs(os.path.join(self.tree, b"sub"))
        for name in (b"a.zip", b"sub/b.zip"):
            reltools.write_file(os.path.join(self.tree, name), zip_bytes([("x", name)]))
        self.temp = os.path.join(self.scratch, b"tmp")
        os.mkdir(self.temp)

    def run_cli(self, args, **kwargs):
        return reltools.run_cli(args, self.temp, **kwargs)

    def assert_refused(self, args, message=None, contains=(), **kwargs):
        before = fingerprint(self.tree)
        run = self.run_cli(args, **kwargs)
        self.assertEqual(run.status, USAGE, run)
        self.assertEqual(run.stdout, b"", run)
        self.assertTrue(run.stderr.startswith(b"zelvora-cli: "), run)
        if message is not None:
            self.assertEqual(run.stderr, b"zelvora-cli: " + message.encode() + b"\n", run)
        for part in contains:
            self.assertIn(os.fsencode(part), run.stderr, run)
        self.assertEqual(fingerprint(self.tree), before)
        self.assertEqual(os.listdir(self.temp), [])

    def comment_file(self, content, mode=0o644):
        path = os.path.join(self.scratch, b"yorum.txt")
        reltools.write_file(path, content, mode)
        return path

    def text_of_composed_length(self, length, unit="a"):
        """A comment text whose composed comment is `length` bytes long."""
        return unit * (length - self.trailer_length)



class BadInput(RefusalCase):
    # ------------------------------------------------------- refused comments

    def test_comment_too_long(self):
        cases = [
            ("one byte over", self.text_of_composed_length(65536), 65536),
            ("Turkish letters count one byte", self.text_of_composed_length(70000, "ş"), 70000),
            ("line breaks count two bytes", "a\n" * 30000, 30000 * 3 + self.trailer_length),
            ("far over", "x" * 200_000, 200_000 + self.trailer_length),
        ]
        for label, text, length in cases:
            with self.subTest(label):
                message = TOO_LONG.format(length)
                if len(text.encode()) < ARGUMENT_MAX:
                    self.assert_refused([b"--comment", text, self.tree + b"/"], message)
                path = self.comment_file(text.encode())
                self.assert_refused([b"--comment-file", path, self.tree + b"/"], message)

    def test_characters_outside_the_code_page(self):
        cases = [
            ("Greek", "Ωmega Ω", "Ω"),
            ("Chinese and Greek, each once", "日本 Ω 日本", "日本Ω"),
            ("emoji", "arşiv 😀", "😀"),
            ("Cyrillic among Turkish", "Çalışma Жук ğüşiöç", "Жук"),
        ]
        for label, text, missing in cases:
            with self.subTest(label):
                self.assertTrue(all(not can_encode(c) for c in missing))
                self.assertTrue(can_encode("".join(c for c in text if c not in missing)))
                message = NOT_IN_CODE_PAGE.format(missing)
                self.assert_refused([b"--comment", text, self.tree + b"/"], message)

    def test_comment_of_the_greatest_length_is_written(self):
        text = self.text_of_composed_length(65535, "ı")
        run = self.run_cli([b"--comment", text, self.tree + b"/"])
        self.assertEqual(run.status, 0, run)
        expected = text.replace("\n", "\r\n").encode("cp1254")
        comment = reltools.composed_comment("", self.scratch)
        for name in (b"a.zip", b"sub/b.zip"):
            archives.check_with_readers(self, os.path.join(self.tree, name), expected + comment)

    # ------------------------------------------------------------ comment file

    def test_comment_file_that_cannot_be_read(self):
        missing = os.path.join(self.scratch, b"yok.txt")
        not_utf8 = self.comment_file(b"Latin-1 yorum: \xe7\xf6z\xfcm\n")
        cases = [
            ("missing", missing, "cannot read the comment file"),
            ("not UTF-8", not_utf8, "UTF-8"),
        ]
        for label, path, phrase in cases:
            with self.subTest(label):
                self.assert_refused(
                    [b"--comment-file", path, self.tree + b"/"], contains=[phrase, path]
                )

    @needs_root
    def test_comment_file_unreadable_for_the_user(self):
        path = self.comment_file(b"gizli yorum\n", 0o600)
        cli = reltools.unprivileged_cli(self.scratch)
        reltools.chown_tree(self.tree, NOBODY, NOBODY)
        os.chown(self.temp, NOBODY, NOBODY)
        self.assert_refused(
            [b"--comment-file", path, self.tree + b"/"],
            contains=["cannot read the comment file", path],
            cli=cli,
            unprivileged=True,
        )

    def test_invalid_utf8_on_the_command_line(self):
        args = [b"--comment", b"bozuk \xff metin", self.tree + b"/"]
        self.assert_refused(args, contains=["UTF-8"])

    def test_comment_file_from_a_pipe(self):
        """Not bad input: --comment-file /dev/stdin reads the whole pipe."""
        args = [b"--comment-file", b"/dev/stdin", self.tree + b"/"]
        run = reltools.run_cli(args, self.temp, input="borudan gelen\n".encode())
        self.assertEqual(run.status, 0, run)
        comment = reltools.composed_comment("borudan gelen\n", self.scratch)
        archives.check_with_readers(self, os.path.join(self.tree, b"a.zip"), comment)

    # ----------------------------------------------------------------- FOLDER

    def test_folder_that_is_no_folder(self):
        a_file = os.path.join(self.tree, b"a.zip")
        dangling = os.path.join(self.scratch, b"dangling")
        os.symlink(b"nowhere", dangling)
        cases = [
            ("missing", os.path.join(self.scratch, b"yok"), "folder not found"),
            ("empty string", b"", "folder not found"),
            ("a file", a_file, "not a folder"),
            ("a dangling link", dangling, "not a folder"),
        ]
        for label, folder, phrase in cases:
            with self.subTest(label):
                self.assert_refused([b"--comment", b"x", folder], contains=[phrase, folder])

    def test_empty_folder_is_a_run_without_archives(self):
        empty = os.path.join(self.scratch, b"empty")
        os.mkdir(empty)
        before = fingerprint(self.tree)
        run = self.run_cli([b"--comment", b"x", empty + b"/"])
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.lines[-3:], report_texts.summary(0, 0, 0, 0)[1:], run)
        self.assertEqual(fingerprint(self.tree), before)

    # ----------------------------------------------------------- command line

    def test_command_lines_that_make_no_sense(self):
        folder = self.tree + b"/"
        cases = [
            ("no folder", [b"--comment", b"x"]),
            ("two folders", [folder, folder]),
            ("both comment options", [b"--comment", b"x", b"--comment-file", b"/dev/null", folder]),
            ("comment option without its text", [folder, b"--comment"]),
            ("unknown option", [b"--yorum", b"x", folder]),
        ]
        for label, args in cases:
            with self.subTest(label):
                self.assert_refused(args, contains=["zelvora-cli --help"])


class CommentFileThatIsNoTextFile(RefusalCase):
    """A folder must not read as an empty comment (every archive would
    receive it for good), nor a device without end (/dev/zero) be read
    until the memory runs out."""

    def test_comment_file_that_is_a_folder(self):
        args = [b"--comment-file", self.scratch, self.tree + b"/"]
        self.assert_refused(args, contains=["cannot read the comment file", self.scratch])

    def test_comment_file_without_end(self):
        self.assert_refused(
            [b"--comment-file", b"/dev/zero", self.tree + b"/"],
            contains=["/dev/zero"],
            preexec_fn=limit_memory(1 << 30),
            timeout=60,
        )


class CommentFileBehindALink(RefusalCase):
    """Behind a link, a folder is no comment file either, and a file without
    end (/dev/stdin fed from /dev/zero) is refused as too long instead of
    being read until the memory runs out."""

    def test_link_to_a_folder(self):
        link = os.path.join(self.scratch, b"link-to-a-folder")
        os.symlink(self.scratch, link)
        args = [b"--comment-file", link, self.tree + b"/"]
        self.assert_refused(args, contains=["cannot read the comment file", link])

    def test_comment_file_without_end_through_a_link(self):
        with open("/dev/zero", "rb") as zeros:
            self.assert_refused(
                [b"--comment-file", b"/dev/stdin", self.tree + b"/"],
                contains=["/dev/stdin"],
                preexec_fn=limit_memory(1 << 30),
                timeout=60,
                stdin=zeros,
            )


def limit_memory(limit):
    def limit_in_child():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    return limit_in_child


def can_encode(text):
    try:
        text.encode("cp1254")
        return True
    except UnicodeEncodeError:
        return False


if __name__ == "__main__":
    reltools.main()
