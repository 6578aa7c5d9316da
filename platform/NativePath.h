#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

/** The one conversion between the names the system hands over and the framework's text.

    A Linux file name is a string of bytes (any bytes but '/' and 0), usually UTF-8 but not
    always: a name made on a Latin-1 or Windows-1252 system holds single bytes such as 0xe0.
    The framework's text must be valid UTF-8 (its character walks step over the terminating 0 of
    a string that is not), so no name from an argument, a folder listing or a stored file becomes
    text except through toText:
    - valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF) is decoded as it stands;
    - every other byte b is kept as the character U+DC00 + b, a lone low surrogate that decoded
      UTF-8 never holds, so the byte survives rather than being replaced.

    toBytes is the exact inverse: toBytes (toText (b)) == b for every byte string b without a 0.
    Every path handed to the system (open, stat, rename, opendir ...) goes through toBytes, so a
    file whose name is not UTF-8 is opened, listed and written under its own name. The framework's
    own file calls (juce::File::exists and the like) see the kept bytes as the surrogates' UTF-8
    and do not find such a file: the checks below answer for them.

    Thread: any; nothing here keeps state.
*/
namespace NativePath
{
    /** Bytes from the system as text (see the namespace comment); numBytes bytes, 0 bytes included. */
    juce::String toText (const char* bytes, std::size_t numBytes);

    /** The same for a 0-terminated name; empty for nullptr. */
    juce::String toText (const char* name);

    /** A name the framework made into text without checking its bytes (the files of a dropped
        URI list, decoded from their %XX escapes): its bytes, taken as they stand, through toText.
        Such text keeps a byte that is not UTF-8 (0xe0) as that byte, which the framework's own
        character walks misread; every name the framework hands over comes through here before
        it is used.
    */
    juce::String fromFrameworkText (const juce::String& text);

    /** The bytes a text stands for: its UTF-8 bytes, with every kept byte (U+DC80 to U+DCFF)
        given back as the one byte it keeps.
    */
    std::string toBytes (const juce::String& text);

    /** toBytes of the file's full path. */
    std::string toBytes (const juce::File& file);

    /** The byte a character keeps (0x80 to 0xff) when it is one toText made for a byte that is
        not UTF-8; -1 for any other character.
    */
    int keptByte (juce::juce_wchar c) noexcept;

    /** True when the text holds a kept byte, so that its bytes are not UTF-8. */
    bool keepsBytes (const juce::String& text);

    /** The process's current folder (getcwd through toText); the framework's own reading of it
        takes a name that is not UTF-8 as UTF-8. An empty File when it cannot be read.
    */
    juce::File getCurrentFolder();

    /** True when something exists at the path (a link is followed), as juce::File::exists. */
    bool exists (const juce::File& file);

    /** True for a folder (or a link to one), as juce::File::isDirectory. */
    bool isFolder (const juce::File& file);

    /** True for anything that exists and is not a folder, as juce::File::existsAsFile. */
    bool isFile (const juce::File& file);

    /** Makes a folder and any missing folders above it, as juce::File::createDirectory.
        @returns true when the folder exists afterwards
    */
    bool createFolder (const juce::File& folder);

    /** Removes a file or a link (never what it leads to), as juce::File::deleteFile.
        @returns true when it was removed or nothing was there
    */
    bool removeFile (const juce::File& file);

    /** True for a symbolic link, whether or not it leads anywhere (the link is not followed). */
    bool isLink (const juce::File& file);

    /** The size in bytes of what the path names (a link is followed); -1 when nothing is there. */
    std::int64_t fileSize (const juce::File& file);

    //==============================================================================
    /** True when path is absolute for the system: it begins with "/". Unlike
        juce::File::isAbsolutePath, a leading "~" is an ordinary character.
    */
    bool isAbsolute (const juce::String& path);

    /** What a name typed or handed over by a person or a program means to the system.

        A relative name is taken from base (the current folder when base is empty). "~" is an
        ordinary character wherever it stands; "." is this folder; ".." is the parent of the
        folder the path so far names, asked of the system, so that "link/.." is the parent of the
        folder the link leads to. A path without ".." keeps its links as written.

        The framework's own File (String) and getChildFile take a leading "~" for a home folder
        and drop ".." as text, and read the current folder as if it were UTF-8: a name from
        outside is turned into a File only here.

        @returns the absolute file, or an empty File when name is empty, the current folder
                 cannot be read, or a ".." follows a path that does not name a folder
    */
    juce::File resolve (const juce::String& name, const juce::File& base = {});

    /** The entry called name in folder, joined as text: "~" is an ordinary character.
        @returns an empty File when folder is empty or name is not a bare name (empty, ".",
                 "..", or holding "/")
    */
    juce::File child (const juce::File& folder, const juce::String& name);

    //==============================================================================
    /** The value of an environment variable through toText; empty when it is not set. */
    juce::String environment (const char* name);

    /** The user's home folder: $HOME when it is an absolute path, else the password
        database's entry for this user; an empty File when neither gives one.
    */
    juce::File getHomeFolder();

    /** The running program's own file, read from /proc/self/exe with every link followed; an
        empty File when it cannot be read.
    */
    juce::File getExecutableFile();

    //==============================================================================
    /** Text to show a person (a window title, a message): every kept byte becomes the Latin-1
        character it stands for when that is a printable one (0xe0 is "\u00e0"), else U+FFFD.
        The result names no file: never turn it back into a path.
    */
    juce::String toDisplayText (const juce::String& text);

    //==============================================================================
    // Names made from other names, joined as the system takes them. A name's extension is the
    // one rule below wherever a name is split, numbered or given another extension.

    /** The extension of the file's name: its text from the last "." of the name, the dot
        included (".png"), also when that dot begins the name (".png" is all extension); "." for
        a name ending in a dot; empty for a name without one. The dot is a byte of the name, so
        the bytes that are not UTF-8 never count: "caf\xe9.jpg" has ".jpg".
    */
    juce::String getFileExtension (const juce::File& file);

    /** The file's name without getFileExtension ("photo (1)" of "photo (1).jpg", "" of ".png"). */
    juce::String getFileNameWithoutExtension (const juce::File& file);

    /** The file with its extension (getFileExtension) replaced, in the same folder, joined
        through child, so a name beginning with "~" stays a name in that folder.
        @param extension  the new extension, with or without its dot; empty removes the extension
        @returns an empty File for an empty file, or when the name left is no name ("." or "")
    */
    juce::File withFileExtension (const juce::File& file, const juce::String& extension);
}
