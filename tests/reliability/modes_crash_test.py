"""zelvora-cli --replace and --strip killed with SIGKILL at random moments:
after every kill each file of the tree is byte for byte its original or what
the mode makes of it (the archive up to its comment length field, then the
new comment or none); no file is missing. A full run afterwards finishes the
job with the right summary, and every archive reads whole.

ZELVORA_MODE_KILLS sets the number of kills per mode (default 100),
ZELVORA_KILL_SEED the seed of the random moments.
"""

import io
import os
import random
import struct
import time
import unittest
import zipfile

import archives
import reltools
import stamping_tree
from crash_consistency_test import restore
from reltools import check_whole, fast_file_system, scratch_folder, snapshot, temp_files

KILLS = int(os.environ.get("ZELVORA_MODE_KILLS", "100"))
SEED = int(os.environ.get("ZELVORA_KILL_SEED", str(int(time.time()))))
TEXT = "Yeni yorum: ğüşöçı"


def end_record(data):
    """Where Python's zipfile finds the end record, or None for no archive."""
    try:
        with zipfile.ZipFile(io.BytesIO(data)):
            pass
        record = zipfile._EndRecData(io.BytesIO(data))
    except (zipfile.BadZipFile, OSError):
        return None
    return record[zipfile._ECD_LOCATION] if record else None


def made_by(mode, data, comment):
    """What the mode makes of one file, or None when it stays as it is."""
    at = end_record(data)
    if at is None:
        return None
    had = data[at + 22 :]
    if mode == "strip":
        return data[: at + 20] + b"\0\0" if had else None
    return data[: at + 20] + struct.pack("<H", len(comment)) + comment


class ModesKilled(unittest.TestCase):
    def test_replace(self):
        self.kill_again_and_again("replace", [b"--replace", b"--comment", TEXT.encode()])

    def test_strip(self):
        self.kill_again_and_again("strip", [b"--strip"])

    def kill_again_and_again(self, mode, options):
        with scratch_folder() as scratch, fast_file_system(scratch, b"fs") as fs:
            temp = os.path.join(fs, b"tmp")
            os.mkdir(temp)
            root = os.path.join(fs, b"tree")
            os.mkdir(root)
            comment = reltools.composed_comment(TEXT, scratch)
            stamping_tree.build(root, comment, big_size=2 << 20)
            original = snapshot(root)
            results = self.results(mode, root, original, comment)
            self.assertGreater(len(results), 5)
            command = [reltools.CLI, *options, root + b"/"]
            duration = self.timed_run(command, root, temp, original)

            rng = random.Random(SEED)
            for kill in range(KILLS):
                reltools.killed_after(command, temp, rng.uniform(0, duration))
                after = snapshot(root)
                with self.subTest(mode=mode, kill=kill, seed=SEED):
                    self.check_each_file(original, after, results)
                for name in temp_files(temp):
                    os.remove(os.path.join(temp, name))
                for path in reltools.leftovers_beside(after, original):
                    os.remove(os.path.join(root, path))
                restore(root, original)

            run = reltools.run_cli(command[1:], temp)
            self.assertIn(run.status, (0, 1), run)
            after = snapshot(root)
            self.check_each_file(original, after, results, finished=True)
            for path, data in results.items():
                archives.check_with_readers(self, os.path.join(root, path), data[-1])
            self.assertEqual(temp_files(temp), [])
            print(f"\n{KILLS} kills of --{mode} survived (seed {SEED})")

    def results(self, mode, root, original, comment):
        """Relative path to (result bytes, comment afterwards), for the
        ZIP-named files that the walk reaches and the mode changes."""
        results = {}
        for path, entry in original.items():
            if entry[0] != "file" or not path.lower().endswith(b"zip"):
                continue
            if path.startswith(b".") or b"/." in path:
                continue
            result = made_by(mode, entry[1], comment)
            if result is not None:
                results[path] = (result, b"" if mode == "strip" else comment)
        return results

    def check_each_file(self, original, after, results, finished=False):
        unchanged = {p: e for p, e in original.items() if p not in results}
        check_whole(self, unchanged, {p: after[p] for p in unchanged if p in after}, b"")
        beside = reltools.leftovers_beside(after, original)
        self.assertEqual(set(after) - set(original) - set(beside), set(), "entries appeared")
        for path, (result, _) in results.items():
            self.assertIn(path, after, path)
            allowed = [result] if finished else [original[path][1], result]
            self.assertIn(after[path][1], allowed, f"{path!r} is neither before nor after")
            self.assertEqual(after[path][2:], original[path][2:], path)

    def timed_run(self, command, root, temp, original):
        started = time.monotonic()
        run = reltools.run_cli(command[1:], temp)
        duration = time.monotonic() - started
        self.assertIn(run.status, (0, 1), run)
        restore(root, original)
        return duration



if __name__ == "__main__":
    reltools.main()
