"""What a run over a tree should do, found by walking the tree here with the
walk's rules, independently of the program."""

import os

from archives import receives_comment
from reltools import FAILED, FAILED_WITH_CODE


class Expectation:
    """What a run over a tree should do, found by walking it here: the
    counts of the summary, the archives to stamp, and the failure lines."""

    def __init__(self):
        self.subfolders = 0
        self.files = 0
        self.zip_files = 0
        self.to_stamp = set()
        self.failure_lines = set()

    def summary(self):
        return (self.subfolders, self.files, self.zip_files, len(self.to_stamp))

    def relative_to_stamp(self, root):
        return {os.path.relpath(path, root) for path in self.to_stamp}


def is_zip_name(name):
    return len(name) >= 3 and name[-3:].upper() == b"ZIP"


def expect_run(folder):
    """The walk's rules: folders whose names begin with "." are passed over,
    links are never followed, every other entry is a file, and a file whose
    name ends in "zip" is stamped when it is an archive without a comment.
    `folder` is given with its closing "/", so every folder below it counts."""
    assert folder.endswith(b"/")
    expectation = Expectation()
    _expect_level(folder, expectation)
    return expectation


def _expect_level(folder, expectation):
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return
    for entry in entries:
        path = folder + entry.name
        if entry.is_dir(follow_symlinks=False):
            if not entry.name.startswith(b"."):
                _expect_level(path + b"/", expectation)
                expectation.subfolders += 1
            continue
        if entry.is_symlink() and entry.is_dir():
            continue
        expectation.files += 1
        if not is_zip_name(entry.name):
            continue
        expectation.zip_files += 1
        if entry.is_symlink():
            expectation.failure_lines.add(path + FAILED_WITH_CODE + b"1921")
            continue
        with open(path, "rb") as f:
            data = f.read()
        if receives_comment(data):
            expectation.to_stamp.add(path)
        else:
            expectation.failure_lines.add(path + FAILED)
