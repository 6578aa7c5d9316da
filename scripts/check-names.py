#!/usr/bin/env python3
"""Checks that names reach the system and the framework's text only through platform/: no
source folder outside it asks the framework about files, folders, the process's current folder,
its own path or the environment, since the framework takes every such name for UTF-8 (a Latin-1
byte overruns its text) and a leading "~" for a home folder.

    scripts/check-names.py [--root SOURCE_DIR] [FOLDER ...]

Checks the given folders (paths relative to the source folder), or every source folder: each
top-level folder holding .h, .cpp or .inl files, except platform/ (where NativePath, FolderListing,
RegularFile and AtomicFileWriter do this work), tests/, bench/, fuzz/ and build folders. Comments
and string literals are not read. Prints one line per call found and exits with 1 when there is one.
"""

import argparse
import pathlib
import re
import sys

NOT_CHECKED = {"platform", "tests", "bench", "fuzz", "scripts", "cmake", "build"}
SUFFIXES = (".h", ".cpp", ".inl")

# juce::File members that ask the file system (by a name read as UTF-8), and their replacements.
FILE_MEMBERS = {
    "exists": "NativePath::exists",
    "existsAsFile": "NativePath::isFile",
    "isDirectory": "NativePath::isFolder",
    "isSymbolicLink": "NativePath::isLink",
    "getLinkedTarget": "NativePath::resolve",
    "createDirectory": "NativePath::createFolder",
    "deleteFile": "NativePath::removeFile",
    "deleteRecursively": "FolderListing::removeTree",
    "loadFileAsString": "RegularFile::read",
    "loadFileAsData": "RegularFile::read",
    "readLines": "RegularFile::read",
    "replaceWithData": "AtomicFileWriter::write",
    "replaceWithText": "AtomicFileWriter::write",
    "appendData": "a descriptor opened with NativePath::toBytes",
    "appendText": "a descriptor opened with NativePath::toBytes",
    "moveFileTo": "AtomicFileWriter",
    "copyFileTo": "RegularFile and AtomicFileWriter",
    "copyDirectoryTo": "FolderListing",
    "findChildFiles": "FolderListing::list",
    "getNumberOfChildFiles": "FolderListing::list",
    "containsSubDirectories": "FolderListing::list",
    "createOutputStream": "AtomicFileWriter",
    "getLastModificationTime": "stat on NativePath::toBytes",
    "setLastModificationTime": "a system call on NativePath::toBytes",
    "getLastAccessTime": "stat on NativePath::toBytes",
    "getCreationTime": "stat on NativePath::toBytes",
    "hasWriteAccess": "access on NativePath::toBytes",
    "hasReadAccess": "access on NativePath::toBytes",
    "setReadOnly": "chmod on NativePath::toBytes",
    "setExecutePermission": "chmod on NativePath::toBytes",
    "getNonexistentChildFile": "PictureSaver::numberedName with NativePath::exists",
    "getNonexistentSibling": "PictureSaver::numberedName with NativePath::exists",
    "startAsProcess": "LaunchedPrograms::start",
    "revealToUser": "LaunchedPrograms::start with xdg-open",
    "moveToTrash": "a system call on NativePath::toBytes",
    "createSymbolicLink": "symlink on NativePath::toBytes",
    "getBytesFreeOnVolume": "statvfs on NativePath::toBytes",
    "getVolumeTotalSize": "statvfs on NativePath::toBytes",
    "setAsCurrentWorkingDirectory": "nothing: the current folder stays as the user gave it",
}

# (pattern, what it is, what to use instead)
RULES = [
    (re.compile(r"\.\s*(" + "|".join(FILE_MEMBERS) + r")\s*\("), None, None),
    # A File's input stream takes no argument; a URL's takes its options.
    (re.compile(r"\.\s*createInputStream\s*\(\s*\)"), "File::createInputStream", "RegularFile::open"),
    (re.compile(r"\bgetSpecialLocation\b"), "File::getSpecialLocation",
     "AppFolders, NativePath::getHomeFolder or NativePath::getExecutableFile"),
    (re.compile(r"\bgetCurrentWorkingDirectory\b"), "File::getCurrentWorkingDirectory",
     "NativePath::getCurrentFolder or NativePath::resolve"),
    (re.compile(r"\bgetEnvironmentVariable\b"), "SystemStats::getEnvironmentVariable", "NativePath::environment"),
    (re.compile(r"(?<![\w.>])(std\s*::\s*)?(secure_)?getenv\s*\("), "getenv", "NativePath::environment"),
    (re.compile(r"\b(FileInputStream|FileOutputStream|TemporaryFile|DirectoryIterator|RangedDirectoryIterator"
                r"|FileLogger|MemoryMappedFile|InterProcessLock|FileSearchPath)\b"),
     None, "RegularFile, AtomicFileWriter, FolderListing or LogFile"),
    (re.compile(r"\bImageCache\s*::\s*getFromFile\b|\bImageFileFormat\s*::\s*loadFrom\s*\(\s*(const\s+)?juce::File|"
                r"\bparseXML\s*\(\s*(juce::)?File\b"), "a framework reader opening a file", "RegularFile"),
    (re.compile(r"\bProcess\s*::\s*openDocument\b"), "Process::openDocument (a shell)", "LaunchedPrograms::start"),
    (re.compile(r"getFullPathName\s*\(\s*\)\s*\.\s*(toRawUTF8|toUTF8|toStdString|getCharPointer)\b"),
     "a path handed on as its text's UTF-8", "NativePath::toBytes"),
    (re.compile(r"\bsqlite3_open\w*\s*\([^;]*getFullPathName"), "sqlite3_open on a path's text", "NativePath::toBytes"),
    (re.compile(r"\b(fromUTF8|CharPointer_UTF8|String|StringArray)\s*\(\s*(std\s*::\s*)?(getenv|secure_getenv|argv|dli_fname)\b"),
     "system bytes read as UTF-8", "NativePath::toText"),
]


def strip_comments_and_strings(text):
    """The text with comments, string and character literals replaced by spaces (line breaks
    kept), so that line numbers stay and nothing inside them is matched."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if open_paren < 0 or end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def source_folders(root):
    return sorted(p.name for p in root.iterdir()
                  if p.is_dir() and not p.name.startswith(".") and p.name not in NOT_CHECKED
                  and not p.name.startswith("build")
                  and any(f.suffix in SUFFIXES for f in p.rglob("*") if f.is_file()))


def check(root, folders):
    faults = []
    for folder in folders:
        base = root / folder
        if not base.exists():
            faults.append(f"{folder}: no such folder")
            continue
        paths = [base] if base.is_file() else sorted(p for p in base.rglob("*") if p.suffix in SUFFIXES and p.is_file())
        for path in paths:
            relative = path.relative_to(root).as_posix()
            if relative.split("/")[0] in NOT_CHECKED:
                continue
            code = strip_comments_and_strings(path.read_text(errors="replace"))
            for number, line in enumerate(code.splitlines(), 1):
                for pattern, what, instead in RULES:
                    for match in pattern.finditer(line):
                        if what is None and match.lastindex and match.group(1) in FILE_MEMBERS:
                            found, use = f"File::{match.group(1)}", FILE_MEMBERS[match.group(1)]
                        else:
                            found, use = what or match.group(0).strip(), instead
                        faults.append(f"{relative}:{number}: {found}: use {use}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    parser.add_argument("folders", nargs="*")
    arguments = parser.parse_args()

    root = pathlib.Path(arguments.root)
    folders = arguments.folders or source_folders(root)
    faults = check(root, folders)

    for fault in faults:
        print(fault)

    if faults:
        print(f"{len(faults)} name(s) handed to the framework outside platform/")
        return 1

    print(f"names reach the framework only through platform/ in {', '.join(folders)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
