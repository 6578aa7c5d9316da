#!/usr/bin/env python3
"""Checks that the source folders keep the house's layering: every #include of our own headers
goes to the folder itself or to a folder below it, the engine includes no GUI module, and nothing
but frameworkinternals/ reaches past the framework's published interface (its native/ headers,
its unexported juce_argc and juce_argv).

    scripts/check-layering.py [SOURCE_DIR]

Prints one line for every fault and exits with 1 when there is one. Tests, benchmarks, fuzz
targets and tools are held to the framework rule alone (they mirror and drive the folders).
"""

import pathlib
import re
import sys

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

OWN_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')

# Past the framework's interface: its private headers and its unexported copy of the command line.
FRAMEWORK_INTERNAL = re.compile(r'^\s*#\s*include\s+<juce_\w+/native/|\bjuce_arg[cv]\b')
INTERNALS = "frameworkinternals"
ALL_SOURCES = ("tests", "fuzz", "bench", "tools")


def folder_of(relative_path):
    """The layering folder a path lies in ("dormant/items" for dormant/items/X.h), or None."""
    parts = pathlib.PurePosixPath(relative_path).parts
    if len(parts) >= 2 and "/".join(parts[:2]) in BELOW:
        return "/".join(parts[:2])
    if parts and parts[0] in BELOW:
        return parts[0]
    return None


def check(root):
    faults = []

    tops = sorted({name.split("/")[0] for name in BELOW} | set(ALL_SOURCES))
    paths = sorted(p for top in tops for p in (root / top).rglob("*")
                   if p.suffix in (".h", ".cpp", ".inl", ".in") and p.is_file())

    for path in paths:
        relative = path.relative_to(root).as_posix()

        if not relative.startswith(INTERNALS + "/"):
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if FRAMEWORK_INTERNAL.search(line):
                    faults.append(f"{relative}:{number}: reaches past the framework's interface outside "
                                  f"{INTERNALS}/: {line.strip()}")

        folder = folder_of(relative)

        if folder is None:
            continue

        allowed = BELOW[folder] | {folder}

        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            own = OWN_INCLUDE.match(line)
            if own:
                target = folder_of(own.group(1))
                if target is not None and target not in allowed:
                    faults.append(f"{relative}:{number}: {folder} includes {own.group(1)} "
                                  f"({target} is not below {folder})")
                continue

            system = SYSTEM_INCLUDE.match(line)
            if system and folder in NO_GUI and system.group(1).startswith(GUI_MODULES):
                faults.append(f"{relative}:{number}: {folder} includes the GUI module <{system.group(1)}>")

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
