#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The file-type lists the file dialogs show: fixed tables picked by the caller's pattern, the
    kind of dialog and, for saving, the starting file's extension (the caller's own pattern is
    not what the user sees).
*/
namespace FileDialogFilters
{
    /** One line of a file-type list. */
    struct Entry
    {
        juce::String description;   ///< "JPG"
        juce::String pattern;       ///< "*.jpg;*.JPG;*.JPEG;*.jpeg"
    };

    /** The list a dialog shows. */
    struct Choice
    {
        std::vector<Entry> entries;
        int selected = 1;                          ///< 1-based index of the entry chosen first
        juce::String defaultExtension = "png";     ///< the extension given to a typed name without one
    };

    /** The tables, by name. */
    std::vector<Entry> picturesOpen();
    std::vector<Entry> picturesSave();

    /** The list for a file dialog (not a folder dialog).

        A save dialog gets the picture save table with JPG selected for a starting file ending in
        ".jpg" / ".jpeg", TIFF for ".tiff" / ".tif" and PNG otherwise; an open dialog gets the
        picture open table with "All" selected. Then a caller's pattern containing (tested in
        this order, case-sensitive) "mvd", "mvt", "mvl", "mvpk", "binproj" or "*.*" replaces the
        table by the project, second project form, colour palette, packed project, bin project or
        anything table, with entry 1 selected. The default extension is "png", except that a save
        dialog whose pattern is exactly one piece (split at ";" and ",", pieces trimmed, empty ones
        dropped) that holds more than "*" and "." takes the text after that piece's first ".".
    */
    Choice choose (const juce::String& callerPattern, bool saving, const juce::File& startingFile);

    /** True when name matches one of the entry's patterns (separated by ";"), letter case
        aside: "Photo.Jpg" is a "*.jpg".
    */
    bool matches (const Entry& entry, const juce::String& name);

    /** The extension (without its dot) a save dialog gives a name of the type at index (0-based):
        that of the type's first pattern when it is "*." and letters or digits ("*.jpg;*.JPG"
        gives "jpg"), else the choice's default extension (also for an index out of range).
    */
    juce::String extensionFor (const Choice& choice, int index);
}
