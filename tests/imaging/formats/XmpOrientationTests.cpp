/*
 * Pins MD5 digests, the in-place change of a TIFF orientation digit to 1 inside XMP text, and the
 * saving of a packet whose extension is spread over several JPEG markers. The last test builds
 * marker payloads by hand, saves them through PictureMetadata and compares the results byte for
 * byte with payloads built from the corrected text. An extension is named by the MD5 of its bytes,
 * so a changed digit also changes the name in the main packet and in each segment.
 */
#include "imaging/formats/XmpOrientation.h"

#include "imaging/formats/ExtendedXmp.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/Md5.h"
#include "imaging/formats/PictureMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The explicit lengths keep the closing zero byte: 28 characters and the zero make 29, and 34
    // and the zero make 35. Built from the bare literal, each string would stop before it.
    const std::string xmpName ("http://ns.adobe.com/xap/1.0/\0", 29);
    const std::string extensionName ("http://ns.adobe.com/xmp/extension/\0", 35);

    std::string digestText (const std::string& bytes)
    {
        const auto hex = Md5::upperHex (Md5::of (bytes.data(), bytes.size()));
        return std::string (hex.begin(), hex.end());
    }

    // Puts the highest byte first, so 150 becomes 00 00 00 96 in hex; the braces build exactly
    // four characters, zeros included.
    std::string bigEndian32 (std::uint32_t v)
    {
        return { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v };
    }

    // Lays out one extension piece: name, 32-character GUID, length of the whole extension, offset
    // of this piece, then the bytes from `from` up to but not including `to`. The length field is
    // that of `whole`, not of the piece, so a missing piece can be noticed.
    std::string segment (const std::string& guid, const std::string& whole, std::size_t from, std::size_t to)
    {
        return extensionName + guid + bigEndian32 ((std::uint32_t) whole.size()) + bigEndian32 ((std::uint32_t) from)
                + whole.substr (from, to - from);
    }

    // Markers are numbered from 1, and the count goes up last so that the next call takes the
    // following number.
    void addMarker (juce::NamedValueSet& properties, int code, const std::string& payload)
    {
        const int k = JpegMarkers::getCount (properties) + 1;
        properties.set (JpegMarkers::codeKey (k), code);
        JpegMarkers::setPayload (properties, k, payload.data(), payload.size());
        properties.set ("markerCount", k);
    }

    std::vector<std::string> payloads (const juce::NamedValueSet& properties)
    {
        std::vector<std::string> list;
        JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& m)
        {
            list.emplace_back (reinterpret_cast<const char*> (m.data), m.size);
            return true;
        });
        return list;
    }
}

TEST (Md5, DigestsAreTheStandardsOnesAcrossBlockEdges)
{
    // With blocks of 64 bytes, the inputs of 64 and 1000000 bytes (15625 x 64) fill their last
    // block exactly, so the padding needs a block of its own.
    const std::pair<std::string, const char*> cases[] = {
        { "", "D41D8CD98F00B204E9800998ECF8427E" },
        { "abc", "900150983CD24FB0D6963F7D28E17F72" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A" },   // 56 bytes: two padding blocks
        { std::string (64, 'a'), "014842D480B571495A4A0363793F7367" },
        { std::string (1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21" },
    };

    for (const auto& [text, digest] : cases)
        EXPECT_EQ (digestText (text), digest) << text.size();
}

TEST (XmpOrientation, EveryFormOfTheTiffOrientationSaysOneAndNothingElseChanges)
{
    struct Case { std::string before, after; };
    const Case cases[] = {
        { "<rdf:Description tiff:Orientation=\"6\" tiff:Make=\"X\"/>", "<rdf:Description tiff:Orientation=\"1\" tiff:Make=\"X\"/>" },
        { "<rdf:Description\n   tiff:Orientation = '8'/>", "<rdf:Description\n   tiff:Orientation = '1'/>" },
        { "<tiff:Orientation>6</tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>" },
        { "<tiff:Orientation>\n  3\n </tiff:Orientation >", "<tiff:Orientation>\n  1\n </tiff:Orientation >" },
        // A prefix bound to the namespace, and one that is not.
        { "<x xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Orientation=\"5\" crs:Orientation=\"5\"/>",
          "<x xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Orientation=\"1\" crs:Orientation=\"5\"/>" },
        // Two properties in one packet.
        { "<a tiff:Orientation=\"2\"/><tiff:Orientation>7</tiff:Orientation>", "<a tiff:Orientation=\"1\"/><tiff:Orientation>1</tiff:Orientation>" },
        // Left alone: upright already, not one digit, another name, text that is no property,
        // a cut packet.
        { "<a tiff:Orientation=\"1\"/>", "<a tiff:Orientation=\"1\"/>" },
        { "<a tiff:Orientation=\"16\"/><a tiff:Orientation=\"9\"/>", "<a tiff:Orientation=\"16\"/><a tiff:Orientation=\"9\"/>" },
        { "<a tiff:OrientationX=\"6\" tiff:Orientation/>", "<a tiff:OrientationX=\"6\" tiff:Orientation/>" },
        { "<a>tiff:Orientation=\"6\"</a>", "<a>tiff:Orientation=\"6\"</a>" },
        { "<tiff:Orientation>6</tiff:Orient", "<tiff:Orientation>6</tiff:Orient" },
        { "<a tiff:Orientation=\"6", "<a tiff:Orientation=\"6" },
    };

    for (const auto& c : cases)
    {
        auto text = c.before;
        // The result must be true exactly when a byte changed, so an orientation that is already 1
        // gives false. One digit replaces one digit, which lets the text be edited in place
        // without moving anything.
        EXPECT_EQ (XmpOrientation::makeUpright (text.data(), text.size()), c.before != c.after) << c.before;
        EXPECT_EQ (text, c.after);
    }
}

TEST (XmpOrientation, AnExtendedPacketIsRewrittenWholeAndNamedAgainByItsDigest)
{
    // The extension holds the orientation across the edge of two of its three segments; a
    // second extension misses a piece and stays as it came, pointer and all.
    std::string extension = "<x:xmpmeta><rdf:Description><tiff:Orientation>6</tiff:Orientation>";
    extension += std::string (200, ' ') + "</rdf:Description></x:xmpmeta>";
    // The digit is at offset 46 and `split` is 47, so one piece ends with the 6 and the next
    // starts with the closing tag. Only the joined extension shows the whole property.
    const auto split = extension.find (">6<") + 2;
    const auto oldGuid = digestText (extension);
    const std::string cutGuid = "0123456789ABCDEF0123456789ABCDEF";

    const auto mainPacket = xmpName + "<rdf:Description tiff:Orientation=\"6\" xmpNote:HasExtendedXMP=\"" + oldGuid
                             + "\"/><a xmpNote:HasExtendedXMP='" + cutGuid + "'/>";

    juce::NamedValueSet properties;
    addMarker (properties, 0xe1, mainPacket);
    addMarker (properties, 0xe1, segment (oldGuid, extension, split, 150));     // out of order, as a file may hold them
    addMarker (properties, 0xe1, segment (oldGuid, extension, 0, split));
    addMarker (properties, 0xe1, segment (oldGuid, extension, 150, extension.size()));
    // Only 100 of the announced 296 bytes are there. They include the whole orientation element,
    // so a change made piece by piece would show up here.
    addMarker (properties, 0xe1, segment (cutGuid, extension, 0, 100));

    const auto saved = payloads (PictureMetadata::forSavedPicture (properties, 8, 4, nullptr));
    ASSERT_EQ (saved.size(), 5u);

    auto upright = extension;
    upright[upright.find (">6<") + 1] = '1';
    const auto newGuid = digestText (upright);
    ASSERT_NE (newGuid, oldGuid);

    auto expectedMain = mainPacket;
    expectedMain.replace (expectedMain.find ("=\"6\"") + 2, 1, "1");
    // Both names have 32 characters, so the main packet keeps its length.
    expectedMain.replace (expectedMain.find (oldGuid), oldGuid.size(), newGuid);
    EXPECT_EQ (saved[0], expectedMain);
    // Each piece keeps its position, offset and total length; only the GUID and, in the piece that
    // starts at 0, the digit differ.
    EXPECT_EQ (saved[1], segment (newGuid, upright, split, 150));
    EXPECT_EQ (saved[2], segment (newGuid, upright, 0, split));
    EXPECT_EQ (saved[3], segment (newGuid, upright, 150, upright.size()));
    EXPECT_EQ (saved[4], segment (cutGuid, extension, 0, 100));

    // The pointer still names the extension for the reader's tracker.
    ExtendedXmp::Guid named;
    ASSERT_TRUE (ExtendedXmp::pointerGuid (saved[0].data(), saved[0].size(), named));
    EXPECT_EQ (std::string (named.begin(), named.end()), newGuid);
}
