"""Power cuts: zelvora-cli stamps a tree of small and large archives on a file
system that keeps what a power cut would leave, and the power is cut at every
operation that can change that (every create, sync, rename, link, unlink and
change of rights, and a sample of the writes), once with the temporary folder
on the same file system and once on another. A cut is chosen by the kind,
place and occurrence of an operation in a run that is not cut, so it is found
again in a run whose operations on different archives come in another order.
After each cut, under the strict model, the model where a rename carries the
renamed file's data and the model where names are durable before data:

- every file is its original or, for an archive to stamp, its original with
  the comment, whole for Python's zipfile and Info-ZIP unzip;
- no archive that the program reported as commented before the cut is its
  original;
- nothing is left but the run's own temporary copies;
- a second run on the recovered tree finishes the job with the right summary.

POWERCUT_WORKERS sets how many cuts run at once (default 6),
POWERCUT_WRITE_SAMPLE how many writes of a run are cut (default 16).
"""

import concurrent.futures
import os
import random
import tempfile
import unittest
import zipfile

import power_cut
from power_cut import MODELS, CutRun, work_folder

import archives  # noqa: E402 (found through power_cut's path)
import reltools
import report_texts
from expected_run import expect_run
from reltools import BESIDE_NAME, TEMP_NAME, check_whole, snapshot

WORKERS = int(os.environ.get("POWERCUT_WORKERS", str(min(6, os.cpu_count() or 1))))
WRITE_SAMPLE = int(os.environ.get("POWERCUT_WRITE_SAMPLE", "16"))
TEXT = "Elektrik kesilse de arşiv sağlam.\nİkinci satır"
CHECKER = unittest.TestCase()
CHECKER.longMessage = False  # a message names the file; its bytes would drown it


def build_tree(root, comment):
    """Small archives, two large ones of many blocks, archives with a comment
    of their own or stamped already, and files named like archives that are
    none."""
    rng = random.Random(17)
    files = {}
    for i in range(5):
        files[f"small/a{i}.zip"] = archives.zip_bytes(archives.text_members(rng, 2))
    files["small/own-comment.zip"] = archives.zip_bytes(archives.text_members(rng, 1), b"kendi")
    files["small/stamped.ZIP"] = archives.stamped(
        archives.zip_bytes(archives.text_members(rng, 1)), comment
    )
    files["small/deep/Yedek.Zip"] = archives.infozip_bytes(root, archives.text_members(rng, 2))
    for i, size in enumerate((1 << 20, 5 << 19)):
        files[f"big/large{i}.zip"] = archives.zip_bytes(
            archives.random_members(size, i), compression=zipfile.ZIP_STORED
        )
    files["odd/notes.zip"] = b"not an archive\n"
    files["odd/empty.zip"] = b""
    files["odd/readme.txt"] = b"kept as it is\n"
    for path, data in files.items():
        full = os.path.join(root, os.fsencode(path))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        reltools.write_file(full, data)
    os.chmod(os.path.join(root, b"small/a0.zip"), 0o444)


class Round:
    """One tree and one place for the temporary folder: the template that
    every cut starts from, and what the cuts must find."""

    def __init__(self, scratch, comment, temp_on_simulated, refuse=(), builder=build_tree):
        self.scratch = scratch
        self.comment = comment
        self.temp_on_simulated = temp_on_simulated
        self.refuse = refuse  # what the simulated file system refuses
        self.template = tempfile.mkdtemp(prefix=b"template-", dir=scratch)
        tree = os.path.join(self.template, b"tree")
        os.makedirs(tree)
        os.mkdir(os.path.join(self.template, b"tmp"))
        builder(tree, comment)
        self.original = snapshot(tree)
        self.to_stamp = expect_run(tree + b"/").relative_to_stamp(tree)
        assert len(self.to_stamp) >= 8, self.to_stamp

    def where(self):
        where = "simulated" if self.temp_on_simulated else "another"
        return where + "".join(f", without {what}" for what in self.refuse)

    def temp_for(self, work):
        if self.temp_on_simulated:
            return lambda mount: os.path.join(mount, b"tmp")
        other = os.path.join(work, b"other-tmp")
        os.mkdir(other)
        return lambda mount: other

    def cut(self, cut_at, unsynced=None):
        """Runs the program cut before the operation that matches `cut_at`
        (None: not cut) and checks what each model
        leaves: (the operation cut, {model: problem or None}, archives
        checked)."""
        with work_folder(self.scratch) as work:
            run = CutRun(work, cut_at, self.refuse).run(
                self.template,
                [b"--comment", TEXT.encode(), lambda mount: os.path.join(mount, b"tree/")],
                self.temp_for(work),
                unsynced,
            )
            problems, checked = {}, 0
            for model in MODELS:
                try:
                    checked += self.check(run, model)
                    problems[model] = None
                except AssertionError as problem:
                    problems[model] = str(problem)
            return run, problems, checked

    def check(self, run, model):
        recovered = run.recovered(model)
        tree = os.path.join(recovered, b"tree")
        after = snapshot(tree)
        beside = check_whole(CHECKER, self.original, after, self.comment, self.to_stamp, True)
        for path in self.to_stamp:
            stamped = after[path][1] != self.original[path][1]
            expected_comment = self.comment if stamped else b""
            archives.check_with_readers(CHECKER, os.path.join(tree, path), expected_comment)
        lost = [
            path
            for path in reported_as_commented(run.stdout, run.mount, self.to_stamp)
            if after[path][1] == self.original[path][1]
        ]
        CHECKER.assertEqual(lost, [], f"reported as commented before the cut, original after: {lost}")
        temp = os.path.join(recovered, b"tmp")
        left_in_temp = [n for n in os.listdir(temp)] if os.path.isdir(temp) else []
        CHECKER.assertEqual([n for n in left_in_temp if not TEMP_NAME.match(n)], [], "in tmp")
        for name in left_in_temp:
            os.remove(os.path.join(temp, name))
        for path in beside:
            os.remove(os.path.join(tree, path))
        self.finish(recovered, tree)
        return len(self.to_stamp)

    def finish(self, recovered, tree):
        """A second run on the recovered tree stamps what the cut left."""
        folder = tree + b"/"
        expected = expect_run(folder)
        temp = os.path.join(recovered, b"second-run-tmp")
        os.mkdir(temp)
        second = reltools.run_cli([b"--comment", TEXT, folder], temp)
        CHECKER.assertEqual(second.status, 1, f"second run: {second}")
        CHECKER.assertEqual(second.summary(), expected.summary(), f"second run: {second}")
        CHECKER.assertEqual(set(second.failure_lines()), expected.failure_lines, "second run")
        after = snapshot(tree)
        check_whole(CHECKER, self.original, after, self.comment, self.to_stamp)
        for path in self.to_stamp:
            CHECKER.assertEqual(
                after[path][1], archives.stamped(self.original[path][1], self.comment),
                f"second run left {path!r} unstamped",
            )  # fmt: skip
        CHECKER.assertEqual(os.listdir(temp), [], "second run left temporary files")

    def uncut_run(self, unsynced=None):
        with work_folder(self.scratch) as work:
            run = CutRun(work, None, self.refuse).run(
                self.template,
                [b"--comment", TEXT.encode(), lambda mount: os.path.join(mount, b"tree/")],
                self.temp_for(work),
                unsynced,
            )
        assert run.status == 1, (run.status, run.stdout)
        return run

    def crash_points(self, unsynced=None):
        """The operations to cut at, from a run that is not cut, each made by
        a second such run too: on a busy machine a run now and then makes
        more writes to its large copies than another, and a cut that the
        runs to cut never reach would test nothing."""
        run, again = self.uncut_run(unsynced), self.uncut_run(unsynced)
        made_again = {op.key() for op in again.operations}
        operations = [op for op in run.operations if op.key() in made_again]
        writes = [op for op in operations if op.kind == "write"]
        step = max(1, len(writes) // WRITE_SAMPLE)
        sampled = {op.number for op in writes[::step][:WRITE_SAMPLE]}
        return [
            op
            for op in operations
            if op.kind in power_cut.PERSISTENCE_KINDS or op.number in sampled
        ]


def reported_as_commented(stdout, mount, to_stamp):
    """The archives that the Report shows as commented: once the summary is
    out, every archive to stamp that no failure line names."""
    lines = stdout.split(b"\n")
    if not any(line.endswith(report_texts.COMMENTED) for line in lines):
        return []
    failed = {line.split(reltools.FAILED)[0] for line in lines if reltools.FAILED in line}
    tree = os.path.join(mount, b"tree")
    return sorted(p for p in to_stamp if os.path.join(tree, p) not in failed)


class PowerCutCase(power_cut.FuseCase):
    def setUp(self):
        super().setUp()
        fast = os.path.join(self.scratch, b"fast")
        self.enterContext(reltools.tmpfs(fast, "2g"))
        self.comment = reltools.composed_comment(TEXT, fast)

    def make_round(self, temp_on_simulated, refuse=(), builder=build_tree):
        return Round(
            os.path.join(self.scratch, b"fast"), self.comment, temp_on_simulated, refuse, builder
        )

    def cut_everywhere(self, round_, points, unsynced=None):
        """Cuts before each of `points` (operations of the run they were
        chosen from; None: after the run), in parallel; the results in the
        order of the points."""
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            return list(pool.map(lambda op: round_.cut(op, unsynced), points))

    def assertCutAsRecorded(self, op, run):
        """The run was cut where asked, though its operations may come in
        another order than in the run that the cut was chosen from."""
        if op is not None:
            ended = f"the run ended before {op}: status {run.status}, {run.stderr[-500:]!r}"
            self.assertNotEqual(run.cut, 0, ended)
            self.assertTrue(run.cut_operation().same_as(op), f"cut at {run.cut_operation()}")

    def check_results(self, round_, points, results):
        checked = 0
        for op, (run, problems, count) in zip(points, results):
            checked += count
            with self.subTest(cut=str(op) if op else "the cut after the run", temp=round_.where()):
                self.assertCutAsRecorded(op, run)
                failures = [f"{model} model: {p}" for model, p in problems.items() if p]
                if failures:
                    self.fail("; ".join(failures))
        return checked

    def cut_during_the_run(self, round_, commit_kind=None):
        points = round_.crash_points()
        self.assertGreater(len(points), 40)
        if round_.refuse:
            # The form that the file system allows is the one cut.
            kinds = {op.kind for op in points}
            self.assertIn(commit_kind, kinds)
            self.assertNotIn("rename-exchange", kinds)
            if "links" in round_.refuse:
                self.assertNotIn("link", kinds)
        if not round_.temp_on_simulated:
            # O_TMPFILE is refused here, so the copy beside the archive is named.
            self.assertTrue(any(op.kind == "create" and BESIDE_NAME.search(op.path) for op in points))
        results = self.cut_everywhere(round_, points)
        checked = self.check_results(round_, points, results)
        kinds = sorted({op.kind for op in points})
        print(
            f"\n{len(points)} crash points ({', '.join(kinds)}), temporary folder on "
            f"{round_.where()} file system; {checked} archives checked under "
            f"{len(MODELS)} models ({', '.join(MODELS)})"
        )


class PowerCutsDuringTheRun(PowerCutCase):
    """Every crash point of a run, in both rounds."""

    def test_temporary_folder_on_the_simulated_file_system(self):
        self.cut_during_the_run(self.make_round(True))

    def test_temporary_folder_on_another_file_system(self):
        self.cut_during_the_run(self.make_round(False))


class PowerCutsWithoutExchange(PowerCutCase):
    """Every crash point of a run on a file system that swaps no names but
    gives a file a second name: the archive keeps a hidden second name while
    its copy is renamed over its own."""

    def test_every_crash_point(self):
        self.cut_during_the_run(self.make_round(True, ("exchange",)), "link")


class PowerCutsWithoutLinks(PowerCutCase):
    """Every crash point of a run on a file system that has neither: the
    copy is renamed over the archive right after its check."""

    def test_every_crash_point(self):
        self.cut_during_the_run(self.make_round(True, ("exchange", "links")), "rename")


def build_wide_tree(root, comment):
    """Many small archives in several folders, all in one batch of the run:
    their copies are synced together and their old archives removed
    together."""
    rng = random.Random(23)
    for folder in ("a", "b", "b/c", "d"):
        for i in range(12):
            data = archives.zip_bytes(archives.text_members(rng, 1))
            full = os.path.join(root, os.fsencode(f"{folder}/z{i:02d}.zip"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            reltools.write_file(full, data)
    # One that keeps its own comment, so that every run has a failure.
    own = archives.zip_bytes(archives.text_members(rng, 1), b"kendi")
    reltools.write_file(os.path.join(root, b"a/own.zip"), own)


def most_in_flight(operations):
    """The most copies made and not yet in their archive's place at once."""
    copy = b"/.{copy}-VEXA.temp"
    now = most = 0
    for op in operations:
        if op.kind == "create" and op.place.endswith(copy):
            now += 1
        elif op.kind in ("rename-exchange", "rename") and op.place.endswith(copy):
            now -= 1
        most = max(most, now)
    return most


class PowerCutsWithManyInFlight(PowerCutCase):
    """Cuts while many copies in several folders are in flight at once: up
    to PER_KIND cuts at operations of each kind, spread over the run."""

    PER_KIND = 10

    def test_cuts_spread_over_each_kind_of_operation(self):
        round_ = self.make_round(True, builder=build_wide_tree)
        by_kind = {}
        for op in round_.crash_points():
            by_kind.setdefault(op.kind, []).append(op)
        self.assertIn("fsyncdir", by_kind)
        points = []
        for ops in by_kind.values():
            step = max(1, len(ops) // self.PER_KIND)
            points += ops[::step][: self.PER_KIND]
        points.sort(key=lambda op: op.number)
        results = self.cut_everywhere(round_, points)
        checked = self.check_results(round_, points, results)
        folders = {os.path.dirname(path) for path in round_.to_stamp}
        print(f"\n{len(points)} crash points over {len(round_.to_stamp)} archives in "
              f"{len(folders)} folders ({', '.join(sorted(by_kind))}), at most "
              f"{most_in_flight(round_.crash_points())} copies in flight at once; "
              f"{checked} archives checked")


class PowerCutAfterTheRun(PowerCutCase):
    """The power goes right after the run has reported its summary: every
    archive it reported as commented must be so on the disk."""

    def test_temporary_folder_on_the_simulated_file_system(self):
        self.cut_after_the_run(self.make_round(True))

    def test_temporary_folder_on_another_file_system(self):
        self.cut_after_the_run(self.make_round(False))

    def cut_after_the_run(self, round_):
        results = self.cut_everywhere(round_, [None])
        self.check_results(round_, [None], results)


class UnsyncedStamperIsCaught(PowerCutCase):
    """The same program with its syncs made no-ops (no_sync.cpp, preloaded)
    must fail the power cuts; the first crash point that shows the loss is
    named for each model."""

    VARIANTS = [
        ("all", "every sync dropped"),
        ("files", "the syncs of files dropped, those of folders kept"),
    ]

    def test_a_stamper_that_does_not_sync_is_caught(self):
        for unsynced, description in self.VARIANTS:
            with self.subTest(description):
                self.check_caught(unsynced, description)

    def check_caught(self, unsynced, description):
        round_ = self.make_round(True)
        points = round_.crash_points(unsynced) + [None]
        results = self.cut_everywhere(round_, points, unsynced)
        for op, (run, _, _) in zip(points, results):
            self.assertCutAsRecorded(op, run)
        first_losses = {}
        for op, (_, problems, _) in zip(points, results):
            for model, problem in problems.items():
                if problem and model not in first_losses:
                    first_losses[model] = (str(op) if op else "the cut after the run", problem)
        self.assertTrue(first_losses, f"{description}: no crash point shows a loss")
        for model in MODELS:
            if model in first_losses:
                where, problem = first_losses[model]
                print(f"\n{description}, {model} model: first loss at {where}: {problem}")
            else:
                print(f"\n{description}, {model} model: no loss at any of {len(points)} cuts")


if __name__ == "__main__":
    reltools.main()
