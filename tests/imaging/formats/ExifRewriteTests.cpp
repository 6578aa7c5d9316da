/*
 * Checks how the metadata of an opened photo is rewritten for the picture saved from it. The
 * ExifRewrite tests build an Exif block in memory, pass it to forSavedPicture with a new size and
 * thumbnail, then parse the result with readBack, compare its bytes or bound its length. The
 * PictureMetadata tests work one level up, on a property set whose markers are numbered from 1 and
 * counted by markerCount. Parsing alone cannot show that unlinked bytes are really gone, so the
 * shared oldThumbnail is planted in the blocks and contains searches the raw output for it.
 */
#include "imaging/formats/ExifRewrite.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/PictureMetadata.h"
#include "support/ExifFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace ExifFixtures;

namespace
{
    // Thirteen bytes with JPEG start and end markers around readable text. The tests use its exact
    // length in their size sums and its text as the pattern to search for, so it must not occur
    // elsewhere in a block.
    const Bytes oldThumbnail { 0xff, 0xd8, 'o', 'l', 'd', ' ', 'p', 'h', 'o', 't', 'o', 0xff, 0xd9 };

    const auto readBack = [] (const juce::MemoryBlock& payload) { return readExif (payload); };

    // std::search returns the end of the block when the pattern is absent, so comparing with the
    // end gives the answer. An empty block holds no pattern, even an empty one.
    bool contains (const juce::MemoryBlock& block, const Bytes& pattern)
    {
        const auto* begin = static_cast<const std::uint8_t*> (block.getData());
        return std::search (begin, begin + block.getSize(), pattern.begin(), pattern.end()) != begin + block.getSize();
    }
}

TEST (ExifRewrite, SizeTagsSayTheSavedSizeAndTheThumbnailIsReplacedOrDroppedInEitherByteOrder)
{
    // Far longer than the old thumbnail, so the block has to grow: by 3000 - 13 = 2987 bytes.
    const Bytes newThumbnail (3000, 0x5a);

    for (const bool bigEndian : { false, true })
    {
        const auto payload = cameraExif (6000, 4000, oldThumbnail, bigEndian);
        ASSERT_TRUE (ExifRewrite::hasThumbnail (payload.data(), payload.size()));

        // Replaced: the cropped size (one side past what a SHORT holds), the new thumbnail.
        const auto replaced = ExifRewrite::forSavedPicture (payload.data(), payload.size(), 70000, 1200,
                                                            juce::MemoryBlock (newThumbnail.data(), newThumbnail.size()));
        auto r = readBack (replaced);
        EXPECT_EQ (r.imageWidth, 70000u);
        EXPECT_EQ (r.imageLength, 1200u);
        EXPECT_EQ (r.pixelX, 70000u);
        // 70000 is above 65535, the most a SHORT can hold. An entry's value field is four bytes
        // wide whatever its type, so the entry can become a LONG where it stands and no other
        // offset has to move.
        EXPECT_EQ (r.pixelXType, TiffStructure::longType) << "a SHORT too small becomes a LONG";
        EXPECT_EQ (r.pixelY, 1200u);
        EXPECT_EQ (r.thumbnail, newThumbnail);
        EXPECT_FALSE (contains (replaced, oldThumbnail)) << "the photo's thumbnail is gone";
        // This sum holds because the old thumbnail ends the block: its 13 bytes are cut off and
        // the new ones take their place. Appending after the old bytes would give a longer block.
        EXPECT_EQ (replaced.getSize(), payload.size() - oldThumbnail.size() + newThumbnail.size()) << "cut off, not left behind";

        // Everything before the thumbnail other than the size tags stays byte for byte.
        const auto same = ExifRewrite::forSavedPicture (payload.data(), payload.size(), 6000, 4000,
                                                        juce::MemoryBlock (oldThumbnail.data(), oldThumbnail.size()));
        // Saving with the size and thumbnail the block already holds must change nothing, which
        // also covers the entries that the checks above do not read.
        EXPECT_EQ (same, juce::MemoryBlock (payload.data(), payload.size()));

        // Dropped: the second IFD is unlinked and the old bytes cut off.
        const auto dropped = ExifRewrite::forSavedPicture (payload.data(), payload.size(), 40, 20, {});
        r = readBack (dropped);
        EXPECT_FALSE (r.hasSecondIfd);
        EXPECT_EQ (r.pixelX, 40u);
        // The rewrite started again from the untouched payload, not from the replaced block, and
        // 40 fits a SHORT, so the type stays as it was.
        EXPECT_EQ (r.pixelXType, TiffStructure::shortType);
        // Only the thumbnail's own bytes leave. The unlinked directory's table keeps its place in
        // the block, so the offsets of everything before the thumbnail stay valid.
        EXPECT_EQ (dropped.getSize(), payload.size() - oldThumbnail.size());
        EXPECT_FALSE (ExifRewrite::hasThumbnail (dropped.getData(), dropped.getSize()));

        // A thumbnail that would not fit in one marker is dropped too.
        const Bytes huge (ExifRewrite::maxPayloadBytes, 1);
        // The thumbnail alone is as long as the whole payload may be, so together with the rest of
        // the block it must exceed the limit.
        r = readBack (ExifRewrite::forSavedPicture (payload.data(), payload.size(), 40, 20, juce::MemoryBlock (huge.data(), huge.size())));
        EXPECT_FALSE (r.hasSecondIfd);
    }
}

TEST (ExifRewrite, TheOrientationSaysTheSavedPictureIsStoredAsItIsShown)
{
    // A saved picture's pixels are stored upright (an opened photo is turned first): a tag that
    // said otherwise would have a viewer turn them again. SHORT or LONG, in either byte order,
    // it says 1 and keeps its type; nothing else changes.
    for (const int type : { 3, 4 })
    {
        for (const bool bigEndian : { false, true })
        {
            const auto payload = exifPayload (6, 300, 300, bigEndian, 0, (std::uint16_t) type);
            const auto rewritten = ExifRewrite::forSavedPicture (payload.data(), payload.size(), 40, 20, {});
            // Fatal on failure, because the loop below indexes both blocks by the payload's
            // length.
            ASSERT_EQ (rewritten.getSize(), payload.size());
            EXPECT_EQ (ExifOrientation::readFromPayload (rewritten.getData(), rewritten.getSize()), 1) << type;

            int changedBytes = 0;

            for (std::size_t i = 0; i < payload.size(); ++i)
                changedBytes += static_cast<const std::uint8_t*> (rewritten.getData())[i] != payload[i] ? 1 : 0;

            // Going from 6 to 1 alters just the low byte of the value, in two or four bytes and in
            // either byte order. A count of one therefore also shows that passing 40 by 20 changed
            // no other tag here.
            EXPECT_EQ (changedBytes, 1) << type;
        }
    }
}

TEST (ExifRewrite, AThumbnailInTheMiddleIsZeroedAndTheNewOneAppended)
{
    // The thumbnail stored before a value of the Exif IFD: it cannot be cut off.
    TiffLayout layout;
    const Bytes text { 'a', 'f', 't', 'e', 'r', ' ', 'i', 't', 0 };
    layout.ifds.push_back ({ { 0x8769, 4, 1, {} } });
    layout.ifds.push_back ({ { 0xa002, 4, 1, layout.number (5, 4) } });
    // In the linked IFD, 0x0201 is the thumbnail's offset and 0x0202 its length, here 13. The
    // offset is left empty because it depends on where the layout places the trailing bytes.
    layout.ifds.push_back ({ { 0x0201, 4, 1, {} }, { 0x0202, 4, 1, layout.number ((std::uint32_t) oldThumbnail.size(), 4) } });
    layout.exifIfdIndex = 1;
    layout.linkedIfd = 2;
    layout.trailing = oldThumbnail;
    // The text follows the thumbnail directly, so ending the block where the thumbnail starts
    // would lose these nine bytes too.
    layout.trailing.insert (layout.trailing.end(), text.begin(), text.end());
    auto payload = Bytes { 'E', 'x', 'i', 'f', 0, 0 };
    const auto tiff = layout.build();
    payload.insert (payload.end(), tiff.begin(), tiff.end());

    const Bytes newThumbnail { 0xff, 0xd8, 'n', 'e', 'w', 0xff, 0xd9 };
    const auto rewritten = ExifRewrite::forSavedPicture (payload.data(), payload.size(), 9, 7,
                                                         juce::MemoryBlock (newThumbnail.data(), newThumbnail.size()));
    const auto r = readBack (rewritten);
    EXPECT_EQ (r.thumbnail, newThumbnail);
    EXPECT_EQ (r.pixelX, 9u);
    // With both checks, the old bytes must be overwritten where they lie while the text behind
    // them survives. The thumbnail read back above must then come from a new place, through an
    // updated offset and length.
    EXPECT_FALSE (contains (rewritten, oldThumbnail));
    EXPECT_TRUE (contains (rewritten, text));
}

TEST (ExifRewrite, HostileBlocksNeverReadOrWriteOutsideAndStayBounded)
{
    const auto good = cameraExif (6000, 4000, oldThumbnail, true);
    const juce::MemoryBlock thumbnail (oldThumbnail.data(), oldThumbnail.size());

    // Every truncation of a good block, and a few thousand damaged copies of it.
    for (std::size_t n = 0; n <= good.size(); ++n)
    {
        const auto out = ExifRewrite::forSavedPicture (good.data(), n, 1, 1, thumbnail);
        // The output may exceed the input by the thumbnail and two more bytes at most, however
        // little of the block is left. The loop runs from no bytes at all up to the complete
        // block.
        EXPECT_LE (out.getSize(), n + 2 + thumbnail.getSize());
    }

    // A fixed seed makes the same damaged blocks on every run, so a failure can be repeated.
    std::mt19937 random (51);
    for (int i = 0; i < 4000; ++i)
    {
        // Each round starts from a fresh copy, so damage does not pile up. The first six bytes,
        // the Exif identifier, are spared: without them a block could be turned down before its
        // directories were read.
        auto damaged = good;
        for (int k = 0; k < 4; ++k)
            damaged[6 + random() % (damaged.size() - 6)] = (std::uint8_t) random();
        const auto out = ExifRewrite::forSavedPicture (damaged.data(), damaged.size(), 3, 2, thumbnail);
        EXPECT_LE (out.getSize(), damaged.size() + 2 + thumbnail.getSize());
    }

    // Links that loop (the second IFD is the first), offsets past the end, counts of 65535.
    TiffLayout loop;
    // A length of 0xffffffff also tests the range sums: added to an offset of 38 in 32 bits, it
    // would wrap round to 37 and seem to lie inside the block.
    loop.ifds.push_back ({ { 0x0201, 4, 1, {} }, { 0x0202, 4, 1, loop.number (0xffffffffu, 4) } });
    auto looped = loop.build();
    // The link follows the 8-byte header, the 2-byte entry count and two 12-byte entries, at index
    // 34. This index counts from the TIFF header, so the byte must be set before the Exif
    // identifier is inserted in front.
    looped[8 + 2 + 2 * 12] = 8;   // the first IFD links to itself
    looped.insert (looped.begin(), { 'E', 'x', 'i', 'f', 0, 0 });
    EXPECT_GT (ExifRewrite::forSavedPicture (looped.data(), looped.size(), 1, 1, thumbnail).getSize(), 0u);

    const Bytes hostile[] = {
        { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xff, 0xff, 0xff, 0x7f },          // first IFD past the end
        { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0xff, 0xff },          // 65535 entries, none there
        { 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 4 },                      // IFD inside the header
        { 'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 42, 0, 8, 0, 0, 0 },                      // no byte order
        { 'J', 'F', 'I', 'F', 0 },
    };
    for (const auto& h : hostile)
    {
        const auto out = ExifRewrite::forSavedPicture (h.data(), h.size(), 1, 1, thumbnail);
        // Stricter than the bound for damaged copies: none of these blocks has a directory that
        // could point to a thumbnail, so nothing may be appended.
        EXPECT_LE (out.getSize(), h.size());
    }
}

// A thumbnail region over the block's own header, directories or values is hostile: zeroing it
// once left an all-zero, malformed block. The thumbnail is left out, the structure stays whole, and
// the region's other bytes are still zeroed.
TEST (ExifRewrite, AThumbnailRegionOverTheBlocksStructureIsLeftOutAndTheBlockStaysWhole)
{
    const auto good = cameraExif (6000, 4000, oldThumbnail);
    // TIFF offsets count from the byte order mark, so the six identifier bytes are removed before
    // offsets are read. The regions below use the same origin.
    auto tiffBytes = Bytes (good.begin() + 6, good.end());
    TiffStructure tiff (tiffBytes.data(), tiffBytes.size());
    TiffStructure::Directory first, exif, second;
    ASSERT_TRUE (tiff.readDirectory (tiff.firstDirectoryOffset(), first));
    // The value of 0x8769 is itself an offset, so it takes one read to get the Exif directory's
    // position and another to parse it. The second directory is reached likewise through the link
    // that ends the first.
    ASSERT_TRUE (tiff.readDirectory (tiff.read32 (first.find (0x8769)->valueOffset), exif));
    ASSERT_TRUE (tiff.readDirectory (tiff.read32 (first.nextLinkOffset), second));
    // A directory takes two bytes for its count, twelve for each entry and four for the link to
    // the next: three entries make 2 + 36 + 4 = 42 bytes.
    const auto tableBytes = [] (const TiffStructure::Directory& d) { return 2 + d.entries.size() * 12 + 4; };
    const auto* make = first.find (0x010f);

    struct Case { const char* name; std::size_t offset, length; bool strip; };
    // Partial overlaps count as much as full ones. The first directory's region begins 6 bytes in,
    // past the count and four bytes of the first entry; the region on its own directory begins one
    // byte early and covers the two count bytes; one byte of the maker's name is enough.
    const Case cases[] = {
        { "the whole block",            0, tiffBytes.size(), false },
        { "the header",                 0, 8, false },
        { "the first directory",        first.offset + 6, tableBytes (first) - 6, false },
        { "the Exif directory",         exif.offset, tableBytes (exif), false },
        { "its own directory",          second.offset - 1, 3, false },
        { "the maker's name",           make->valueOffset + 2, 1, false },
        { "the whole block as a strip", 0, tiffBytes.size(), true },
    };

    for (const auto& c : cases)
    {
        const auto payload = withThumbnailRegion (good, (std::uint32_t) c.offset, (std::uint32_t) c.length, c.strip);
        // Shows that the region is recognised as a thumbnail at all; otherwise the case could pass
        // without reaching the overlap handling.
        ASSERT_TRUE (ExifRewrite::hasThumbnail (payload.data(), payload.size())) << c.name;

        // The outcome must be the same whether a new thumbnail is offered or not: such a block
        // gets none.
        for (const auto& thumbnail : { juce::MemoryBlock ("\xff\xd8new\xff\xd9", 7), juce::MemoryBlock() })
        {
            const auto out = ExifRewrite::forSavedPicture (payload.data(), payload.size(), 300, 200, thumbnail);
            const auto r = readBack (out);
            ASSERT_TRUE (r.read) << c.name;
            EXPECT_EQ (r.imageWidth, 300u) << c.name;
            EXPECT_EQ (r.pixelX, 300u) << c.name;
            EXPECT_EQ (r.pixelY, 200u) << c.name;
            EXPECT_EQ (r.make, "Camera") << c.name;
            EXPECT_FALSE (r.hasSecondIfd) << c.name << ": the thumbnail is left out";
            // Nothing is cut off and nothing appended, since the region cannot be taken as a
            // removable tail.
            EXPECT_EQ (out.getSize(), payload.size()) << c.name;

            // Only a region spanning the whole block is sure to include the old thumbnail's bytes,
            // so only there can their removal be expected.
            if (c.length == tiffBytes.size())
            {
                EXPECT_FALSE (contains (out, oldThumbnail)) << c.name << ": the rest of the region is zeroed";
            }
        }
    }
}

TEST (PictureMetadata, ProfileChunksJoinInSequenceAndBrokenOnesGiveNone)
{
    const auto profile = rgbProfile();
    const auto properties = photoMarkers (cameraExif (8, 8, oldThumbnail), profile, "<x:xmpmeta>packet</x:xmpmeta>");

    const auto joined = PictureMetadata::iccProfile (properties);
    EXPECT_EQ (joined, juce::MemoryBlock (profile.data(), profile.size())) << "sequence order, not file order";
    EXPECT_TRUE (PictureMetadata::isRgbProfile (joined));
    EXPECT_EQ (PictureMetadata::xmpPacket (properties).toString(), "<x:xmpmeta>packet</x:xmpmeta>");
    // The TIFF part is the payload without its six-byte Exif identifier.
    EXPECT_EQ (PictureMetadata::exifTiff (properties).getSize(), cameraExif (8, 8, oldThumbnail).size() - 6);

    // A missing or repeated chunk, or a count that differs, gives no profile.
    for (int broken = 0; broken < 3; ++broken)
    {
        auto copy = properties;
        // An ICC chunk starts with a 12-byte identifier, then its sequence number at byte 12 and
        // the number of chunks at byte 13. Marker 2 carries chunk 2, which is why writing 1 there
        // makes a duplicate.
        auto chunk = JpegMarkers::getPayload (copy, 2);
        auto* bytes = static_cast<std::uint8_t*> (chunk.getData());
        if (broken == 0) bytes[12] = 1;         // two chunks number 1
        if (broken == 1) bytes[13] = 3;         // counts disagree
        if (broken == 2) copy.set (JpegMarkers::codeKey (2), 0xe3);   // chunk 2 missing
        JpegMarkers::setPayload (copy, 2, chunk.getData(), chunk.getSize());
        EXPECT_EQ (PictureMetadata::iccProfile (copy).getSize(), 0u) << broken;
    }

    // A profile large enough for three chunks goes in and comes back whole.
    Bytes big (150000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = (std::uint8_t) (i * 7);
    juce::NamedValueSet added;
    PictureMetadata::addIccProfile (added, big.data(), big.size());
    PictureMetadata::addXmpPacket (added, "<x/>", 4);
    EXPECT_EQ (JpegMarkers::getCount (added), 4);
    EXPECT_EQ (PictureMetadata::iccProfile (added), juce::MemoryBlock (big.data(), big.size()));
    // Joining checks only the chunk numbering, so these made-up bytes come back whole; whether
    // they are an RGB profile is a separate question.
    EXPECT_FALSE (PictureMetadata::isRgbProfile (PictureMetadata::iccProfile (added)));
}

TEST (PictureMetadata, ASavedPicturesPropertiesRewriteTheExifAndDropPreviewsOfThePhoto)
{
    auto properties = photoMarkers (cameraExif (6000, 4000, oldThumbnail), rgbProfile(), "<x/>");
    const Bytes mpf { 'M', 'P', 'F', 0, 'M', 'M', 0, 42 };
    const int k = JpegMarkers::getCount (properties) + 1;
    // The MPF block shares code 0xe2 with the ICC chunks, so it has to be told apart by the start
    // of its payload: dropping by code would lose the profile as well.
    properties.set (JpegMarkers::codeKey (k), 0xe2);
    JpegMarkers::setPayload (properties, k, mpf.data(), mpf.size());
    properties.set ("markerCount", k);
    properties.set ("resX", 300.0);

    int thumbnailsMade = 0;
    const Bytes painted { 0xff, 0xd8, 'p', 'a', 'i', 'n', 't', 'e', 'd', 0xff, 0xd9 };
    const auto saved = PictureMetadata::forSavedPicture (properties, 300, 200, [&]
    {
        ++thumbnailsMade;
        return juce::MemoryBlock (painted.data(), painted.size());
    });

    EXPECT_EQ (thumbnailsMade, 1);
    EXPECT_EQ ((double) saved["resX"], 300.0);
    // The dropped block was the last one, so the markers before it keep their numbers and the loop
    // below can compare them one to one.
    ASSERT_EQ (JpegMarkers::getCount (saved), k - 1) << "the MPF block went";

    const auto r = readBack (JpegMarkers::getPayload (saved, 1));
    EXPECT_EQ (r.pixelX, 300u);
    EXPECT_EQ (r.pixelY, 200u);
    EXPECT_EQ (r.thumbnail, painted);

    for (int i = 2; i < k; ++i)
        EXPECT_EQ (JpegMarkers::getPayload (saved, i), JpegMarkers::getPayload (properties, i)) << i;

    // Without a thumbnail maker the old one goes; a block without a thumbnail never asks.
    EXPECT_FALSE (readBack (JpegMarkers::getPayload (PictureMetadata::forSavedPicture (properties, 3, 2, nullptr), 1)).hasSecondIfd);
    const auto plain = photoMarkers (exifPayload (1, 300, 300), rgbProfile(), "<x/>");
    // The result is not needed: this maker adds to the same counter, which would become 2 if it
    // were called for a block without a thumbnail.
    PictureMetadata::forSavedPicture (plain, 3, 2, [&] { ++thumbnailsMade; return juce::MemoryBlock(); });
    EXPECT_EQ (thumbnailsMade, 1);
}

TEST (PictureMetadata, PhotoshopThumbnailsLeaveTheImageResourcesAndTheRestStays)
{
    // Builds one image resource: signature, big-endian id, empty name padded to two bytes,
    // four-byte length, data. The length leaves out the byte that pads odd data, so "caption" is
    // stored as length 7 but takes 12 + 7 + 1 = 20 bytes. Only the low two length bytes are
    // filled, so data must stay below 65536 bytes.
    const auto resource = [] (std::uint16_t id, const std::string& data)
    {
        Bytes b { '8', 'B', 'I', 'M', (std::uint8_t) (id >> 8), (std::uint8_t) id, 0, 0,
                  0, 0, (std::uint8_t) (data.size() >> 8), (std::uint8_t) data.size() };
        b.insert (b.end(), data.begin(), data.end());
        if (data.size() % 2 != 0)
            b.push_back (0);
        return b;
    };
    const auto block = [] (std::initializer_list<Bytes> resources)
    {
        Bytes b { 'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0 };
        for (const auto& r : resources)
            b.insert (b.end(), r.begin(), r.end());
        return b;
    };

    const auto iptc = resource (0x0404, "caption");
    const auto withThumbnail = block ({ iptc, resource (0x040c, "old photo"), resource (0x0409, "older") });
    auto broken = withThumbnail;
    // Index 14 skips the block's identifier and 11 is the low byte of the first resource's length,
    // which goes from 7 to 255 in a block of 74 bytes.
    broken[14 + 11] = 0xff;   // the first resource claims more than the block holds

    // The intact block loses both thumbnail resources and keeps the caption. The broken one cannot
    // be walked past its first resource, so it is expected back unchanged, thumbnails included,
    // rather than cut at a guessed place.
    for (const auto& [payload, expected] : { std::pair { withThumbnail, block ({ iptc }) }, std::pair { broken, broken } })
    {
        juce::NamedValueSet properties;
        properties.set (JpegMarkers::codeKey (1), 0xed);
        JpegMarkers::setPayload (properties, 1, payload.data(), payload.size());
        properties.set ("markerCount", 1);

        const auto saved = PictureMetadata::forSavedPicture (properties, 3, 2, nullptr);
        ASSERT_EQ (JpegMarkers::getCount (saved), 1);
        EXPECT_EQ (JpegMarkers::getPayload (saved, 1), juce::MemoryBlock (expected.data(), expected.size()));
    }
}
