"""The power-cut file system itself: what each model keeps of a few
operations, so that the power-cut suite stands on a model that is known to
drop what is not synced and to keep what is."""

import os
import subprocess
import sys
import textwrap

import power_cut
from power_cut import CutRun, work_folder

import reltools  # noqa: E402 (found through power_cut's path)


# Each case: files in the folder before the mount, a script run in the
# mount's top folder (with `libc` and `sync_folder` at hand), and what the
# file "f" (or another name) holds afterwards under each model; None: absent.
CASES = [
    (
        "a write without any sync is lost",
        {"f": b"old"},
        "with open('f', 'wb') as f: f.write(b'new')",
        {"strict": {"f": b"old"}, "rename-carries-data": {"f": b"old"}},
    ),
    (
        "an fsync keeps the data of a file that was there",
        {"f": b"old"},
        "with open('f', 'r+b') as f: f.write(b'new'); f.flush(); os.fsync(f.fileno())",
        {"strict": {"f": b"new"}, "rename-carries-data": {"f": b"new"}},
    ),
    (
        "a new file needs the sync of its folder",
        {},
        "with open('n', 'wb') as f: f.write(b'new'); f.flush(); os.fsync(f.fileno())",
        {"strict": {"n": None}, "rename-carries-data": {"n": None}, "names-first": {"n": b"new"}},
    ),
    (
        "a synced file and folder are kept",
        {},
        "with open('n', 'wb') as f: f.write(b'new'); f.flush(); os.fsync(f.fileno())\n"
        "sync_folder('.')",
        {"strict": {"n": b"new"}, "rename-carries-data": {"n": b"new"}},
    ),
    (
        "a rename without the folder's sync is lost",
        {"f": b"old"},
        "with open('t', 'wb') as f: f.write(b'new'); f.flush(); os.fsync(f.fileno())\n"
        "os.rename('t', 'f')",
        {
            "strict": {"f": b"old", "t": None},
            "rename-carries-data": {"f": b"old", "t": None},
            "names-first": {"f": b"new", "t": None},
        },
    ),
    (
        "a rename over a file carries the data only in the weaker model",
        {"f": b"old"},
        "with open('t', 'wb') as f: f.write(b'new')\nos.rename('t', 'f')\nsync_folder('.')",
        {
            "strict": {"f": b"", "t": None},
            "rename-carries-data": {"f": b"new", "t": None},
            "names-first": {"f": b"", "t": None},
        },
    ),
    (
        "a synced rename across folders leaves the source folder's old entry",
        {"d/x": b"", "f": b"old"},
        "with open('d/t', 'wb') as f: f.write(b'new'); f.flush(); os.fsync(f.fileno())\n"
        "sync_folder('d')\nos.rename('d/t', 'f')\nsync_folder('.')",
        {"strict": {"f": b"new", "d/t": b"new"}, "rename-carries-data": {"f": b"new", "d/t": b"new"}},
    ),
    (
        "an exchange of two names, synced",
        {"a": b"A", "b": b"B"},
        "assert libc.renameat2(-100, b'a', -100, b'b', 2) == 0\nsync_folder('.')",
        {"strict": {"a": b"B", "b": b"A"}, "rename-carries-data": {"a": b"B", "b": b"A"}},
    ),
    (
        "an unlink is kept once the folder is synced",
        {"f": b"old", "g": b"g"},
        "os.unlink('f')\nsync_folder('.')",
        {"strict": {"f": None, "g": b"g"}, "rename-carries-data": {"f": None, "g": b"g"}},
    ),
    (
        "names go first in the third model, the data of a file waits for its sync",
        {"f": b"old"},
        "with open('t', 'wb') as f: f.write(b'new')\nos.rename('t', 'f')",
        {
            "strict": {"f": b"old", "t": None},
            "rename-carries-data": {"f": b"old", "t": None},
            "names-first": {"f": b"", "t": None},
        },
    ),
    (
        "a hard link, synced, with the file's data synced",
        {"f": b"old"},
        "with open('f', 'r+b') as f: f.write(b'new'); f.flush(); os.fsync(f.fileno())\n"
        "os.link('f', 'h')\nsync_folder('.')",
        {"strict": {"f": b"new", "h": b"new"}, "rename-carries-data": {"f": b"new", "h": b"new"}},
    ),
    (
        "syncfs keeps everything",
        {"f": b"old"},
        "with open('f', 'wb') as f: f.write(b'new')\nos.mkdir('d')\n"
        "with open('d/n', 'wb') as f: f.write(b'n')\n"
        "fd = os.open('.', os.O_RDONLY); assert libc.syncfs(fd) == 0",
        {"strict": {"f": b"new", "d/n": b"n"}, "rename-carries-data": {"f": b"new", "d/n": b"n"}},
    ),
    (
        "copy_file_range writes like a write",
        {"f": b"old", "src": b"copied"},
        "i = os.open('src', os.O_RDONLY); o = os.open('f', os.O_WRONLY | os.O_TRUNC)\n"
        "assert os.copy_file_range(i, o, 6) == 6; os.fsync(o)",
        {"strict": {"f": b"copied"}, "rename-carries-data": {"f": b"copied"}},
    ),
    (
        "sync_file_range makes nothing durable",
        {"f": b"old"},
        "fd = os.open('f', os.O_WRONLY); os.write(fd, b'new')\n"
        "assert libc.sync_file_range(fd, 0, 0, 7) == 0",
        {"strict": {"f": b"old"}, "rename-carries-data": {"f": b"old"}},
    ),
]

PRELUDE = """
import ctypes, os
libc = ctypes.CDLL(None, use_errno=True)
def sync_folder(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(fd)
    os.close(fd)
"""


class DurableStateModels(power_cut.FuseCase):
    def test_each_model_keeps_what_was_made_durable(self):
        for name, files, script, expected in CASES:
            with self.subTest(name):
                self.check_case(files, script, expected)

    def test_an_unnamed_file_is_refused_so_the_named_copy_is_used(self):
        with work_folder(self.scratch) as work:
            run = CutRun(work)
            template = self.template(work, {})
            code = "os.open('.', os.O_TMPFILE | os.O_RDWR, 0o600)"
            run.run(template, [b"-c", PRELUDE + code], lambda mount: mount, program=sys.executable)
            self.assertIn(b"Errno 95", run.stderr)

    def test_a_cut_is_found_by_kind_place_and_occurrence(self):
        """Two hidden copies in one folder share their place, whatever their
        process and count; the cut comes before the second one's sync."""
        script = """
            os.mkdir('d')
            for name in ('d/.111-1-VEXA.temp', 'd/.222-2-VEXA.temp', 'd/plain'):
                with open(name, 'wb') as f: f.write(b'x'); f.flush(); os.fsync(f.fileno())
        """
        chosen = power_cut.Operation(0, "fsync", 2, b"/d/.{copy}-VEXA.temp", b"")
        with work_folder(self.scratch) as work:
            run = CutRun(work, chosen).run(
                self.template(work, {}), [b"-c", PRELUDE + textwrap.dedent(script)],
                lambda mount: mount, program=sys.executable,
            )  # fmt: skip
            self.assertEqual(run.status, -9, run.stderr)
            self.assertEqual(run.cut_operation().path, b"/d/.222-2-VEXA.temp")
            self.assertTrue(run.cut_operation().same_as(chosen))
            self.assertEqual(
                [op.place for op in run.operations if op.kind == "create"],
                [b"/d/.{copy}-VEXA.temp"] * 2,
            )

    def check_case(self, files, script, expected):
        with work_folder(self.scratch) as work:
            template = self.template(work, files)
            run = CutRun(work).run(
                template, [b"-c", PRELUDE + textwrap.dedent(script)], lambda mount: mount,
                program=sys.executable,
            )  # fmt: skip
            self.assertEqual(run.status, 0, run.stderr)
            for model, contents in expected.items():
                root = run.recovered(model)
                for path, content in contents.items():
                    full = os.path.join(root, os.fsencode(path))
                    found = read_file(full) if os.path.exists(full) else None
                    self.assertEqual(found, content, f"{path} under the {model} model")

    def template(self, work, files):
        template = os.path.join(work, b"template")
        os.mkdir(template)
        for path, data in files.items():
            full = os.path.join(template, os.fsencode(path))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        return template


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    reltools.main()
