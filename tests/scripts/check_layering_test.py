#!/usr/bin/env python3
"""Runs scripts/check-layering.py over the small source tree beside this file and compares what it
reports with the "expect:" comments in that tree: every marked line is reported, its line saying
what the mark says, and nothing else is (comments, strings but an entry point's name, reading the
displays, the seam itself, the display side, the sample trees), and the run fails."""

import pathlib
import re
import subprocess
import sys

sys.dont_write_bytecode = True   # nothing is left beside the sources
import marked_tree

HERE = pathlib.Path(__file__).resolve().parent
TREE = HERE / "check-layering"
CHECKER = HERE.parent.parent / "scripts" / "check-layering.py"


def reported(output):
    found = {}
    for line in output.splitlines():
        match = re.match(r"^(\S+):(\d+): (.+)$", line)
        if match:
            found.setdefault((match.group(1), int(match.group(2))), []).append(match.group(3))
    return found


def main():
    run = subprocess.run([sys.executable, str(CHECKER), str(TREE)], capture_output=True, text=True)
    want, got = marked_tree.marks(TREE), reported(run.stdout)
    faults = []

    if len(want) < 10:
        faults.append(f"the tree marks only {len(want)} faults")
    for (path, number), what in sorted(want.items()):
        if not any(what in message for message in got.get((path, number), [])):
            faults.append(f"not reported: {path}:{number}: {what}")
    for (path, number), messages in sorted(got.items()):
        if (path, number) not in want or len(messages) > 1:
            faults.extend(f"reported but not marked: {path}:{number}: {message}" for message in messages)

    return marked_tree.verdict(faults, run, f"{len(want)} marked faults, {sum(map(len, got.values()))} reported")


if __name__ == "__main__":
    sys.exit(main())
