#pragma once

#include <juce_core/juce_core.h>

/** What a folder holds, read with the system's own listing and named through
    NativePath::toText, so that a name that is not UTF-8 is listed under its own bytes.

    The framework's directory iterators make text of a listed name as if it were UTF-8, and a
    name that is not (a Latin-1 "à", 0xe0) overruns the text's buffer: every listing of a folder
    the user or another program fills goes through here instead.

    Thread: any; nothing here keeps state.
*/
namespace FolderListing
{
    /** The entries of folder, in the order the system lists them ("." and ".." never).

        @param folder      the folder to list; nothing for a folder that cannot be read
        @param whatToFind  juce::File::findFiles, findDirectories or findFilesAndDirectories,
                           optionally with ignoreHiddenFiles (names beginning with "."). A link
                           counts as what it leads to; a link leading nowhere counts as a file.
        @param wildcard    the names to keep: patterns separated by ";" ("*.pre;*.prel"), matched
                           against the name's bytes with fnmatch, letter case counting
        @param recursive   also list what the folders inside hold, depth first (links to folders
                           are listed but never entered)
    */
    juce::Array<juce::File> list (const juce::File& folder, int whatToFind,
                                  const juce::String& wildcard = "*", bool recursive = false);

    /** Removes a folder and everything in it, never following a link (a link is removed as a
        link), whatever its entries are named. A file or link at the path is removed as itself.
        @returns true when nothing is left at the path
    */
    bool removeTree (const juce::File& folder);
}
