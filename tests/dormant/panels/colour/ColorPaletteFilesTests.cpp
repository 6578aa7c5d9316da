/*
 * Exercises palette files end to end in scratch folders: the plist text and JPEG thumbnail that a
 * write produces, what the reader makes of good and bad text, and how overwriting and deleting
 * treat the pair. Helpers build known colours and hand-written plists, so most expected values do
 * not depend on the writer. A palette is a list of four-byte words in the order alpha, red, green,
 * blue. Questions to the user are answered by a ScopedAnswerer, which has to be alive while a save
 * that may ask is running.
 */
#include "dormant/panels/colour/ColorPaletteFiles.h"
#include "dormant/panels/colour/PaletteSaving.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "imaging/formats/ImageFormats.h"
#include "platform/AppFolders.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
    // Every fifth colour (index 4, 9, 14 and so on) has alpha 0, which marks an empty slot, while
    // its red, green and blue stay set: index 4 is { 0, 36, 219, 60 }. The channels fit a byte for
    // the counts used here, as index 26 gives 234, 21 and 170.
    std::vector<ColorWord> seaColours (int count)
    {
        std::vector<ColorWord> colours;
        for (int i = 0; i < count; ++i)
            colours.push_back ({ (std::uint8_t) (i % 5 == 4 ? 0 : 255), (std::uint8_t) (i * 9), (std::uint8_t) (255 - i * 9),
                                 (std::uint8_t) (40 + i * 5) });
        return colours;
    }

    juce::String plistWith (const juce::String& pairs)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>" + pairs + "</dict></plist>";
    }

    juce::String pair (const juce::String& key, const juce::String& value)
    {
        return "<key>" + key + "</key><string>" + value + "</string>";
    }

    /** Makes every file write beyond maxBytes fail (EFBIG) while it lives; SIGXFSZ is ignored. */
    struct FileSizeLimit
    {
        // The order matters: SIGXFSZ ends the process by default, so it is ignored before the
        // limit drops. Only the soft limit is lowered, which lets the destructor raise it again
        // without privileges. Both settings belong to the whole process, so an instance should
        // live just around the write under test.
        explicit FileSizeLimit (rlim_t maxBytes)
        {
            getrlimit (RLIMIT_FSIZE, &old);
            previous = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limited = old;
            limited.rlim_cur = maxBytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }
        // Raises the limit first, so that no write can meet the low limit with the old signal
        // action back in place.
        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &old);
            std::signal (SIGXFSZ, previous);
        }
        rlimit old {};
        void (*previous) (int) = nullptr;
    };
}

TEST (ColorPaletteFiles, SeaIsWrittenWithItsKeysInOrderAndASwatchThumbnail)
{
    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.getChildFile ("ColorPalettes");   // created by the writer
    const auto colours = seaColours (27);
    ASSERT_TRUE (ColorPaletteFiles::writePalette (folder, "Sea", colours).wasOk());

    // The file's keys, in order: the count, then red, green, blue, alpha of each colour.
    const auto text = folder.getChildFile ("Sea.mvl").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 80);
    EXPECT_FALSE (text.contains ("DOCTYPE"));
    juce::StringArray keys;
    // Each search starts one character past the last hit, and the loop ends when indexOf returns
    // -1. The 5 is the length of "<key>".
    for (int at = text.indexOf ("<key>"); at >= 0; at = text.indexOf (at + 1, "<key>"))
        keys.add (text.substring (at + 5, text.indexOf (at, "</key>")));
    juce::StringArray expected { "totalColors" };
    for (int i = 0; i < 27; ++i)
        for (auto word : { "ColorRed", "ColorGreen", "ColorBlue", "ColorAlpha" })
            expected.add (word + juce::String (i));
    EXPECT_EQ (keys, expected);
    EXPECT_EQ (ColorPaletteFiles::readPaletteFile (folder.getChildFile ("Sea.mvl")), colours);

    // 27 colours: 6 rows of 5 cells, 40 x 33 each, on black (the thumbnail is JPEG: a tolerance).
    const auto thumbnail = loadImageFromFile (folder.getChildFile ("Sea.jpg"));
    ASSERT_EQ (thumbnail.getWidth(), 200);
    ASSERT_EQ (thumbnail.getHeight(), 200);
    const auto near = [] (juce::Colour a, int r, int g, int b)
    {
        return std::abs (a.getRed() - r) <= 12 && std::abs (a.getGreen() - g) <= 12 && std::abs (a.getBlue() - b) <= 12;
    };
    for (int i : { 0, 4, 6, 13, 26 })
    {
        // Samples the middle of a cell, away from the edges where JPEG blurs neighbours together.
        // Index 13 is column 3, row 2, so the pixel is (140, 82). Index 4 has alpha 0 and is still
        // expected in its plain red, green and blue.
        const auto p = thumbnail.getPixelAt ((i % 5) * 40 + 20, (i / 5) * 33 + 16);
        EXPECT_TRUE (near (p, colours[(size_t) i][1], colours[(size_t) i][2], colours[(size_t) i][3])) << i << " " << p.toString();
    }
    // Column 3 of row 5 would be index 28, and the last colour is index 26.
    EXPECT_TRUE (near (thumbnail.getPixelAt (120, 190), 0, 0, 0)) << "beyond the last cell stays black";
    EXPECT_TRUE (near (thumbnail.getPixelAt (100, 198), 0, 0, 0)) << "below the sixth row (198 = 6 x 33) stays black";
}

TEST (ColorPaletteFiles, ReaderTakesWhatItCanAndBoundsTheCount)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("p.mvl");
    const ColorWord white { 255, 255, 255, 255 };

    struct Case
    {
        const char* what;
        juce::String text;
        std::vector<ColorWord> expected;
    };
    // Channel values are cut to their low byte: "300" becomes 44, "-1" becomes 255, and "x" reads
    // as 0. A missing alpha means opaque. A missing count falls back to 27 white entries, whereas
    // a count of zero or less, or text that does not parse, gives an empty list. The truncated
    // case still holds its count but has lost the closing tags, so it must count as unparsable.
    const std::vector<Case> cases {
        { "three colours, the second without alpha",
          plistWith (pair ("totalColors", "3")
                     + pair ("ColorRed0", "1") + pair ("ColorGreen0", "2") + pair ("ColorBlue0", "3") + pair ("ColorAlpha0", "0")
                     + pair ("ColorRed1", "10") + pair ("ColorGreen1", "20") + pair ("ColorBlue1", "30")
                     + pair ("ColorRed2", "300") + pair ("ColorGreen2", "-1") + pair ("ColorBlue2", "x") + pair ("ColorAlpha2", "7")),
          { { 0, 1, 2, 3 }, { 255, 10, 20, 30 }, { 7, 300 & 0xff, 0xff, 0 } } },
        { "no count reads 27 white", plistWith (""), std::vector<ColorWord> (27, white) },
        { "a count of 0", plistWith (pair ("totalColors", "0")), {} },
        { "a negative count", plistWith (pair ("totalColors", "-5")), {} },
        { "not a plist", "this is not xml <<<", {} },
        { "truncated", plistWith (pair ("totalColors", "3")).dropLastCharacters (20), {} },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_EQ (ColorPaletteFiles::readPaletteFile (file), c.expected) << c.what;
    }

    // A hostile count returns at once with the capped list.
    ASSERT_TRUE (file.replaceWithText (plistWith (pair ("totalColors", "2000000000"))));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto capped = ColorPaletteFiles::readPaletteFile (file);
    EXPECT_EQ ((int) capped.size(), ColorPaletteFiles::maxColors);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    EXPECT_TRUE (ColorPaletteFiles::readPaletteFile (scratch.getChildFile ("missing.mvl")).empty());

    // Round trip with empty slots (alpha 0) kept as they are.
    const auto colours = seaColours (27);
    ASSERT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), "Round", colours).wasOk());
    EXPECT_EQ (ColorPaletteFiles::readPaletteFile (scratch.getChildFile ("Round.mvl")), colours);
}

TEST (ColorPaletteFiles, AFailedWriteLeavesTheOldPair)
{
    TestFiles::ScratchFolder scratch;
    ASSERT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), "Sea", seaColours (3)).wasOk());
    const auto oldText = scratch.getChildFile ("Sea.mvl").loadFileAsString();
    juce::MemoryBlock oldThumbnail;
    ASSERT_TRUE (scratch.getChildFile ("Sea.jpg").loadFileAsData (oldThumbnail));

    // Declared outside the block because the limit has to be lifted before the checks run: it
    // would also apply to any file the test program itself writes, such as a redirected log.
    juce::Result result = juce::Result::ok();
    {
        FileSizeLimit limit (512);   // the new palette text alone is longer than this
        result = ColorPaletteFiles::writePalette (scratch.get(), "Sea", seaColours (27));
    }
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (scratch.getChildFile ("Sea.mvl").loadFileAsString(), oldText);
    juce::MemoryBlock thumbnail;
    ASSERT_TRUE (scratch.getChildFile ("Sea.jpg").loadFileAsData (thumbnail));
    EXPECT_EQ (thumbnail, oldThumbnail);
    // The two visible entries are the old palette and its thumbnail. Hidden files are left out
    // here and counted on the next line, where a dot-named temporary would show up.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary is left behind";

    // Names that are not plain names are refused before anything is written.
    for (auto name : { "", "../x", "a/b", "dot.name" })
        EXPECT_TRUE (ColorPaletteFiles::writePalette (scratch.get(), name, seaColours (1)).failed()) << name;
}

TEST (ColorPaletteFiles, OverwritingAsksFirstAndCancelKeepsBothFiles)
{
    TestFiles::ScratchFolder scratch;
    ASSERT_TRUE (PaletteSaving::savePalette (scratch.get(), "Sea", seaColours (3)));
    const auto oldText = scratch.getChildFile ("Sea.mvl").loadFileAsString();
    const auto oldThumbnailSize = scratch.getChildFile ("Sea.jpg").getSize();

    juce::StringArray asked;
    bool answer = false;
    // The lambda reads answer by reference, so the test can switch from Cancel to OK later without
    // a new answerer. The save above ran without one, which works because nothing existed to
    // overwrite.
    KwConfirmQuestion::ScopedAnswerer answerer ([&] (const juce::String& title, const juce::String& message)
    {
        asked.add (title + " | " + message);
        return answer;
    });

    EXPECT_FALSE (PaletteSaving::savePalette (scratch.get(), "Sea", seaColours (27)));
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], "Overwrite Color Palette? | This palette already exists. Do you want to replace it?");
    EXPECT_EQ (scratch.getChildFile ("Sea.mvl").loadFileAsString(), oldText);
    EXPECT_EQ (scratch.getChildFile ("Sea.jpg").getSize(), oldThumbnailSize);

    answer = true;
    EXPECT_TRUE (PaletteSaving::savePalette (scratch.get(), "Sea", seaColours (27)));
    EXPECT_EQ (ColorPaletteFiles::readPaletteFile (scratch.getChildFile ("Sea.mvl")).size(), 27u);
    EXPECT_TRUE (PaletteSaving::savePalette (scratch.get(), "Lake", seaColours (2)));
    EXPECT_EQ (asked.size(), 2) << "a new name is written without a question";
}

TEST (ColorPaletteFiles, DeletingAPaletteTakesOnlyItsOwnThumbnail)
{
    // ".mvl" elsewhere in the path once led the thumbnail path to a picture in another folder.
    TestFiles::ScratchFolder scratch;
    // x.jpg is a folder here. Swapping each ".mvl" in x.mvl/Sea.mvl for ".jpg" gives
    // x.jpg/Sea.jpg, which is exactly the picture placed below.
    const auto elsewhere = scratch.getChildFile ("x.jpg");
    const auto folder = scratch.getChildFile ("x.mvl");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("Sea.jpg").replaceWithText ("someone's picture"));
    ASSERT_TRUE (ColorPaletteFiles::writePalette (folder, "Sea", { { 255, 1, 2, 3 } }).wasOk());

    const auto palette = folder.getChildFile ("Sea.mvl");
    EXPECT_EQ (ColorPaletteFiles::thumbnailFor (palette), folder.getChildFile ("Sea.jpg"));
    // A file without the ".mvl" ending has no thumbnail, and the answer is an empty juce::File.
    EXPECT_EQ (ColorPaletteFiles::thumbnailFor (folder.getChildFile ("notes.txt")), juce::File());
    EXPECT_TRUE (ColorPaletteFiles::deletePalette (palette));
    EXPECT_FALSE (palette.exists());
    EXPECT_FALSE (folder.getChildFile ("Sea.jpg").exists());
    EXPECT_EQ (elsewhere.getChildFile ("Sea.jpg").loadFileAsString(), "someone's picture");

    // Only what is not a palette is refused: no ".jpg" of another name goes with it.
    const auto notes = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("x") && folder.getChildFile ("notes.jpg").replaceWithText ("kept"));
    EXPECT_TRUE (ColorPaletteFiles::deletePalette (notes));
    EXPECT_TRUE (folder.getChildFile ("notes.jpg").existsAsFile());
}

// A palette folder named with a byte that is not UTF-8 or a leading "~", holding a palette named
// "~Old" by another program: saved, asked about, listed, read, paired with its thumbnail and
// deleted under the names' own bytes.
TEST (ColorPaletteFiles, FoldersAndNamesAreTheSystemsBytes)
{
    TestFiles::ScratchFolder scratch;
    int asked = 0;
    KwConfirmQuestion::ScopedAnswerer answerer ([&asked] (const juce::String&, const juce::String&) { ++asked; return false; });

    for (const auto& name : RawNames::hostileFolderNames())
    {
        // Paths are joined as raw bytes because JUCE takes a path that begins with "~" as
        // absolute, so getChildFile would leave the folder.
        const auto path = RawNames::join (scratch.get(), name);
        const auto folder = RawNames::file (path);
        ASSERT_TRUE (PaletteSaving::savePalette (folder, "Sea", seaColours (3))) << name;
        ASSERT_TRUE (RawNames::write (path + "/~Old.mvl", RawNames::read (path + "/Sea.mvl")));
        ASSERT_TRUE (RawNames::write (path + "/~Old.jpg", RawNames::read (path + "/Sea.jpg")));

        const auto before = asked;
        // The question comes up only if the existing palette is found under the folder's real
        // bytes; a wrongly converted path would look like a new name and save silently.
        EXPECT_FALSE (PaletteSaving::savePalette (folder, "Sea", seaColours (5))) << name;
        EXPECT_EQ (asked, before + 1) << name;

        const auto listed = ColorPaletteFiles::listPaletteFiles (folder);
        ASSERT_EQ (listed.size(), 2) << name;
        const auto old = listed[0].getFileName() == "~Old.mvl" ? listed[0] : listed[1];
        EXPECT_EQ (ColorPaletteFiles::readPaletteFile (old), seaColours (3)) << name;
        EXPECT_EQ (NativePath::toBytes (ColorPaletteFiles::thumbnailFor (old)), path + "/~Old.jpg") << name;

        EXPECT_TRUE (ColorPaletteFiles::deletePalette (old)) << name;
        // The whole set is compared, so a leftover of "~Old" or a stray file fails the test just
        // as a missing Sea file does.
        EXPECT_EQ (RawNames::namesIn (path), (std::set<std::string> { "Sea.mvl", "Sea.jpg" })) << name;
    }

    // The palette folder sits two levels below the user data folder, with the given name between
    // them. The leading "~" must survive as part of that name.
    const auto application = ColorPaletteFiles::getPaletteFolder ("~Morvane").getParentDirectory();
    EXPECT_EQ (application.getParentDirectory(), AppFolders::getUserDataFolder());
    EXPECT_EQ (application.getFileName(), "~Morvane");
}
