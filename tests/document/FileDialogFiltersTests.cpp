/*
 * Checks the filter tables of a file dialog: which table a pattern gets, which entry a starting
 * file preselects, which names an entry accepts and which extension a save adds. A choice is made
 * first, and the choice or one of its entries is then passed back to the extension and matching
 * calls.
 */
#include "document/FileDialogFilters.h"

#include <gtest/gtest.h>

TEST (FileDialogFilters, PicksTheTableAndEntryByKindPatternAndStartingFile)
{
    // The selected number counts from 1, while extensionFor takes an index from 0: photo.TIF
    // selects 3 here, and the second test asks for that same entry as index 2.
    struct Case { const char* pattern; bool saving; const char* start; const char* firstDescription; int selected; const char* extension; };
    const Case cases[] = {
        { "*.jpg;*.jpeg;*.png;*.tiff;*.tif", false, "",                "All",           1, "png" },
        { "*.jpg;*.jpeg;*.png;*.tif",        true,  "/p/photo.TIF",    "JPG",           3, "png" },
        { "*.jpg;*.jpeg;*.png;*.tif",        true,  "/p/photo.tiff",   "JPG",           3, "png" },
        { "*.jpg;*.jpeg;*.png;*.tif",        true,  "/p/photo.JPEG",   "JPG",           1, "png" },
        { "*.jpg;*.jpeg;*.png;*.tif",        true,  "/p/photo.png",    "JPG",           2, "png" },
        { "*.jpg;*.jpeg;*.png;*.tif",        true,  "/p/photo",        "JPG",           2, "png" },
        { "*.mvd;",                          true,  "/p/work.mvd",     "Project",       1, "mvd" },
        { "*mvd;",                           false, "",                "Project",       1, "png" },
        { "*.mvd;*.mvl",                     false, "",                "Project",       1, "png" },
        { "*.mvl",                           true,  "",                "Color Palette", 1, "mvl" },
        { "*.*",                             false, "",                "Anything",      1, "png" },
    };

    for (const auto& c : cases)
    {
        // A row without a start passes an empty File, so it checks the choice made with no
        // starting file.
        const auto choice = FileDialogFilters::choose (c.pattern, c.saving, juce::String (c.start).isEmpty() ? juce::File() : juce::File (c.start));
        // Stops the test when no entry came back, because front() on an empty list is undefined.
        ASSERT_FALSE (choice.entries.empty()) << c.pattern;
        EXPECT_EQ (choice.entries.front().description, c.firstDescription) << c.pattern << " " << c.start;
        EXPECT_EQ (choice.selected, c.selected) << c.pattern << " " << c.start;
        EXPECT_EQ (choice.defaultExtension, c.extension) << c.pattern;
    }

    const auto open = FileDialogFilters::picturesOpen();
    ASSERT_EQ (open.size(), 4u);
    EXPECT_EQ (open[0].pattern, "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF");
    EXPECT_EQ (open[3].pattern, "*.tiff;*.tif;*.TIFF");
}

TEST (FileDialogFilters, ATypeMatchesNamesLetterCaseAsideAndNamesTheExtensionASaveGives)
{
    const auto saving = FileDialogFilters::choose ("*.jpg;*.jpeg;*.png;*.tif", true, juce::File ("/p/photo.jpg"));
    const auto& jpg = saving.entries[0];

    struct Match { const char* name; bool matches; };
    // Only the end of a name counts, dot included: ajpg has no dot, a.jpgx runs on past the
    // extension, and a.jpg.png ends in another type.
    for (const auto& m : { Match { "a.jpg", true }, Match { "a.Jpeg", true }, Match { "caf\xed\xb3\xa9.JPG", true },
                           Match { "a.jpg.png", false }, Match { "ajpg", false }, Match { "a.jpgx", false } })
        EXPECT_EQ (FileDialogFilters::matches (jpg, juce::CharPointer_UTF8 (m.name)), m.matches) << m.name;

    EXPECT_EQ (FileDialogFilters::extensionFor (saving, 0), "jpg");
    EXPECT_EQ (FileDialogFilters::extensionFor (saving, 1), "png");
    // The entry gives tiff even though the pattern asked for was *.tif.
    EXPECT_EQ (FileDialogFilters::extensionFor (saving, 2), "tiff");
    EXPECT_EQ (FileDialogFilters::extensionFor (saving, 3), "png") << "out of range: the default";

    // "*.*" names no extension: a save takes the table's default.
    const auto anything = FileDialogFilters::choose ("*.*", true, {});
    EXPECT_EQ (FileDialogFilters::extensionFor (anything, 0), anything.defaultExtension);
    EXPECT_EQ (FileDialogFilters::extensionFor (FileDialogFilters::choose ("*.mvd;", true, {}), 0), "mvd");
}
