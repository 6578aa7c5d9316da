#!/usr/bin/env python3
"""Checks that names reach the system and the framework's text only through platform/: no
source asks the framework about files, folders, the process's current folder, its own path or
the environment, since the framework takes every such name for UTF-8 (a Latin-1 byte overruns
its text), a leading "~" for a home folder and ".." for a name to drop. Inside platform/, only
NativePath turns text into a framework File; the others work on the system's names.

    scripts/check-names.py [--root SOURCE_DIR] [FOLDER ...]

Checks the given folders or files (paths relative to the source folder), or the whole tree: every
C and C++ source and header (any of their suffixes, and sources to be configured, X.cpp.in) in
every folder, hidden ones and the top folder too, but tests/, bench/ and fuzz/ (which make the
files they read), .git and build output (build/ and build-*/ at the top, .cache/, Testing/, and any
folder holding a CMakeCache.txt). Comments and string literals are not read; a call may be split over
lines, made through "." or "->", or named as a member pointer (&juce::File::exists). A member that
another framework class shares (a text editor's setReadOnly) is called on a line whose comment
says "names: not a File". Prints one line per use found and exits with 1 when there is one.
"""

import argparse
import os
import pathlib
import re
import sys

NOT_CHECKED = {"tests", "bench", "fuzz"}
# C and C++ sources and headers, by their suffix in lower case (".C" and ".H" are C++ too).
SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".txx", ".tcc", ".inc",
            ".c", ".cpp", ".cc", ".cxx", ".c++", ".cp", ".cppm", ".ixx", ".mm"}
# Build output, never read: the build folders .gitignore names at the top, and any build tree.
BUILD_OUTPUT_AT_TOP = re.compile(r"^(?:build|build-.*|\.cache|Testing)$")
BUILD_TREE_MARK = "CMakeCache.txt"

# A few members share their name with other framework classes' (a text editor's setReadOnly). A
# line that calls such a one says so in a comment holding this text, and is not reported.
NOT_A_FILE = "names: not a File"

# The one conversion between the system's names and the framework's text.
NATIVE_PATH = {"platform/NativePath.h", "platform/NativePath.cpp"}

# juce::File members that ask the file system (by a name read as UTF-8), and their replacements.
FILE_MEMBERS = {
    "exists": "NativePath::exists",
    "existsAsFile": "NativePath::isFile",
    "isDirectory": "NativePath::isFolder",
    "isSymbolicLink": "NativePath::isLink",
    "getLinkedTarget": "NativePath::resolve",
    "getNativeLinkedTarget": "NativePath::resolve",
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

# juce::File members that make a File from text, joined by the framework's rules ("~" a home
# folder, ".." dropped as text, a relative name taken from its reading of the current folder).
TEXT_TO_FILE_MEMBERS = {
    "getChildFile": "NativePath::child or NativePath::resolve",
    "getSiblingFile": "NativePath::child",
    "withFileExtension": "NativePath::withFileExtension",
    "createFileWithoutCheckingPath": "NativePath::resolve",
}


def names(members):
    return "|".join(sorted(members, key=len, reverse=True))


class Rule:
    """A pattern over a file's code; group "name" (when the pattern has one) names what it found."""

    def __init__(self, pattern, what, instead, platform_only=False, allowed=frozenset()):
        self.pattern = re.compile(pattern)
        self.what = what
        self.instead = instead
        self.platform_only = platform_only
        self.allowed = allowed

    def applies_to(self, relative):
        if relative in self.allowed:
            return False
        return not self.platform_only or relative.split("/")[0] == "platform"


def member_rule(members):
    """Calls through "." or "->" (the call's parentheses may stand on a later line) and member
    pointers (&juce::File::exists, &File::exists) of the given juce::File members."""
    return (r"(?:(?:\.|->)\s*(?P<name>" + names(members) + r")\s*\("
            r"|\bFile\s*::\s*(?P<pointed>" + names(members) + r")\b)")


# What a parameter list looks like: a type (const, qualified, templated) then a name, or a type alone.
DECLARATION = re.compile(r"^\s*(?:\)|const\b|volatile\b|(?:[\w:]+(?:\s*<[^;()]*>)?)\s*[&*]*\s+[A-Za-z_]\w*\s*(?:[,)=\[]|$)"
                         r"|(?:int|bool|char|float|double|long|short|unsigned|size_t)\s*[,)])")

RULES = [
    Rule(member_rule(FILE_MEMBERS), None, None),
    # A File's input stream takes no argument; a URL's takes its options.
    Rule(r"(?:\.|->)\s*(?P<name>createInputStream)\s*\(\s*\)|\bFile\s*::\s*(?P<pointed>createInputStream)\b",
         None, "RegularFile::open"),
    Rule(r"\bgetSpecialLocation\b", "File::getSpecialLocation",
         "AppFolders, NativePath::getHomeFolder or NativePath::getExecutableFile"),
    Rule(r"\bgetCurrentWorkingDirectory\b", "File::getCurrentWorkingDirectory",
         "NativePath::getCurrentFolder or NativePath::resolve"),
    Rule(r"\bgetEnvironmentVariable\b", "SystemStats::getEnvironmentVariable", "NativePath::environment"),
    # The C library's own, called or named (&getenv); a member of that name is another function.
    Rule(r"(?<![\w.>])(?:std\s*::\s*)?(?:secure_)?getenv\b", "getenv", "NativePath::environment",
         allowed=NATIVE_PATH),
    Rule(r"\b(?:FileInputStream|FileOutputStream|TemporaryFile|DirectoryIterator|RangedDirectoryIterator"
         r"|FileLogger|MemoryMappedFile|InterProcessLock|FileSearchPath)\b",
         None, "RegularFile, AtomicFileWriter, FolderListing or LogFile"),
    Rule(r"\bImageCache\s*::\s*getFromFile\b|\bImageFileFormat\s*::\s*loadFrom\s*\(\s*(?:const\s+)?juce::File|"
         r"\bparseXML\s*\(\s*(?:juce::)?File\b", "a framework reader opening a file", "RegularFile"),
    Rule(r"\bProcess\s*::\s*openDocument\b", "Process::openDocument (a shell)", "LaunchedPrograms::start"),
    Rule(r"getFullPathName\s*\(\s*\)\s*(?:\.|->)\s*(?:toRawUTF8|toUTF8|toStdString|getCharPointer)\b",
         "a path handed on as its text's UTF-8", "NativePath::toBytes"),
    Rule(r"\bsqlite3_open\w*\s*\([^;]*getFullPathName", "sqlite3_open on a path's text", "NativePath::toBytes"),
    Rule(r"\b(?:fromUTF8|CharPointer_UTF8|String|StringArray)\s*\(\s*(?:std\s*::\s*)?(?:getenv|secure_getenv|argv|dli_fname)\b",
         "system bytes read as UTF-8", "NativePath::toText", allowed=NATIVE_PATH),

    # Inside platform/, text becomes a File only through NativePath: no File is constructed
    # from an argument (a copy is written "auto copy = file") or joined by the framework.
    Rule(member_rule(TEXT_TO_FILE_MEMBERS), None, None, platform_only=True, allowed=NATIVE_PATH),
    Rule(r"(?<![\w:<])(?:juce\s*::\s*)?File\s*[({]\s*(?![)}])", "a File made from text",
         "NativePath::resolve or NativePath::child", platform_only=True, allowed=NATIVE_PATH),
    Rule(r"\bFile\s+[A-Za-z_]\w*\s*[({](?P<arguments>\s*[^)}\s][^;{}]*)", "a File made from text",
         "NativePath::resolve or NativePath::child", platform_only=True, allowed=NATIVE_PATH),
]

REPLACEMENTS = dict(FILE_MEMBERS, **TEXT_TO_FILE_MEMBERS, createInputStream="RegularFile::open")


def strip_comments_and_strings(text, strings=True):
    """The text with comments, string and character literals replaced by spaces (line breaks
    kept), so that line numbers stay and nothing inside them is matched; with strings False, the
    literals are kept as they are."""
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
            out.append(re.sub(r"[^\n]", " ", text[i:end]) if strings else text[i:end])
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append((c + " " * max(0, j - i - 2) + (c if j - i >= 2 else "")) if strings else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_source_name(name):
    """Whether a file name is a C or C++ source's or header's, or one's to be configured (X.h.in)."""
    path = pathlib.PurePosixPath(name.lower())
    if path.suffix == ".in":
        path = path.with_suffix("")
    return path.suffix in SUFFIXES


def tree_sources(root, under="."):
    """The path in the tree of every C and C++ source and header under the folder under (a path
    in the tree), but .git's and build output's."""
    found = []
    for folder, folders, files in os.walk(root / under):
        inside = pathlib.Path(folder).relative_to(root)
        folders[:] = sorted(name for name in folders
                            if name != ".git"
                            and not (inside == pathlib.Path(".") and BUILD_OUTPUT_AT_TOP.match(name))
                            and not (pathlib.Path(folder) / name / BUILD_TREE_MARK).is_file())
        found.extend((inside / name).as_posix() for name in files
                     if is_source_name(name) and (pathlib.Path(folder) / name).is_file())
    return sorted(found)


def uses_in(code, relative):
    """(line, what was found, what to use instead) for every use in one file's stripped code."""
    found = []
    for rule in RULES:
        if not rule.applies_to(relative):
            continue
        for match in rule.pattern.finditer(code):
            groups = match.groupdict()
            member = groups.get("name") or groups.get("pointed")
            if member is not None:
                start = match.start("name") if groups.get("name") else match.start("pointed")
                what, instead = f"File::{member}", REPLACEMENTS[member]
            else:
                arguments = groups.get("arguments")
                if arguments is not None and DECLARATION.match(arguments):
                    continue
                start = match.start()
                what, instead = rule.what or match.group(0).strip(), rule.instead
            found.append((code.count("\n", 0, start) + 1, what, instead))
    return sorted(set(found))


def check(root, folders):
    faults = []
    for folder in folders:
        base = root / folder
        if not base.exists():
            faults.append(f"{folder}: no such folder")
            continue
        relatives = [pathlib.PurePath(folder).as_posix()] if base.is_file() else tree_sources(root, folder)
        for relative in relatives:
            if len(relative.split("/")) > 1 and relative.split("/")[0] in NOT_CHECKED:
                continue
            text = (root / relative).read_text(errors="replace")
            lines = text.splitlines()
            for number, what, instead in uses_in(strip_comments_and_strings(text), relative):
                if number <= len(lines) and NOT_A_FILE in lines[number - 1]:
                    continue
                faults.append(f"{relative}:{number}: {what}: use {instead}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    parser.add_argument("folders", nargs="*")
    arguments = parser.parse_args()

    root = pathlib.Path(arguments.root)
    faults = check(root, arguments.folders or ["."])

    for fault in faults:
        print(fault)

    if faults:
        print(f"{len(faults)} name(s) handed to the framework outside NativePath")
        return 1

    where = ", ".join(arguments.folders) if arguments.folders else "every folder but " + ", ".join(sorted(NOT_CHECKED))
    print(f"names reach the framework only through NativePath in {where}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
