#!/usr/bin/env python3
"""Checks that the source folders keep the house's layering: every #include of our own headers
goes to the folder itself or to a folder below it, the engine includes no GUI module, and nothing
but frameworkinternals/ reaches past the framework's published interface (its native/ headers,
its unexported juce_argc and juce_argv), loads a library by hand (the X libraries are the
framework's: their entry points come from FrameworkInternals::xlib; a test may look up the next
definition of a function it stands in for, with RTLD_NEXT), locks or hooks the
framework's display connection (XLockDisplay and the like, called or looked up by name), or
writes into the framework's list of displays (a const_cast of juce::Displays, or of what
getDisplays() hands out). Only the display side includes Xlib's headers (X11/...) or sets Xlib's
error handlers, which are one for the whole process and so stand in for the framework's own on its
connection: frameworkinternals/, and the tests' X11 probe (tests/app/x11probe/), a program of its
own that is a client of the tests' X server beside the one under test.

    scripts/check-layering.py [SOURCE_DIR]

Reads every C and C++ source and header (any of their suffixes, and sources to be configured,
.in) in every folder of the tree, hidden ones too, but .git and build output (build/ and build-*/
at the top, .cache/, Testing/, and any folder holding a CMakeCache.txt). A source in a folder that
is not in the layering below is a fault of its own: a new folder is placed in the order before it
holds code. Prints one line for every fault and exits with 1 when there is one. Tests,
benchmarks, fuzz targets and the build's own helpers are held to the framework rules alone (they
mirror and drive the folders); tests/scripts/ holds the checkers' own sample trees and is not
read. An include is taken where the compiler finds it: a quoted name next to the including file
first ("../widgets/X.h" is widgets'). What only frameworkinternals/ may do is looked for outside
comments.
"""

import importlib.machinery
import os
import pathlib
import re
import sys
import types

# The engine: pictures, layers and documents, with no widget code and no GUI module. Its own
# order: the framework's internals without windows, platform, imaging, then layers and document;
# the dormant items and the segmentation stand on the image core alone.
ENGINE_BELOW = {
    "frameworkinternals/base": set(),
    "platform":             {"frameworkinternals/base"},
    "imaging":              {"platform"},
    "layers":               {"imaging", "platform"},
    "document":             {"layers", "imaging", "platform"},
    "dormant/items":        {"imaging", "platform"},
    "dormant/segmentation": {"imaging", "platform"},
}
ENGINE = set(ENGINE_BELOW)

# Above the engine, each folder may use the whole engine and the interface folders below it;
# the widgets are the exception: of the engine they use the image core alone.
INTERFACE_BELOW = {
    "frameworkinternals/gui": set(),
    "widgets":        set(),
    "canvas":         {"widgets"},
    "panels":         {"canvas", "widgets"},
    "online":         {"widgets"},
    "dormant/tools":  {"canvas", "widgets"},
    "dormant/panels": {"dormant/tools", "panels", "online", "canvas", "widgets"},
}

# What each folder may include besides itself.
BELOW = dict(ENGINE_BELOW)
BELOW.update({folder: below | ENGINE for folder, below in INTERFACE_BELOW.items()})
BELOW["frameworkinternals/gui"] = {"frameworkinternals/base"}
BELOW["widgets"] = {"imaging", "platform", "frameworkinternals/base", "frameworkinternals/gui"}
BELOW["assets"] = {"layers", "imaging", "platform"}
BELOW["tools"] = {"assets"} | ENGINE
BELOW["app"] = set(BELOW) - {"app", "tools"}

GUI_MODULES = ("juce_gui_basics", "juce_gui_extra")
NO_GUI = ENGINE | {"tools"}

OWN_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')

# Past the framework's interface: its private headers and its unexported copy of the command line.
FRAMEWORK_INTERNAL = re.compile(r'^\s*#\s*include\s*[<"](?:[^>"]*/)?juce_\w+/native/|\bjuce_arg[cv]\b')
INTERNALS = "frameworkinternals"
# Held to the framework rules alone: they mirror, drive or build the folders above.
FRAMEWORK_RULES_ONLY = ("tests", "fuzz", "bench", "cmake", "scripts")
SAMPLE_TREES = "tests/scripts/"


# What only frameworkinternals/ may do, each found in a file's text without comments: a pattern,
# whether string literals are read too (an entry point looked up by its name), and what it does.
SEAM_ONLY = [
    (re.compile(r"\bdl(?:m?open|v?sym)\s*\("), False, "loads a library by hand"),
    (re.compile(r"\b(?:XLockDisplay|XUnlockDisplay|XInitThreads|XESetWireToEvent|XESetEventToWire"
                r"|XSetAfterFunction|XPutBackEvent)\b"), True, "locks or hooks the framework's display connection"),
    (re.compile(r"\bconst_cast\s*<[^>;]*\bDisplays\b|\bconst_cast\b[^;]*\bgetDisplays\b|\bdisplayList\s*\("),
     False, "writes into the framework's list of displays"),
]
# What only the display side may do, the same way: include Xlib's headers, set its error handlers.
DISPLAY_SIDE = (INTERNALS + "/", "tests/app/x11probe/")
XLIB_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]((?:[^>"]*/)?X11/[^>"]+)[>"]')
DISPLAY_ONLY = [
    (re.compile(r"\bXSet(?:IO)?ErrorHandler\b"), True, "sets the process's Xlib error handler"),
]
# A test may stand in for a library's own function (a failing allocator, say) and pass what it
# does not refuse to the real one, the next definition of that name: dlsym (RTLD_NEXT, ...).
TEST_NEXT_SYMBOL = re.compile(r"\bdlv?sym\s*\(\s*RTLD_NEXT\b")


def load_source_reader():
    """check-names.py's reader of sources, which blanks comments and string literals, and its
    walk over the tree's C and C++ sources and headers."""
    loader = importlib.machinery.SourceFileLoader("check_names", str(pathlib.Path(__file__).with_name("check-names.py")))
    module = types.ModuleType(loader.name)
    sys.dont_write_bytecode = True   # nothing is left beside the sources
    loader.exec_module(module)
    return module.strip_comments_and_strings, module.tree_sources


strip_comments_and_strings, tree_sources = load_source_reader()


def seam_faults(relative, text, rules, where):
    """(line, fault) for each thing in a file's text that rules say only where may do."""
    faults = []
    lines = text.splitlines()
    code = {literals: strip_comments_and_strings(text, strings=not literals) for literals in (False, True)}
    for pattern, literals, what in rules:
        for match in pattern.finditer(code[literals]):
            if relative.startswith("tests/") and TEST_NEXT_SYMBOL.match(code[literals], match.start()):
                continue
            number = code[literals].count("\n", 0, match.start()) + 1
            faults.append((number, f"{relative}:{number}: {what} outside {where}: {lines[number - 1].strip()}"))
    return faults


def display_faults(relative, text):
    """(line, fault) for each thing in a file's text that only the display side may do."""
    where = " and ".join(DISPLAY_SIDE)
    faults = seam_faults(relative, text, DISPLAY_ONLY, where)
    for number, line in enumerate(text.splitlines(), 1):
        include = XLIB_INCLUDE.match(line)
        if include:
            faults.append((number, f"{relative}:{number}: includes Xlib's <{include.group(1)}> outside {where}"))
    return faults


def folder_of(relative_path):
    """The layering folder a path lies in ("dormant/items" for dormant/items/X.h), or None."""
    parts = pathlib.PurePosixPath(relative_path).parts[:-1]
    if len(parts) >= 2 and "/".join(parts[:2]) in BELOW:
        return "/".join(parts[:2])
    if parts and parts[0] in BELOW:
        return parts[0]
    return None


def included(relative, name, quoted, exists):
    """The path in the tree that an include of name from the file at relative reaches, or None
    where it leaves the tree. A quoted name is looked for next to the including file first (a name
    that starts with "." is only there), then, as every other, from the top of the tree; exists
    tells whether a path in the tree is a file."""
    beside = os.path.normpath(os.path.join(os.path.dirname(relative), name))
    if quoted and (name.startswith(".") or exists(beside)):
        return None if beside == ".." or beside.startswith("../") else beside
    return os.path.normpath(name)


def outside_the_layering(relative):
    """Whether a source at relative lies in no folder that the checks place."""
    return folder_of(relative) is None and pathlib.PurePosixPath(relative).parts[0] not in FRAMEWORK_RULES_ONLY


def file_faults(relative, text, exists=lambda path: False):
    """(line, fault) for every fault of one file; exists tells whether a path in the tree is a file."""
    faults = []

    if outside_the_layering(relative):
        faults.append((1, f"{relative}:1: lies in no folder of the layering: place its folder in "
                          f"scripts/check-layering.py's order, or move it to one there"))

    if not relative.startswith(INTERNALS + "/"):
        for number, line in enumerate(text.splitlines(), 1):
            if FRAMEWORK_INTERNAL.search(line):
                faults.append((number, f"{relative}:{number}: reaches past the framework's interface outside "
                                       f"{INTERNALS}/: {line.strip()}"))
        faults.extend(seam_faults(relative, text, SEAM_ONLY, INTERNALS + "/"))

    if not relative.startswith(DISPLAY_SIDE):
        faults.extend(display_faults(relative, text))

    folder = folder_of(relative)

    if folder is None:
        return faults

    allowed = BELOW[folder] | {folder}

    for number, line in enumerate(text.splitlines(), 1):
        own, system = OWN_INCLUDE.match(line), SYSTEM_INCLUDE.match(line)
        if own or system:
            name = (own or system).group(1)
            path = included(relative, name, own is not None, exists)
            target = None if path is None else folder_of(path)
            if target is not None and target not in allowed:
                faults.append((number, f"{relative}:{number}: {folder} includes {name} "
                                       f"({target} is not below {folder})"))
                continue

        if system and folder in NO_GUI and system.group(1).startswith(GUI_MODULES):
            faults.append((number, f"{relative}:{number}: {folder} includes the GUI module <{system.group(1)}>"))

    return faults


def check(root):
    faults = []
    exists = lambda relative: (root / relative).is_file()

    for relative in tree_sources(root):
        if relative.startswith(SAMPLE_TREES):
            continue
        text = (root / relative).read_text(errors="replace")
        faults.extend(fault for _, fault in sorted(file_faults(relative, text, exists)))

    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)

    for fault in faults:
        print(fault)

    if faults:
        print(f"{len(faults)} fault(s) against the folders' order or the framework's interface")
        return 1

    print("the folders keep their order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
