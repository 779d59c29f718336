#!/usr/bin/env python3
"""Counts the Windows test results per test program.

Reads ctest's list of tests (--show-only=json-v1) and its JUnit results, and
prints one line a program and the closing "wine: N passed, N failed" line.
Results of further checks may be added as extra arguments NAME=PASSED/FAILED.
"""
import collections
import json
import os
import sys
import xml.etree.ElementTree as ET


def program_of(test):
    """The test program: the command's first argument, after the emulator."""
    command = test.get("command", [])
    return os.path.basename(command[1]) if len(command) > 1 else "?"


def main(tests_json, results_xml, *extra):
    program = {t["name"]: program_of(t) for t in json.load(open(tests_json))["tests"]}
    counts = collections.defaultdict(collections.Counter)
    for case in ET.parse(results_xml).getroot().iter("testcase"):
        counts[program.get(case.get("name"), "?")][case.get("status")] += 1
    for item in extra:
        name, _, numbers = item.partition("=")
        passed, _, failed = numbers.partition("/")
        counts[name]["run"] += int(passed)
        counts[name]["fail"] += int(failed)
    total = collections.Counter()
    for name, count in sorted(counts.items()):
        print(f"{name} under wine: {sum(count.values())} tests, {count['run']} passed, "
              f"{count['fail']} failed, {count['disabled'] + count['notrun']} skipped")
        total += count
    print(f"wine: {total['run']} passed, {total['fail']} failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
