#!/usr/bin/env python3
"""Runs scripts/check-names.py over the small source tree beside this file and compares what it
reports with the "expect:" comments in that tree: every marked line is reported with what the
mark names, and nothing else is (comments, strings, declarations, the replacements, NativePath's
own conversions, the tests' folder, build output and files that are not sources), and the run
fails."""

import pathlib
import re
import subprocess
import sys

sys.dont_write_bytecode = True   # nothing is left beside the sources
import marked_tree

HERE = pathlib.Path(__file__).resolve().parent
TREE = HERE / "check-names"
CHECKER = HERE.parent.parent / "scripts" / "check-names.py"


def expected():
    return {(path, number, what) for (path, number), what in marked_tree.marks(TREE).items()}


def reported(output):
    found = set()
    for line in output.splitlines():
        match = re.match(r"^(\S+):(\d+): (.+?): use .+$", line)
        if match:
            found.add((match.group(1), int(match.group(2)), match.group(3)))
    return found


def main():
    run = subprocess.run([sys.executable, str(CHECKER), "--root", str(TREE)], capture_output=True, text=True)
    want, got = expected(), reported(run.stdout)
    faults = []

    if len(want) < 10:
        faults.append(f"the tree marks only {len(want)} uses")
    for fault in sorted(want - got):
        faults.append("not reported: %s:%d: %s" % fault)
    for fault in sorted(got - want):
        faults.append("reported but not a use: %s:%d: %s" % fault)

    return marked_tree.verdict(faults, run, f"{len(want)} marked uses, {len(got)} reported")


if __name__ == "__main__":
    sys.exit(main())
