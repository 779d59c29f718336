#!/usr/bin/env python3
"""Prints "SOURCE KEY" for each source named on stdin, where KEY stands for
everything clang-tidy reads of it: the source as the build's compiler
preprocesses it (comments kept, for NOLINT), its command, the extra
arguments, clang-tidy's version and every .clang-tidy of the tree. A source
whose key passed before need not be checked again (scripts/check).
  check_keys.py COMPILE_COMMANDS TOP [EXTRA_ARG...] < sources
"""
import hashlib
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def preprocessed(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word != "-c":
            kept.append(word)
    result = subprocess.run(kept + ["-E", "-C"], cwd=entry["directory"], capture_output=True)
    # What cannot be preprocessed is checked every time.
    return result.stdout if result.returncode == 0 else os.urandom(16)


def main():
    database, top, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    entries = {os.path.realpath(e["file"]): e for e in json.load(open(database))}
    common = hashlib.sha256()
    common.update(subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout)
    common.update(" ".join(extra).encode())
    configs = subprocess.run(["git", "-C", top, "ls-files", "--cached", "--others",
                              "--exclude-standard", "--", "*.clang-tidy"],
                             capture_output=True, text=True, check=True).stdout.split()
    for config in sorted(configs):
        common.update(config.encode())
        with open(os.path.join(top, config), "rb") as text:
            common.update(text.read())
    sources = [line.strip() for line in sys.stdin if line.strip()]

    def key(source):
        entry = entries[os.path.realpath(os.path.join(top, source))]
        digest = common.copy()
        digest.update(json.dumps(entry, sort_keys=True).encode())
        digest.update(preprocessed(entry))
        return f"{source} {digest.hexdigest()}"

    with ThreadPoolExecutor(max_workers=int(os.environ.get("CHECK_JOBS", "4"))) as pool:
        for line in pool.map(key, sources):
            print(line)


if __name__ == "__main__":
    main()
