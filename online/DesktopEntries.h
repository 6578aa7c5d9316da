#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The installed applications described by desktop entries (".desktop" files in the XDG data
    folders), and how to start one with a file: an argument array built from its "Exec" line,
    never a shell command.
*/
namespace DesktopEntries
{
    struct Entry
    {
        juce::File file;            ///< the .desktop file
        juce::String name;          ///< "Name"
        juce::String exec;          ///< "Exec" as written
        juce::String tryExec;       ///< "TryExec", its string escapes read
        juce::String icon;          ///< "Icon"
        juce::StringArray mimeTypes;
    };

    /** "$XDG_DATA_HOME" (default ~/.local/share) then each folder of "$XDG_DATA_DIRS"
        (default /usr/local/share:/usr/share). */
    juce::Array<juce::File> dataFolders();

    /** "$XDG_DATA_HOME/applications" (default ~/.local/share) then each
        "$XDG_DATA_DIRS/applications" (default /usr/local/share:/usr/share), in that order. */
    juce::Array<juce::File> applicationFolders();

    /** Reads one desktop entry's [Desktop Entry] group; false for a file that is too large, not
        an application, hidden, or has no Exec line. */
    bool readEntry (const juce::File& file, Entry& entry);

    /** True when the entry's MimeType accepts PNG or JPEG pictures. */
    bool acceptsPictures (const Entry& entry);

    /** The picture-capable applications of the folders (the first entry of a file name wins, as
        XDG says), in folder order and then by file name. Entries that cannot run (canRun) and
        those whose program is `ownExecutable` are left out. */
    std::vector<Entry> findPictureApplications (const juce::Array<juce::File>& folders, const juce::File& ownExecutable);

    /** A string value's escapes read: \s space, \n newline, \t tab, \r carriage return, \\
        backslash; any other backslash stays as written. */
    juce::String unescapeString (const juce::String& value);

    /** Splits an Exec line as written into arguments, by the desktop entry rules: first its
        string escapes (unescapeString), then the quoting: spaces separate arguments, an argument
        may be quoted in double quotes, inside which a backslash escapes '"', '`', '$' and
        itself. `file` goes in the place of %f %F %u %U (appended when there is none); %% becomes
        %, other field codes are dropped. Written `"say \\"hi\\""`, the argument is `say "hi"`.
        @returns an empty array for an Exec line that does not split (an unclosed quote) */
    juce::StringArray buildArguments (const juce::String& exec, const juce::File& file);

    /** True when the entry's program exists (LaunchedPrograms::findProgram of the Exec line's
        first argument), and so does its TryExec program when it names one. */
    bool canRun (const Entry& entry);

    /** The entry's icon file: an absolute path, or <name>.png in the hicolor theme or pixmaps
        of the data folders; a non-existent File when none is found. */
    juce::File findIconFile (const Entry& entry, const juce::Array<juce::File>& dataFolders);
}
