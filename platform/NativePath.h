#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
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
}
