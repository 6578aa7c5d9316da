#!/usr/bin/env python3
"""Registers a test program whose tests fail, skip and leak on purpose (tests/harness/) as the suite
registers every test program (cmake/ListTestSuites.cmake, one CTest entry per suite), runs CTest
over it as scripts/test.sh does, and checks what CTest makes of each entry: a failing test fails
its entry whatever else its entry holds, an entry is skipped only when all of its tests skipped,
CTest's run fails, and the summary line of scripts/test.sh counts the tests inside.

    test_outcomes_test.py PROGRAM SOURCE_DIR CMAKE CTEST SANITIZED(0|1)

Under the address checker an entry whose tests skipped but whose program leaked fails; without
it that entry is skipped."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile


def outcomes(ctest_output):
    """{entry: Passed, Skipped or Failed} from CTest's lines "1/6 Test #1: Name ....   Passed"; a
    program that ended on a signal (the address checker aborts on a leak) or ran out of time failed."""
    found = {}
    for line in ctest_output.splitlines():
        match = re.match(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.+\s*(?:\*\*\*)?(\w+)", line)
        if match:
            found[match.group(1)] = match.group(2) if match.group(2) in ("Passed", "Skipped") else "Failed"
    return found


def summary_of(text):
    """The summary line and {reason: set of tests} from scripts/test-summary.awk's output."""
    lines = text.splitlines()
    named, reason = {}, None
    for line in lines[1:]:
        match = re.match(r"^skipped \((.*)\):$", line)
        if match:
            reason = match.group(1)
            named[reason] = set()
        elif reason is not None and line.startswith("  "):
            named[reason].add(line.strip())
        else:
            named.setdefault("(not under a reason)", set()).add(line)
    return (lines[0] if lines else ""), named


def main():
    program, source, cmake, ctest, sanitized = sys.argv[1:6]
    expected = {
        "OnlyTestFails": "Failed",
        "AllSkip": "Skipped",
        "SkipBesidePass": "Passed",
        "SkipAfterFailure": "Failed",
        "SkipBesideFailure": "Failed",
        "LeakThenSkip": "Failed" if sanitized == "1" else "Skipped",
    }
    faults = []

    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        listed = subprocess.run(
            [cmake, f"-DTEST_EXECUTABLE={program}", f"-DCTEST_FILE={root / 'entries.cmake'}", "-DGROUP_SIZE=8",
             f"-DWORKING_DIR={root}", "-DTEST_ENVIRONMENT=MORVANE_TEST_OUTCOMES=1", "-DTEST_TIMEOUT=120",
             "-P", os.path.join(source, "cmake", "ListTestSuites.cmake")],
            capture_output=True, text=True)
        if listed.returncode != 0:
            print(f"listing the tests failed ({listed.returncode}):\n{listed.stdout}{listed.stderr}")
            return 1
        (root / "CTestTestfile.cmake").write_text('include("entries.cmake")\n')

        run = subprocess.run([ctest, "--test-dir", str(root), "-j", "2"],
                             capture_output=True, text=True)
        got = outcomes(run.stdout)
        for entry, outcome in expected.items():
            if got.get(entry) != outcome:
                faults.append(f"{entry}: {got.get(entry, 'not run')}, expected {outcome}")
        for entry in sorted(set(got) - set(expected)):
            faults.append(f"{entry}: an entry not expected ({got[entry]})")
        if run.returncode == 0:
            faults.append("CTest's run passed with failing tests")

        summary = subprocess.run(["awk", "-f", os.path.join(source, "scripts", "test-summary.awk"),
                                  str(root / "Testing" / "Temporary" / "LastTest.log")],
                                 capture_output=True, text=True).stdout
        wanted = ("tests: 1 passed, 5 skipped, 3 failed",
                  {"skipped on purpose": {"AllSkip.First", "AllSkip.Second", "SkipBesidePass.Skips",
                                          "SkipBesideFailure.Skips"},
                   "skipped after a leak": {"LeakThenSkip.Skips"}})
        if summary_of(summary) != wanted:
            faults.append(f"the summary said:\n{summary}expected: {wanted}")

        if faults:
            # CTest's lines of the entries only: the programs' own lines would add to the counts of
            # the run around this one (scripts/test-summary.awk reads its log).
            print("\n".join(line for line in run.stdout.splitlines() if re.search(r"Test\s+#\d+:", line)))
    for fault in faults:
        print(fault)
    print(f"{len(expected)} entries, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
