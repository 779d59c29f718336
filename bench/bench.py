#!/usr/bin/python3
"""Times zelvora-cli against the tools a user would otherwise use and against
the floor of a design that replaces each archive by a synced copy, and prints
one table. bench/run builds the programs and calls this script."""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

MIB = 1 << 20
BLOCK = 131072
TEXT = "Bu arşiv ölçüm için yorumlandı."

# The same Info-ZIP command over every archive; the shell only feeds each
# zip its comment.
ZIP_LOOP = r"""find "$1" -type f -iname '*zip' -exec sh -c 'for f do zip -qz "$f" < "$0"; done' "$2" {} +"""
DD_FLOOR = r"""find "$1" -type f -iname '*zip' -print0 | while IFS= read -r -d '' f; do
  dd if="$f" of="$f.floor" bs=128K conv=fsync status=none && mv -f "$f.floor" "$f"; done"""
CP_FLOOR = r"""find "$1" -type f -iname '*zip' -print0 | while IFS= read -r -d '' f; do
  cp "$f" "$f.floor" && mv -f "$f.floor" "$f"; done"""
PY_ZIPFILE = r"""
import os, sys, zipfile
comment = open(sys.argv[2], 'rb').read()
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if name.lower().endswith('zip'):
            with zipfile.ZipFile(os.path.join(folder, name), 'a') as archive:
                archive.comment = comment
"""
# The durable floor without a process per archive: copy, fsync, rename.
PY_FLOOR = r"""
import os, sys
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if name.lower().endswith('zip'):
            path = os.path.join(folder, name)
            src = os.open(path, os.O_RDONLY)
            dst = os.open(path + '.floor', os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            while True:
                block = os.read(src, 131072)
                if not block:
                    break
                os.write(dst, block)
            os.fsync(dst)
            os.close(dst)
            os.close(src)
            os.rename(path + '.floor', path)
"""


def log(message):
    print(message, file=sys.stderr, flush=True)


def make_archive(path, payload_size):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("data.bin", os.urandom(payload_size))


def make_archive_tree(root, folders, per_folder, payload_size):
    for f in range(folders):
        folder = os.path.join(root, "folder%04d" % f)
        os.makedirs(folder)
        for i in range(per_folder):
            make_archive(os.path.join(folder, "archive%05d.zip" % i), payload_size)
    os.sync()


def archives_in(root):
    return sorted(os.path.join(folder, name)
                  for folder, _, names in os.walk(root)
                  for name in names if name.lower().endswith("zip"))


def fresh_copy(pristine, work):
    if os.path.exists(work):
        shutil.rmtree(work)
    subprocess.run(["cp", "-a", pristine, work], check=True)
    os.sync()


def timed(command, env=None, expect=0):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != expect:
        sys.exit("bench: %s exited %d\n%s" % (command[0], done.returncode,
                                              done.stderr.decode(errors="replace")))
    os.sync()  # write-back left over must not slow the next contestant
    return elapsed, done.stdout.decode(errors="replace")


class Bench:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.cli = args.cli
        self.temp = os.path.join(scratch, "tmp")
        os.mkdir(self.temp)
        self.comment_file = os.path.join(scratch, "comment.txt")
        with open(self.comment_file, "w", encoding="utf-8") as f:
            f.write(TEXT)
        self.text_bytes = TEXT.encode("cp1254")
        self.stamped = None  # the comment bytes zelvora-cli writes, learnt from its first run
        self.rows = []

    def env(self, temp=None):
        env = dict(os.environ)
        env["TMPDIR"] = temp or self.temp
        return env

    def project(self, folder, temp=None):
        return timed([self.cli, "--comment", TEXT, folder + "/"], env=self.env(temp))

    def shell(self, script, folder):
        return timed(["bash", "-c", script, "bench", folder, self.comment_file])[0]

    def python(self, script, folder):
        return timed(["/usr/bin/python3", "-c", script, folder, self.comment_file])[0]

    # --- checks: a fast wrong result must not pass -------------------------

    def check_project(self, report, work, pristine, count):
        summary = "Bulunan %d adet zip dosyasından, %d tanesine yorum eklendi." % (count, count)
        if summary not in report:
            sys.exit("bench: unexpected report from zelvora-cli:\n" + report)
        paths = archives_in(work)
        for path in paths:
            with zipfile.ZipFile(path) as archive:
                comment = archive.comment
            if self.stamped is None:
                if not comment.startswith(self.text_bytes + b"\r\n\r\n"):
                    sys.exit("bench: %s carries the comment %r" % (path, comment))
                self.stamped = comment
            if comment != self.stamped:
                sys.exit("bench: %s carries the comment %r" % (path, comment))
        # One sample byte for byte: the old content, the length, the comment.
        sample = paths[len(paths) // 2]
        original = os.path.join(pristine, os.path.relpath(sample, work))
        with open(original, "rb") as f:
            before = f.read()
        with open(sample, "rb") as f:
            after = f.read()
        length = len(self.stamped).to_bytes(2, "little")
        if after != before[:-2] + length + self.stamped:
            sys.exit("bench: %s is not its original with the comment" % sample)
        with zipfile.ZipFile(sample) as archive:
            if archive.testzip() is not None:
                sys.exit("bench: %s fails its CRC test" % sample)

    def check_peer(self, work, count, commented, what):
        paths = archives_in(work)
        if len(paths) != count:
            sys.exit("bench: %s left %d archives instead of %d" % (what, len(paths), count))
        for path in paths:
            with zipfile.ZipFile(path) as archive:
                if bool(archive.comment) != commented:
                    sys.exit("bench: %s left %s with the comment %r" % (what, path, archive.comment))

    # --- the cases --------------------------------------------------------

    def contest(self, name, pristine, count, contestants, runs):
        """Runs one warm-up of the project, then `runs` rounds of all
        contestants, each on a fresh copy; returns the medians."""
        work = os.path.join(self.scratch, "work")
        times = {label: [] for label, _, _ in contestants}
        for round_ in range(runs + 1):
            # Each round starts with another contestant, so that none always
            # follows the same one.
            shift = round_ % len(contestants)
            for label, run, check in contestants[shift:] + contestants[:shift]:
                if round_ == 0 and label != "project":
                    continue
                fresh_copy(pristine, work)
                elapsed, report = run(work)
                check(work, report)
                if round_ > 0:
                    times[label].append(elapsed)
                log("  %s %s %s: %.3f s" % (name, "warm-up" if round_ == 0 else "run %d" % round_,
                                            label, elapsed))
        shutil.rmtree(work)
        return {label: statistics.median(values) for label, values in times.items()}

    def contestants(self, pristine, count, floor_script, floor_runner):
        def project(work):
            return self.project(work)

        def check_project(work, report):
            self.check_project(report, work, pristine, count)

        def peer(runner, script):
            return lambda work: (runner(script, work), "")

        def checked(what, commented):
            return lambda work, _: self.check_peer(work, count, commented, what)

        return [
            ("project", project, check_project),
            ("zip -z loop", peer(self.shell, ZIP_LOOP), checked("zip -z", True)),
            ("durable floor", peer(floor_runner, floor_script), checked("floor", False)),
        ]

    def large(self):
        a = self.args
        log("large: %d archives of %d MiB" % (a.large_count, a.large_mib))
        pristine = os.path.join(self.scratch, "large")
        make_archive_tree(pristine, 1, a.large_count, a.large_mib * MIB - 200)
        contestants = self.contestants(pristine, a.large_count, DD_FLOOR, self.shell)
        contestants.append(("cp + mv", lambda w: (self.shell(CP_FLOOR, w), ""),
                            lambda w, _: self.check_peer(w, a.large_count, False, "cp")))
        medians = self.contest("large", pristine, a.large_count, contestants, a.runs)
        label = "large %d x %d MiB" % (a.large_count, a.large_mib)
        self.add(label, medians["project"], "zip -z loop", medians["zip -z loop"], 1.0)
        self.add(label, medians["project"], "durable floor (dd fsync + mv)",
                 medians["durable floor"], 1.2)
        self.add(label, medians["project"], "cp + mv, no sync", medians["cp + mv"], None)

        other = self.other_file_system()
        if other:
            work = os.path.join(self.scratch, "work")
            values = []
            try:
                for run in range(a.other_runs):
                    fresh_copy(pristine, work)
                    elapsed, report = self.project(work, temp=other)
                    self.check_project(report, work, pristine, a.large_count)
                    values.append(elapsed)
                    log("  large TMPDIR=%s run %d: %.3f s" % (other, run + 1, elapsed))
            finally:
                shutil.rmtree(other, ignore_errors=True)
            shutil.rmtree(work)
            self.add(label + ", TMPDIR on " + self.fs_type(os.path.dirname(other)).split()[0],
                     statistics.median(values), "durable floor (dd fsync + mv)",
                     medians["durable floor"], None)
        shutil.rmtree(pristine)
        os.sync()

    def other_file_system(self):
        """A temporary folder on another file system (tmpfs), when there is one."""
        base = "/dev/shm"
        if not os.path.isdir(base) or not os.access(base, os.W_OK):
            return None
        if os.stat(base).st_dev == os.stat(self.scratch).st_dev:
            return None
        stats = os.statvfs(base)
        if stats.f_bavail * stats.f_frsize < 4 * self.args.large_mib * MIB:
            return None
        return tempfile.mkdtemp(prefix="zelvora-bench.", dir=base)

    def small(self):
        a = self.args
        count = a.small_folders * a.small_per_folder
        log("small: %d archives of about 4 KiB in %d folders" % (count, a.small_folders))
        pristine = os.path.join(self.scratch, "small")
        make_archive_tree(pristine, a.small_folders, a.small_per_folder, 3980)
        contestants = self.contestants(pristine, count, PY_FLOOR, self.python)
        contestants.append(("python zipfile", lambda w: (self.python(PY_ZIPFILE, w), ""),
                            lambda w, _: self.check_peer(w, count, True, "zipfile")))
        medians = self.contest("small", pristine, count, contestants, a.runs)
        label = "small %d x 4 KiB" % count
        self.add(label, medians["project"], "find -exec zip -z", medians["zip -z loop"], 0.5)
        self.add(label, medians["project"], "python zipfile, one process",
                 medians["python zipfile"], 1.0)
        self.add(label, medians["project"], "durable floor (in-process fsync + rename)",
                 medians["durable floor"], None)
        shutil.rmtree(pristine)
        os.sync()

    def walk(self):
        a = self.args
        count = a.walk_folders * a.walk_per_folder
        log("walk: %d files in %d folders" % (count, a.walk_folders))
        root = os.path.join(self.scratch, "walk")
        for f in range(a.walk_folders):
            folder = os.path.join(root, "folder%04d" % f)
            os.makedirs(folder)
            for i in range(a.walk_per_folder):
                open(os.path.join(folder, "file%04d.txt" % i), "wb").close()
        os.sync()
        find = ["bash", "-c", 'find "$1" -type f | wc -l', "bench", root]
        times = {"project": [], "find": []}
        for round_ in range(a.walk_runs + 1):
            elapsed, report = self.project(root)
            for line in ("Bulunan Alt Klasör Sayısı : %d" % a.walk_folders,
                         "Bulunan Dosya Sayısı : %d" % count):
                if line not in report:
                    sys.exit("bench: unexpected report from zelvora-cli:\n" + report)
            found_time, found = timed(find)
            if int(found) != count:
                sys.exit("bench: find counted %s files" % found.strip())
            if round_ > 0:
                times["project"].append(elapsed)
                times["find"].append(found_time)
            log("  walk %s: project %.3f s, find %.3f s"
                % ("warm-up" if round_ == 0 else "run %d" % round_, elapsed, found_time))
        shutil.rmtree(root)
        os.sync()
        self.add("walk %d files, %d folders" % (count, a.walk_folders),
                 statistics.median(times["project"]), "find -type f | wc -l",
                 statistics.median(times["find"]), 1.3)

    def peak_rss_kib(self, folder):
        done = subprocess.run(["/usr/bin/time", "-v", self.cli, "--comment", TEXT, folder + "/"],
                              env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit("bench: zelvora-cli exited %d\n%s" % (done.returncode, done.stderr.decode()))
        match = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        return int(match.group(1))

    def memory_and_blocks(self):
        a = self.args
        log("memory and responsiveness: archives of %d MiB and 1 MiB" % a.big_mib)
        small = os.path.join(self.scratch, "one-small")
        big = os.path.join(self.scratch, "one-big")
        os.makedirs(small)
        os.makedirs(big)
        make_archive(os.path.join(small, "small.zip"), MIB - 200)
        big_archive = os.path.join(big, "big.zip")
        make_archive(big_archive, a.big_mib * MIB - 200)
        os.sync()

        small_work = os.path.join(self.scratch, "work-small")
        small_rss = []
        for run in range(a.runs):
            fresh_copy(small, small_work)
            small_rss.append(self.peak_rss_kib(small_work))
        shutil.rmtree(small_work)
        big_work = os.path.join(self.scratch, "work-big")
        fresh_copy(big, big_work)
        big_rss = self.peak_rss_kib(big_work)
        self.check_peer(big_work, 1, True, "zelvora-cli")
        shutil.rmtree(big_work)
        small_rss = statistics.median(small_rss)
        log("  peak RSS: %d MiB archive %d KiB, 1 MiB archive %d KiB"
            % (a.big_mib, big_rss, small_rss))
        self.rows.append(("memory, peak RSS %d MiB vs 1 MiB archive" % a.big_mib,
                          "%d KiB" % big_rss, "%d KiB" % small_rss,
                          "%+d KiB" % (big_rss - small_rss), "<= +1024 KiB",
                          "yes" if big_rss - small_rss <= 1024 else "NO"))

        # The probe stamps the pristine big archive itself: its last use.
        done = subprocess.run([a.probe, big_archive, TEXT], env=self.env(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit("bench: block-probe failed\n%s%s" % (done.stdout.decode(), done.stderr.decode()))
        probe = json.loads(done.stdout)
        log("  probe: " + done.stdout.decode().strip())
        self.check_peer(big, 1, True, "block-probe")
        shutil.rmtree(small)
        shutil.rmtree(big)
        os.sync()
        label = "responsiveness, %d MiB archive" % a.big_mib
        self.rows.append((label + ": processings vs blocks", str(probe["processings"]),
                          "%d blocks" % probe["blocks"],
                          "%.3f" % (probe["processings"] / probe["blocks"]), "= 1.000",
                          "yes" if probe["processings"] == probe["blocks"] else "NO"))
        longest, bound = probe["max_ms"], probe["durable_block_max_ms"]
        self.rows.append((label + ": longest interval", "%.2f ms" % longest,
                          "longest block read + write + fdatasync %.2f ms" % bound,
                          "%.2f" % (longest / bound), "<= 1.00",
                          "yes" if longest <= bound else "NO"))
        self.rows.append((label + ": median interval", "%.3f ms" % probe["p50_ms"],
                          "median block read + write + fdatasync %.3f ms"
                          % probe["durable_block_p50_ms"],
                          "%.2f" % (probe["p50_ms"] / probe["durable_block_p50_ms"]), "info", ""))
        floor_end = probe["floor_sync_ms"] + probe["floor_rename_ms"]
        self.rows.append((label + ": after the last block (sync, rename)",
                          "%.0f ms" % probe["tail_ms"],
                          "floor's fsync + rename %.0f ms" % floor_end,
                          "%.2f" % (probe["tail_ms"] / floor_end), "info", ""))

    # --- the table --------------------------------------------------------

    def add(self, case, project, peer_name, peer, goal):
        ratio = project / peer
        met = "" if goal is None else ("yes" if ratio <= goal else "NO")
        self.rows.append((case, "%.3f s" % project, "%s %.3f s" % (peer_name, peer),
                          "%.2f" % ratio, "info" if goal is None else "<= %.2f" % goal, met))

    @staticmethod
    def fs_type(path):
        done = subprocess.run(["findmnt", "-n", "-o", "FSTYPE,SOURCE", "-T", path],
                              stdout=subprocess.PIPE, text=True)
        lines = done.stdout.split("\n")
        return " ".join(lines[0].split()) or "?"

    def print_table(self):
        header = ("case", "project", "peer", "ratio", "goal", "met")
        widths = [max(len(row[i]) for row in self.rows + [header]) for i in range(6)]
        lines = ["| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |"
                 for row in [header] + self.rows]
        lines.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
        print("\n".join(lines))


def machine(scratch):
    cpu = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return "%d cores (%s), scratch on %s" % (os.cpu_count(), cpu, Bench.fs_type(scratch))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scratch-parent", default=os.environ.get("HOME", "."),
                        help="where the scratch folder goes: a folder on the disk "
                             "that holds the user's archives (default: $HOME)")
    parser.add_argument("--only", default="large,small,walk,memory",
                        help="comma-separated cases to run (default: all)")
    parser.add_argument("--quick", action="store_true",
                        help="small sizes and one run, to try the benchmark out")
    args = parser.parse_args()
    sizes = dict(runs=3, other_runs=2, large_count=20, large_mib=64, small_folders=100,
                 small_per_folder=100, walk_folders=2000, walk_per_folder=100, walk_runs=5,
                 big_mib=1024)
    if args.quick:
        sizes = dict(runs=1, other_runs=1, large_count=4, large_mib=8, small_folders=10,
                     small_per_folder=20, walk_folders=50, walk_per_folder=100, walk_runs=1,
                     big_mib=64)
    vars(args).update(sizes)

    stats = os.statvfs(args.scratch_parent)
    need = (2 * args.large_count * args.large_mib + 2 * args.big_mib + 200) * MIB
    if stats.f_bavail * stats.f_frsize < need + (1 << 30):
        sys.exit("bench: %s needs %d MiB free" % (args.scratch_parent, need // MIB + 1024))
    if stats.f_favail < args.walk_folders * args.walk_per_folder + 50000:
        sys.exit("bench: %s has too few free inodes" % args.scratch_parent)

    scratch = tempfile.mkdtemp(prefix="zelvora-bench.", dir=args.scratch_parent)
    started = time.perf_counter()
    try:
        bench = Bench(args, scratch)
        log("bench: %s" % machine(scratch))
        cases = {"large": bench.large, "small": bench.small, "walk": bench.walk,
                 "memory": bench.memory_and_blocks}
        for name in args.only.split(","):
            cases[name]()
        print("zelvora-cli benchmark%s: %s; medians of %d runs (walk %d) after a warm-up; "
              "%.0f s in all" % (" (quick sizes)" if args.quick else "", machine(scratch),
                                 args.runs, args.walk_runs, time.perf_counter() - started))
        bench.print_table()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
