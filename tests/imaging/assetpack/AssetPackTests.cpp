/*
 * Checks how asset packs are read, from exact bytes and name lookup to picture decoding, damaged
 * files and concurrent first use. A test describes a pack with PackBytes, builds it to bytes,
 * writes those to a scratch file and makes that file the process-wide pack; the lookup functions
 * then find entries by group and name through one shared index. Because that index is global, a
 * test has to choose its pack before any lookup, and the fixture resets the choice afterwards.
 * Failed lookups are checked for leaving the caller's output as it was.
 */
#include "imaging/assetpack/AssetPack.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "support/TestAssetPack.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{
    using TestAssetPack::PackBytes;

    // The terminating null is not part of the block, so "ok" gives two bytes.
    juce::MemoryBlock bytesOf (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

    // PNG is lossless, so opaque pixels can be compared exactly after a trip through the pack.
    juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** Points the process-wide index at a pack file for one test and restores it after. */
    class AssetPackTest : public ::testing::Test
    {
    protected:
        // Declared before packFile, whose initialiser uses it: members are initialised in the
        // order they are declared.
        TestFiles::ScratchFolder scratch;
        juce::File packFile = scratch.getChildFile ("Morvane.bin");

        void usePack (const juce::MemoryBlock& bytes)
        {
            // The file is written before it is made current, so no lookup can index older content.
            // Tests call this repeatedly with the same path and expect the new bytes, so setting
            // the file must also drop the index read before.
            packFile.replaceWithData (bytes.getData(), bytes.getSize());
            setAssetPackFile (packFile);
        }

        // Runs after a failed ASSERT as well, and before scratch is destroyed, so a test that
        // stops early does not leave its scratch path set for the next one.
        void TearDown() override { setAssetPackFile ({}); }

        // Ignores whether the entry was found: a missing entry and an empty one both give an empty
        // block. Use it only where the expected bytes are not empty.
        static juce::MemoryBlock read (const juce::String& group, const juce::String& name)
        {
            juce::MemoryBlock block;
            readAssetPackEntryToBlock (group, name, block);
            return block;
        }
    };

    // The common good pack. Its entry names cover a bare name, a folder with an extension, a
    // leading dot and several dots, and its contents cover text, a picture and no bytes at all.
    // The tests count on five entries in the first group and two in the second, so an added entry
    // changes their numbers.
    PackBytes textAndPictures (int version)
    {
        // Starts fully transparent, so the pixels not set below keep alpha 0.
        juce::Image picture (juce::Image::ARGB, 3, 2, true);
        picture.setPixelAt (0, 0, juce::Colour (10, 20, 30));
        picture.setPixelAt (2, 1, juce::Colour (200, 100, 0));

        PackBytes pack;
        pack.version = version;
        // The last value of a group is the slot for a forced Count; later tests put 0 or two
        // billion there, and -1 leaves the true number.
        pack.groups.push_back ({ "Morvane_Textures", { { "paper-03", bytesOf ("plain name") },
                                                       { "Textures\\paper-04.png", bytesOf ("folder and extension") },
                                                       { ".hidden", bytesOf ("dot first") },
                                                       { "Textures\\paper-05.png", pngOf (picture) },
                                                       { "empty", {} } }, {}, false, -1 });
        pack.groups.push_back ({ "Morvane_Washes", { { "Washes\\wash-01.jpg", bytesOf ("wash one") },
                                                     { "Washes\\a.b.c", bytesOf ("two dots") } }, {}, false, -1 });
        return pack;
    }
}

TEST_F (AssetPackTest, EntriesReadBackExactlyInBothVersions)
{
    for (int version : { 0, 1 })
    {
        const auto pack = textAndPictures (version);
        const auto bytes = pack.build();
        usePack (bytes);

        for (const auto& group : pack.groups)
            for (const auto& entry : group.entries)
            {
                // Filled beforehand so that a read has to replace the content, not append to it.
                // For the entry named "empty" the read succeeds and must leave the block with no
                // bytes.
                juce::MemoryBlock block ("untouched", 9);
                EXPECT_TRUE (readAssetPackEntryToBlock (group.name, entry.name, block)) << entry.name;
                EXPECT_EQ (block, entry.bytes) << "version " << version << " entry " << entry.name;
            }

        // Version 1 stores each byte mixed with the key; version 0 stores it plain.
        const auto* raw = static_cast<const std::uint8_t*> (bytes.getData());
        const auto expected = static_cast<std::uint8_t> ('p' ^ (version > 0 ? AssetPackFormat::byteKey : 0));
        // The first eight bytes hold the index offset, so byte 8 is the start of the first entry,
        // the 'p' of "plain name".
        EXPECT_EQ (raw[8], expected);

        EXPECT_EQ (getAssetPackIndex()->version, version);
    }
}

TEST_F (AssetPackTest, ShortNamesAndCaseRules)
{
    usePack (textAndPictures (1).build());

    // A lookup matches either the full stored name or its short form, and nothing in between:
    // "Textures\\paper-04.png" answers to itself and to "paper-04", but not to "paper-04.png",
    // which lacks the folder and keeps the extension.
    struct Case { const char* group; const char* asked; const char* expected; };
    const Case cases[] = {
        { "Morvane_Textures", "paper-03", "plain name" },
        { "Morvane_Textures", "paper-04", "folder and extension" },            // by short form
        { "Morvane_Textures", "Textures\\paper-04.png", "folder and extension" }, // by full name
        { "Morvane_Textures", "paper-04.png", nullptr },                        // neither
        { "Morvane_Textures", "paper-03.png", nullptr },
        { "Morvane_Textures", "PAPER-03", nullptr },                            // names are exact
        { "Morvane_Textures", ".hidden", "dot first" },
        { "Morvane_Textures", "", nullptr },
        { "morvane_textures", "paper-03", nullptr },                            // groups are exact
        { "Morvane_Washes", "wash-01", "wash one" },
        { "Morvane_Washes", "a.b", "two dots" },
        { "Morvane_Washes", "c", nullptr },
        { "Nope", "paper-03", nullptr },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock block ("keep", 4);
        const bool found = readAssetPackEntryToBlock (c.group, c.asked, block);
        EXPECT_EQ (found, c.expected != nullptr) << c.group << " / " << c.asked;
        EXPECT_EQ (block, c.expected != nullptr ? bytesOf (c.expected) : juce::MemoryBlock ("keep", 4)) << c.asked;
    }

    // Both outputs start with recognisable values, so a failed read that wrote a null length or
    // allocated a buffer would show.
    std::unique_ptr<std::uint8_t[]> buffer;
    int count = -7;
    EXPECT_FALSE (readAssetPackEntry ("Morvane_Washes", "missing", buffer, count));
    EXPECT_EQ (buffer, nullptr);
    EXPECT_EQ (count, -7);

    // Names come back in pack order, not sorted. The flag chooses the form: false gives short
    // names, true gives the names as stored.
    EXPECT_EQ (listAssetPackEntries ("Morvane_Textures", false),
               juce::StringArray ({ "paper-03", "paper-04", ".hidden", "paper-05", "empty" }));
    EXPECT_EQ (listAssetPackEntries ("Morvane_Washes", true), juce::StringArray ({ "Washes\\wash-01.jpg", "Washes\\a.b.c" }));
    EXPECT_EQ (listAssetPackEntries ("morvane_washes", false), juce::StringArray());
    EXPECT_EQ (countAssetPackEntries ("Morvane_Textures"), 5);
    EXPECT_EQ (countAssetPackEntries ("Morvane_Washes"), 2);

    // The version key is itself a group: its value is not XML, so it has no entries.
    EXPECT_EQ (countAssetPackEntries ("binaryFileVersion"), 0);
    // It comes first and counts as a group, so an index of a pack with two groups of its own has
    // three.
    EXPECT_EQ (getAssetPackIndex()->groups.front().groupName, "binaryFileVersion");
}

TEST_F (AssetPackTest, ShortFormTable)
{
    // The folder goes first, up to the last backslash, then the extension from the last dot,
    // unless that dot is the first character. The order matters: "Dir.x\\name" has its only dot in
    // the folder and gives "name", while "Dir\\.hidden" has its dot in front once the folder is
    // gone and stays ".hidden". "a.b.c" loses only ".c".
    struct Case { const char* stored; const char* shortForm; };
    const Case cases[] = {
        { "Washes\\wash-01.jpg", "wash-01" }, { "paper-03", "paper-03" }, { ".hidden", ".hidden" },
        { "Dir\\.hidden", ".hidden" }, { "a.b.c", "a.b" }, { "Dir.x\\name", "name" }, { "Dir\\", "" },
        { "", "" }, { "x.", "x" }, { "A\\B\\c.png", "c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (shortAssetName (c.stored), juce::String (c.shortForm)) << c.stored;
}

TEST_F (AssetPackTest, PicturesDecodeAsRgbaAndGrey)
{
    usePack (textAndPictures (1).build());

    EXPECT_TRUE (loadAssetPackImage ("Morvane_Textures", "paper-05").isValid());

    auto rgba = loadAssetPackRgbaImage ("Morvane_Textures", "paper-05");
    ASSERT_NE (rgba, nullptr);
    // The returned handle is the sole owner, so the loader holds no reference of its own to the
    // picture.
    EXPECT_EQ (rgba->getReferenceCount(), 1);
    EXPECT_EQ (rgba->getWidth(), 3);
    EXPECT_EQ (rgba->getHeight(), 2);
    EXPECT_EQ (rgba->getPixel (0, 0), PixelColour::pack (255, 10, 20, 30));
    EXPECT_EQ (rgba->getPixel (2, 1), PixelColour::pack (255, 200, 100, 0));
    EXPECT_EQ (PixelColour::alpha (rgba->getPixel (1, 0)), 0);

    auto grey = loadAssetPackAlphaImage ("Morvane_Textures", "paper-05");
    ASSERT_NE (grey, nullptr);
    // The value is the mean of the three colour channels and not the alpha: this pixel is opaque,
    // yet gives 60 / 3 = 20. The second one gives 300 / 3 = 100.
    EXPECT_EQ (grey->getValue (0, 0), (10 + 20 + 30) / 3);
    EXPECT_EQ (grey->getValue (2, 1), (200 + 100 + 0) / 3);

    // Bytes no format understands, an empty entry and a missing one all give null.
    for (const char* name : { "paper-03", "empty", "missing" })
    {
        EXPECT_FALSE (loadAssetPackImage ("Morvane_Textures", name).isValid()) << name;
        EXPECT_EQ (loadAssetPackRgbaImage ("Morvane_Textures", name), nullptr) << name;
        EXPECT_EQ (loadAssetPackAlphaImage ("Morvane_Textures", name), nullptr) << name;
    }
}

// A PNG entry decodes straight into our layout when it has no alpha, and through the framework's
// premultiplied picture when it has: either way the pixels are those of the framework picture.
TEST_F (AssetPackTest, PngEntriesGiveThePixelsOfTheFrameworkPicture)
{
    // Each channel stays within a byte over the 37 by 5 pixels: at most 36 * 7 = 252 red, 4 * 50 =
    // 200 green, 36 * 4 = 144 blue and 36 * 6 + 20 = 236 alpha. The ARGB alpha runs from 20 to
    // 236, so none of its pixels is opaque or fully transparent.
    auto paint = [] (juce::Image::PixelFormat format)
    {
        juce::Image image (format, 37, 5, true);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 50), (juce::uint8) (x * y),
                                                      (juce::uint8) (format == juce::Image::ARGB ? x * 6 + 20 : 255)));
        return image;
    };

    PackBytes pack;
    pack.groups.push_back ({ "Morvane_Blooms", { { "Blooms\\rgb.png", pngOf (paint (juce::Image::RGB)) },
                                                 { "Blooms\\mask.png", pngOf (paint (juce::Image::SingleChannel)) },
                                                 { "Blooms\\alpha.png", pngOf (paint (juce::Image::ARGB)) } }, {}, false, -1 });
    usePack (pack.build());

    for (const char* name : { "rgb", "mask", "alpha" })
    {
        const auto image = loadAssetPackImage ("Morvane_Blooms", name);
        const auto rgba = loadAssetPackRgbaImage ("Morvane_Blooms", name);
        ASSERT_TRUE (image.isValid()) << name;
        ASSERT_NE (rgba, nullptr) << name;
        // The single-channel picture is written with an alpha channel and comes back as ARGB, so
        // "rgb" is the one entry here without alpha.
        EXPECT_EQ (image.getFormat(), juce::String (name) == "rgb" ? juce::Image::RGB : juce::Image::ARGB) << name;
        // Compared with the decoded picture and not with the painted colours, because
        // premultiplying by a low alpha rounds the colours and the painted values can't be
        // recovered exactly.
        EXPECT_TRUE (TestPictures::samePixels (*rgba, KwImageRgbaBytes (image))) << name;

        const auto grey = loadAssetPackAlphaImage ("Morvane_Blooms", name);
        ASSERT_NE (grey, nullptr) << name;
        EXPECT_TRUE (TestPictures::sameBytes (*grey, KwImageAlphaByte (KwImageRgbaBytes (image)))) << name;
    }
}

TEST_F (AssetPackTest, MissingPackGivesEmptyResultsEveryTimeUntilItAppears)
{
    setAssetPackFile (scratch.getChildFile ("absent.bin"));

    // Repeated because the first failed lookup must not leave behind a state that makes the
    // following ones behave differently.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (listAssetPackEntries ("Morvane_Washes", false).isEmpty());
        EXPECT_EQ (countAssetPackEntries ("Morvane_Washes"), 0);
        EXPECT_EQ (loadAssetPackRgbaImage ("Morvane_Textures", "paper-01"), nullptr);
        EXPECT_EQ (loadAssetPackAlphaImage ("Morvane_Blooms", "bloom-01"), nullptr);
        EXPECT_FALSE (loadAssetPackImage ("Morvane_Thumbnail_Washes", "A10").isValid());
        juce::MemoryBlock block ("same", 4);
        EXPECT_FALSE (readAssetPackEntryToBlock ("Morvane_Washes", "A10", block));
        EXPECT_EQ (block, juce::MemoryBlock ("same", 4));
    }

    // While the index is empty each lookup reads the pack again, so a pack that appears is found.
    const auto bytes = textAndPictures (0).build();
    // Written under the path already set, with no second call to setAssetPackFile, so it is the
    // lookup itself that has to find the new file.
    scratch.getChildFile ("absent.bin").replaceWithData (bytes.getData(), bytes.getSize());
    EXPECT_EQ (countAssetPackEntries ("Morvane_Washes"), 2);
}

TEST_F (AssetPackTest, EmptyAndNonXmlGroupsListNothing)
{
    PackBytes pack;
    pack.version = 1;
    // The entry is in the pack, but a Count of 0 hides it from listing and from lookup by name
    // alike.
    pack.groups.push_back ({ "Zero", { { "a", bytesOf ("x") } }, {}, false, 0 });
    pack.groups.push_back ({ "NotXml", {}, "just text", true, -1 });
    pack.groups.push_back ({ "Good", { { "b", bytesOf ("y") } }, {}, false, -1 });
    usePack (pack.build());

    EXPECT_EQ (countAssetPackEntries ("Zero"), 0);
    EXPECT_TRUE (listAssetPackEntries ("Zero", true).isEmpty());
    juce::MemoryBlock block;
    EXPECT_FALSE (readAssetPackEntryToBlock ("Zero", "a", block));
    EXPECT_EQ (countAssetPackEntries ("NotXml"), 0);
    // The two unusable groups before this one must not stop the index from being read to its end.
    EXPECT_EQ (read ("Good", "b"), bytesOf ("y"));
}

TEST_F (AssetPackTest, DamagedEntriesAreRefused)
{
    PackBytes pack;
    pack.version = 1;
    // Each entry really holds three bytes; the overrides falsify just the size or the location
    // recorded for it in the index.
    PackBytes::Entry negativeSize { "negative", bytesOf ("abc") };
    negativeSize.sizeOverride = -5;
    PackBytes::Entry pastEnd { "pastEnd", bytesOf ("abc") };
    pastEnd.sizeOverride = 100000;
    PackBytes::Entry huge { "huge", bytesOf ("abc") };
    // Entry data starts at byte 8 or later, so location plus size exceeds the int32 range. An end
    // computed in 32 bits would wrap to a negative number and pass a check against the file size.
    huge.sizeOverride = 0x7fffffff;
    PackBytes::Entry beyond { "beyond", bytesOf ("abc") };
    beyond.locationOverride = 0x7ffffff0;
    PackBytes::Entry overflowing { "overflowing", bytesOf ("abc") };
    overflowing.sizeOverride = 99999999999LL;   // saturates to the int32 range
    PackBytes::Entry negativeLocation { "negativeLocation", bytesOf ("abc") };
    negativeLocation.locationOverride = -100;   // taken as 0: the header's first bytes
    // "fine" comes last, so it also shows that the entries before it do not disturb those that
    // follow.
    pack.groups.push_back ({ "G", { negativeSize, pastEnd, huge, beyond, overflowing, negativeLocation, { "fine", bytesOf ("ok") } }, {}, false, -1 });
    const auto bytes = pack.build();
    usePack (bytes);

    for (const char* name : { "negative", "pastEnd", "huge", "beyond", "overflowing" })
    {
        juce::MemoryBlock block ("kept", 4);
        EXPECT_FALSE (readAssetPackEntryToBlock ("G", name, block)) << name;
        EXPECT_EQ (block, juce::MemoryBlock ("kept", 4)) << name;
    }

    const auto fromStart = read ("G", "negativeLocation");
    ASSERT_EQ (fromStart.getSize(), 3u);
    // The header is stored plain even in version 1, but the reader unmixes whatever it returns, so
    // the plain byte comes out mixed with the key.
    EXPECT_EQ (static_cast<std::uint8_t> (fromStart[0]), static_cast<std::uint8_t> (bytes[0] ^ static_cast<char> (AssetPackFormat::byteKey)));
    EXPECT_EQ (read ("G", "fine"), bytesOf ("ok"));
}

TEST_F (AssetPackTest, DamagedIndexesGiveEmptyOrPartialIndexes)
{
    const auto good = textAndPictures (1).build();

    // Copies the good pack and overwrites its index offset, eight bytes at the start, and its
    // index size, eight bytes where the index begins, both with the lowest byte first. A size of 0
    // means the stored size is kept.
    auto withHeader = [&] (std::int64_t offset, std::int64_t size)
    {
        auto b = good;
        // Read before the loop overwrites these bytes: the size has to go where the index really
        // is, not where the false offset points.
        const auto realOffset = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (b.getData()));
        for (int i = 0; i < 8; ++i)
        {
            b[static_cast<std::size_t> (i)] = static_cast<char> ((static_cast<std::uint64_t> (offset) >> (8 * i)) & 0xff);
            if (size != 0)
                b[realOffset + static_cast<std::size_t> (i)] = static_cast<char> ((static_cast<std::uint64_t> (size) >> (8 * i)) & 0xff);
        }
        return b;
    };

    const auto indexOffset = static_cast<std::int64_t> (juce::ByteOrder::littleEndianInt (good.getData()));

    // The expected 3 is the version key plus the two groups of the good pack. texturesIntact tells
    // whether "paper-05" can still be loaded through that index.
    struct Case { const char* what; juce::MemoryBlock bytes; int expectedGroups; bool texturesIntact = false; };
    std::vector<Case> cases;
    cases.push_back ({ "empty file", {}, 0 });
    cases.push_back ({ "three bytes", juce::MemoryBlock ("abc", 3), 0 });
    cases.push_back ({ "offset beyond the end", withHeader (0x7fffffff, 0), 0 });
    cases.push_back ({ "negative offset (read from 0)", withHeader (-8, 0), 0 });
    cases.push_back ({ "offset with high bits set (low 32 used)", withHeader (indexOffset | (std::int64_t (5) << 40), 0), 3, true });
    cases.push_back ({ "negative index size reads to the end", withHeader (indexOffset, -1), 3, true });
    cases.push_back ({ "index size far past the end", withHeader (indexOffset, 0x7fffffff), 3, true });
    // The index lies behind the entry data, so cutting 40 bytes off the end damages the listing of
    // the last group and leaves the pictures and the first group whole.
    cases.push_back ({ "truncated payload: the last group loses its entries", juce::MemoryBlock (good.getData(), good.getSize() - 40), 3, true });
    cases.push_back ({ "garbage", juce::MemoryBlock (std::string (300, '\xff').data(), 300), 0 });

    // A payload claiming two billion pairs that holds one.
    {
        // The offset 8 points right behind itself, to the index size and then the pair count.
        // Reading has to stop where the data ends, so the claimed count must not decide how much
        // is reserved or looped over. There is no version key here, hence one group.
        juce::MemoryOutputStream out;
        out.writeInt64 (8);
        out.writeInt64 (12);
        out.writeInt (2000000000);
        out.writeString ("k");
        out.writeString ("v");
        cases.push_back ({ "huge pair count", out.getMemoryBlock(), 1 });
    }

    // A group whose Count is two billion with a single entry listed.
    {
        PackBytes pack;
        pack.groups.push_back ({ "G", { { "a", bytesOf ("x") } }, {}, false, 2000000000 });
        cases.push_back ({ "huge entry count", pack.build(), 2 });
    }

    for (const auto& c : cases)
    {
        // Each case is read twice, straight from memory and through the pack file, and both ways
        // must find the same number of groups.
        const auto index = readAssetPackIndexFromMemory (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (static_cast<int> (index.groups.size()), c.expectedGroups) << c.what;

        usePack (c.bytes);
        EXPECT_EQ (getAssetPackIndex()->groups.size(), index.groups.size()) << c.what;
        auto picture = loadAssetPackRgbaImage ("Morvane_Textures", "paper-05");
        EXPECT_EQ (picture != nullptr, c.texturesIntact) << c.what;
    }

    {
        PackBytes pack;
        pack.groups.push_back ({ "G", { { "a", bytesOf ("x") } }, {}, false, 2000000000 });
        usePack (pack.build());
        // The entries actually listed are what counts, not the claimed two billion, and the one
        // that exists stays readable.
        EXPECT_EQ (countAssetPackEntries ("G"), 1);
        EXPECT_EQ (read ("G", "a"), bytesOf ("x"));
    }
}

TEST_F (AssetPackTest, FirstLoadFromManyThreadsReadsOneIndex)
{
    usePack (textAndPictures (1).build());
    // Ensures that no index exists when the threads start, so they compete to make the first read.
    clearAssetPackIndex();

    std::atomic<int> wrong { 0 };
    // Sized before the threads start, so each writes its own element without a lock and no element
    // moves. The main thread looks at them only after the joins.
    std::vector<std::shared_ptr<const AssetPackIndex>> seen (8);
    std::vector<std::thread> threads;

    // t is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back ([&, t]
        {
            if (countAssetPackEntries ("Morvane_Textures") != 5 || read ("Morvane_Washes", "wash-01") != bytesOf ("wash one"))
                ++wrong;
            seen[t] = getAssetPackIndex();
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
    for (const auto& index : seen)
        EXPECT_EQ (index, seen.front());
}
