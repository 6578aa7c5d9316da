"""What the checkers' tests share: the "// expect: ..." marks of a sample tree, and the verdict."""

import re

MARK = re.compile(r"// expect: (.+?)\s*$")


def marks(tree, takes=lambda relative: True):
    """{(path inside the tree, line): what the mark says} for every marked line of the tree's
    files whose path inside the tree (a PurePath) takes accepts."""
    found = {}
    for path in sorted(tree.rglob("*")):
        relative = path.relative_to(tree)
        if path.is_file() and takes(relative):
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = MARK.search(line)
                if match:
                    found[(relative.as_posix(), number)] = match.group(1)
    return found


def verdict(faults, run, summary):
    """Adds a fault when the checker's run did not fail, prints every fault and the summary, and
    returns the test's exit status."""
    if run.returncode != 1:
        faults.append(f"exit status {run.returncode}, expected 1")
    for fault in faults:
        print(fault)
    print(f"{summary}, {len(faults)} fault(s)")
    return 1 if faults else 0
