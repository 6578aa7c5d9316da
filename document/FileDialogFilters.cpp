/*
 * Picks the file-type list for a dialog, tests names against an entry, and derives the extension
 * for a chosen type. The selected entry in a Choice counts from 1 while the extension lookup takes
 * an index from 0, so one must be subtracted when passing it on.
 */
#include "document/FileDialogFilters.h"

namespace FileDialogFilters
{
std::vector<Entry> picturesOpen()
{
    return { { "All", "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF" },
             { "JPG", "*.jpg;*.JPG;*.JPEG;*.jpeg" },
             { "PNG", "*.png;*.PNG" },
             { "TIFF", "*.tiff;*.tif;*.TIFF" } };
}

std::vector<Entry> picturesSave()
{
    return { { "JPG", "*.jpg;*.JPG;*.JPEG;*.jpeg" },
             { "PNG", "*.png;*.PNG" },
             { "TIFF", "*.tiff;*.tif;*.TIFF" } };
}

Choice choose (const juce::String& callerPattern, bool saving, const juce::File& startingFile)
{
    Choice choice;

    if (saving)
    {
        const auto extension = startingFile.getFileExtension().toLowerCase();
        choice.entries = picturesSave();
        // These numbers are positions in the picturesSave table and must follow its order.
        // "scan.TIF" gives 3; a name without an extension gives 2.
        choice.selected = (extension == ".jpg" || extension == ".jpeg") ? 1
                        : (extension == ".tiff" || extension == ".tif") ? 3 : 2;
    }
    else
    {
        choice.entries = picturesOpen();
        choice.selected = 1;
    }

    struct Replacement { const char* word; Entry entry; };
    const Replacement replacements[] = {
        { "mvd", { "Project", "*.mvd" } },
        { "mvt", { "Project", "*.mvt" } },
        { "mvl", { "Color Palette", "*.mvl" } },
        { "mvpk", { "Project", "*.mvpk" } },
        { "binproj", { "Bin Project", "*.binproj" } },
        { "*.*", { "Anything", "*.*" } },
    };

    // The first word found wins, so "*.mvt;*.*" gives the project entry and not "Anything".
    for (const auto& r : replacements)
    {
        if (callerPattern.contains (r.word))
        {
            choice.entries = { r.entry };
            choice.selected = 1;
            break;
        }
    }

    if (saving)
    {
        juce::StringArray pieces;
        pieces.addTokens (callerPattern, ";,", "\"");
        pieces.trim();
        pieces.removeEmptyStrings();

        // "*.mvd" gives "mvd" and "*.tar.gz" gives "tar.gz". "*.jpg;*.png" is two pieces and "*.*"
        // has nothing left once its stars and dots are removed, so both keep "png".
        if (pieces.size() == 1 && pieces[0].removeCharacters ("*.").isNotEmpty())
            choice.defaultExtension = pieces[0].fromFirstOccurrenceOf (".", false, false);
    }

    return choice;
}

bool matches (const Entry& entry, const juce::String& name)
{
    juce::StringArray patterns;
    patterns.addTokens (entry.pattern, ";", {});
    patterns.trim();

    for (const auto& pattern : patterns)
        if (pattern.isNotEmpty() && name.matchesWildcard (pattern, true))
            return true;

    return false;
}

juce::String extensionFor (const Choice& choice, int index)
{
    // Also covers a negative index and an empty list.
    if (! juce::isPositiveAndBelow (index, (int) choice.entries.size()))
        return choice.defaultExtension;

    const auto first = choice.entries[(size_t) index].pattern.upToFirstOccurrenceOf (";", false, false).trim();
    const auto extension = first.fromFirstOccurrenceOf ("*.", false, false);

    // The emptiness test is needed because containsOnly is true for an empty text. "*.*" yields
    // "*", which is no letter or digit, so the default is used.
    if (first.startsWith ("*.") && extension.isNotEmpty()
         && extension.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        return extension;

    return choice.defaultExtension;
}
}
