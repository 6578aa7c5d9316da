/*
 * Exercises a capped list of colours, newest first, that is mirrored to a settings file and can
 * also travel through a property set. Stores opened one after another on the same path exchange
 * data only through the disk, which is how the round trips are proved. A recorder acts as listener
 * and keeps, for every notification, the list and the flag that tells user edits from a loaded
 * palette. The later tests feed damaged text, extreme numbers, special files and odd folder names,
 * and expect a usable list each time.
 */
#include "panels/ColorHistoryStore.h"

#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    struct Recorder : ColorHistoryChangedCallback
    {
        void colorHistoryChanged (const std::vector<ColorWord>& c, bool user) override
        {
            calls.push_back ({ c, user });
        }
        std::vector<std::pair<std::vector<ColorWord>, bool>> calls;
    };

    // The bytes run alpha, red, green, blue, so word (5) is { 255, 5, 15, 250 }. Red equals i,
    // which makes every colour here distinct and lets a stored value be traced back to its index.
    ColorWord word (int i) { return { (std::uint8_t) 255, (std::uint8_t) i, (std::uint8_t) (i * 3), (std::uint8_t) (255 - i) }; }

    class ColorHistoryStoreTest : public testing::Test
    {
    protected:
        TestFiles::ScratchFolder scratch;
        // Must stay declared after scratch, because its initialiser reads that member.
        juce::File file = scratch.getChildFile ("Morvane").getChildFile ("Color History.plist");
    };
}

TEST_F (ColorHistoryStoreTest, AdditionsKeepTheNewestFirstAndDropTheOldestBeyondCapacity)
{
    ColorHistoryStore store (file, 27);
    Recorder recorder;
    store.setListener (&recorder);

    // One addition more than the capacity: words 0 to 27 go in, and 27 down to 1 remain.
    for (int i = 0; i < 28; ++i)
        store.addColor (word (i));

    const auto colors = store.getColors();
    ASSERT_EQ (colors.size(), 27u);
    EXPECT_EQ (colors.front(), word (27));
    EXPECT_EQ (colors.back(), word (1));        // word (0), the oldest, was dropped
    EXPECT_EQ (recorder.calls.size(), 28u);
    EXPECT_TRUE (recorder.calls.back().second);

    // A colour already present changes nothing and writes nothing.
    const auto modified = file.getLastModificationTime();
    // An old date makes any rewrite visible. Comparing with the time of the last save could miss
    // one that falls within the same clock step.
    file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    store.addColor (word (5));
    EXPECT_EQ (store.getColors(), colors);
    EXPECT_EQ (recorder.calls.size(), 28u);
    EXPECT_EQ (file.getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0));
    (void) modified;
}

TEST_F (ColorHistoryStoreTest, SettingsFileRoundTripAndResetAndRemoveAll)
{
    {
        ColorHistoryStore store (file, 27);
        store.loadHistoryFile();        // no file: 27 transparent-black entries
        ASSERT_EQ (store.getColors().size(), 27u);
        EXPECT_EQ (store.getColors()[26], (ColorWord { 0, 0, 0, 0 }));

        store.addColor (word (7));
        store.addColor (word (9));
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.loadFileAsString().contains ("<PROPERTIES>"));
        // The newest colour is entry 0, and the red byte of word (9) is 9.
        EXPECT_TRUE (file.loadFileAsString().contains ("name=\"red0\" val=\"9\""));
    }

    // A second store on the same path knows nothing but what the first one left on disk.
    ColorHistoryStore reread (file, 27);
    reread.loadHistoryFile();
    auto colors = reread.getColors();
    ASSERT_EQ (colors.size(), 27u);
    EXPECT_EQ (colors[0], word (9));
    EXPECT_EQ (colors[1], word (7));

    // Removing transparent black removes every such entry.
    Recorder recorder;
    reread.setListener (&recorder);
    reread.removeColor ({ 0, 0, 0, 0 });
    // The list was full, so the two additions pushed out two of the 27 blank entries. The other 25
    // go in one call, with one notification rather than 25.
    EXPECT_EQ (reread.getColors(), (std::vector<ColorWord> { word (9), word (7) }));
    ASSERT_EQ (recorder.calls.size(), 1u);
    EXPECT_TRUE (recorder.calls[0].second);
    reread.removeColor ({ 1, 2, 3, 4 });       // absent: nothing
    EXPECT_EQ (recorder.calls.size(), 1u);

    reread.reset();
    // A reset fills the list up to its capacity again instead of leaving it empty, and notifies
    // once.
    EXPECT_EQ (reread.getColors(), std::vector<ColorWord> (27, ColorWord { 0, 0, 0, 0 }));
    EXPECT_EQ (recorder.calls.size(), 2u);
}

TEST_F (ColorHistoryStoreTest, PaletteRoundTripThroughAPropertySetRewritesTheSettingsFile)
{
    ColorHistoryStore store (file, 27);
    std::vector<ColorWord> colors;
    for (int i = 0; i < 27; ++i)
        colors.push_back (word (i));
    store.setColors (colors);

    juce::PropertySet project;
    store.writePaletteProperties (project);
    // Each channel has its own key with the entry's index at the end. The values follow from word:
    // green of entry 5 is 5 * 3 = 15, and blue of entry 0 is 255 - 0.
    EXPECT_EQ (project.getValue ("totalColors"), "27");
    EXPECT_EQ (project.getValue ("ColorRed26"), "26");
    EXPECT_EQ (project.getValue ("ColorBlue0"), "255");
    EXPECT_EQ (project.getValue ("ColorAlpha13"), "255");
    EXPECT_EQ (project.getValue ("ColorGreen5"), "15");

    // With the old file gone, its presence after the read proves that reading a palette also saves
    // it.
    file.deleteFile();
    ColorHistoryStore opened (file, 27);
    Recorder recorder;
    opened.setListener (&recorder);
    opened.readPaletteProperties (project);
    EXPECT_EQ (opened.getColors(), colors);
    ASSERT_EQ (recorder.calls.size(), 1u);
    // A palette taken from a project is reported with false, while adding and removing a colour
    // report true.
    EXPECT_FALSE (recorder.calls[0].second);
    EXPECT_TRUE (file.existsAsFile());

    ColorHistoryStore fromFile (file, 27);
    fromFile.loadHistoryFile();
    EXPECT_EQ (fromFile.getColors(), colors);
}

TEST_F (ColorHistoryStoreTest, HostileCountsAndBytesAreClamped)
{
    struct Case { const char* total; size_t expected; };
    // The total is held between 0 and 256, a limit separate from the store's capacity of 27.
    // Numbers too long for an integer still go to the end their sign points to, and text that is
    // no number falls back to the capacity.
    const Case cases[] = {
        { "-5", 0 }, { "0", 0 }, { "3", 3 }, { "256", 256 }, { "257", 256 },
        { "2000000000", 256 }, { "99999999999999999999999", 256 }, { "-99999999999999999999", 0 },
        { "junk", 27 },
    };
    for (const auto& c : cases)
    {
        juce::PropertySet palette;
        palette.setValue ("totalColors", c.total);
        palette.setValue ("ColorRed0", "300");
        palette.setValue ("ColorGreen0", "-4");
        palette.setValue ("ColorBlue0", "99999999999999999999");
        palette.setValue ("ColorAlpha0", "128");

        ColorHistoryStore store (file, 27);
        store.readPaletteProperties (palette);
        const auto colors = store.getColors();
        ASSERT_EQ (colors.size(), c.expected) << c.total;
        if (! colors.empty())
        {
            // Each channel is clamped to a byte instead of wrapping: 300 becomes 255, -4 becomes
            // 0, the overlong blue becomes 255 and alpha 128 stays.
            EXPECT_EQ (colors[0], (ColorWord { 128, 255, 0, 255 })) << c.total;
            // Only entry 0 has keys, so the red of a later entry reads 0. With a total of 1 the
            // last entry would be entry 0 itself, with red 255.
            EXPECT_EQ (colors.back()[1], c.expected > 1 ? 0 : 255) << c.total;
        }
    }

    // No "totalColors" reads the capacity.
    juce::PropertySet empty;
    ColorHistoryStore store (file, 27);
    store.readPaletteProperties (empty);
    EXPECT_EQ (store.getColors().size(), 27u);
}

TEST_F (ColorHistoryStoreTest, DamagedSettingsFilesReadAsTransparentBlack)
{
    const juce::String texts[] = {
        "", "<PROPERTIES><VALUE name=\"red0\" val=\"12\"", "\xff\xfe garbage",
        "<PROPERTIES><VALUE name=\"red0\" val=\"9999999999999\"/><VALUE name=\"green0\" val=\"-7\"/>"
        "<VALUE name=\"blue0\" val=\"&#x41;\"/><VALUE name=\"alpha0\" val=\"17\"/></PROPERTIES>",
    };
    // The unclosed second text is dropped whole, so its red of 12 does not count. In the fourth,
    // red clamps to 255, green to 0, and blue, which decodes to the letter A, reads as 0.
    const ColorWord firstExpected[] = { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 17, 255, 0, 0 } };

    for (size_t i = 0; i < std::size (texts); ++i)
    {
        // The test writes this file itself, so the folder must exist before any store has saved.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (texts[i]));
        ColorHistoryStore store (file, 27);
        store.loadHistoryFile();
        ASSERT_EQ (store.getColors().size(), 27u);
        EXPECT_EQ (store.getColors()[0], firstExpected[i]) << i;
        EXPECT_EQ (store.getColors()[1], (ColorWord { 0, 0, 0, 0 }));
    }

    // Bytes that are not UTF-8 in a name or a value ("\xe0." overran the framework's text): the
    // pair is not one of ours, the others still read.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (RawNames::write (NativePath::toBytes (file),
                                  "<PROPERTIES><VALUE name=\"alpha0\xe0.\" val=\"17\xe0.\"/><VALUE name=\"red0\" val=\"12\xe0.\"/>"
                                  "<VALUE name=\"\xe0.\" val=\"\xe0.\"/></PROPERTIES>"));
    {
        ColorHistoryStore store (file, 27);
        store.loadHistoryFile();
        // Red still reads 12 from the digits before the bad byte. Alpha stays 0 because its
        // damaged name does not match.
        EXPECT_EQ (store.getColors()[0], (ColorWord { 0, 12, 0, 0 }));
    }

    // A fifo nobody writes, a link to a device that never ends and a folder read at once as
    // an empty history.
    file.deleteFile();
    // Opening a fifo for reading normally waits for a writer, so a plain read of this path would
    // hang.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = scratch.getChildFile ("zero.plist");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto folder = scratch.getChildFile ("folder.plist");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& notAFile : { file, zero, folder })
    {
        const auto started = juce::Time::getMillisecondCounter();
        ColorHistoryStore store (notAFile, 27);
        store.loadHistoryFile();
        EXPECT_EQ (store.getColors(), std::vector<ColorWord> (27, ColorWord { 0, 0, 0, 0 })) << notAFile.getFileName();
        // The subtraction is unsigned and stays correct if the millisecond counter wraps between
        // the two readings.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << notAFile.getFileName();
    }

    // A settings path that is a folder cannot be written: the store reports it and keeps going.
    file.deleteFile();
    file.createDirectory();
    ColorHistoryStore store (file, 27);
    store.addColor (word (1));
    EXPECT_FALSE (store.saveHistoryFile());
    EXPECT_TRUE (file.isDirectory());
}

// The settings folder named with a byte that is not UTF-8 or a leading "~": the file is made
// there, under its own bytes, and read back.
TEST_F (ColorHistoryStoreTest, TheFileKeepsItsFoldersBytes)
{
    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto path = RawNames::join (scratch.get(), name) + "/Color History.plist";
        {
            ColorHistoryStore store (RawNames::file (path), 27);
            store.addColor (word (9));
        }
        // Reading by raw bytes checks the place on disk independently. A store that altered the
        // name in the same way when saving and loading would pass the second check alone.
        EXPECT_NE (RawNames::read (path).find ("name=\"red0\" val=\"9\""), std::string::npos) << name;

        ColorHistoryStore store (RawNames::file (path), 27);
        store.loadHistoryFile();
        EXPECT_EQ (store.getColors()[0], word (9)) << name;
    }
}
