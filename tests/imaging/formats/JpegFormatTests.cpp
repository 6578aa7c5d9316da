#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ExtendedXmp.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/PngFormat.h"

#include "CodecTestHelpers.h"
#include "support/ExifFixtures.h"

#include <gtest/gtest.h>

#include <tuple>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <jpeglib.h>

using namespace CodecTestHelpers;

namespace
{
    /** How a test JPEG is made directly with libjpeg (so the reader meets files it did not write). */
    struct JpegRecipe
    {
        int width = 16, height = 8;
        J_COLOR_SPACE input = JCS_RGB;          // JCS_RGB or JCS_CMYK
        J_COLOR_SPACE stored = JCS_YCbCr;       // JCS_YCbCr, JCS_CMYK or JCS_YCCK
        bool jfif = true;
        int densityUnit = 1, densityX = 72, densityY = 72;
        bool adobe = false;
        bool progressive = false;
        int quality = 95;
        std::vector<std::pair<int, std::string>> markers;
        std::vector<std::uint8_t> pixels;       // width x height x components; grey ramp when empty
    };

    juce::MemoryBlock makeJpeg (const JpegRecipe& recipe)
    {
        jpeg_compress_struct cinfo {};
        jpeg_error_mgr err {};
        cinfo.err = jpeg_std_error (&err);
        jpeg_create_compress (&cinfo);

        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&cinfo, &buffer, &size);

        const int components = recipe.input == JCS_CMYK ? 4 : 3;
        cinfo.image_width = (JDIMENSION) recipe.width;
        cinfo.image_height = (JDIMENSION) recipe.height;
        cinfo.input_components = components;
        cinfo.in_color_space = recipe.input;
        jpeg_set_defaults (&cinfo);
        jpeg_set_colorspace (&cinfo, recipe.stored);
        cinfo.write_JFIF_header = recipe.jfif ? TRUE : FALSE;
        cinfo.write_Adobe_marker = recipe.adobe ? TRUE : FALSE;
        cinfo.density_unit = (UINT8) recipe.densityUnit;
        cinfo.X_density = (UINT16) recipe.densityX;
        cinfo.Y_density = (UINT16) recipe.densityY;
        jpeg_set_quality (&cinfo, recipe.quality, TRUE);

        if (recipe.progressive)
            jpeg_simple_progression (&cinfo);

        jpeg_start_compress (&cinfo, TRUE);

        for (const auto& m : recipe.markers)
            jpeg_write_marker (&cinfo, m.first, (const JOCTET*) m.second.data(), (unsigned int) m.second.size());

        std::vector<std::uint8_t> pixels = recipe.pixels;

        if (pixels.empty())
            for (int i = 0; i < recipe.width * recipe.height * components; ++i)
                pixels.push_back ((std::uint8_t) (i * 7));

        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = pixels.data() + (std::size_t) cinfo.next_scanline * (std::size_t) (recipe.width * components);
            jpeg_write_scanlines (&cinfo, &row, 1);
        }

        jpeg_finish_compress (&cinfo);
        jpeg_destroy_compress (&cinfo);

        juce::MemoryBlock block (buffer, size);
        std::free (buffer);
        return block;
    }

    struct Segment
    {
        int code;
        juce::MemoryBlock payload;
    };

    /** The marker segments of a JPEG file up to the first start-of-scan (SOI has no payload). */
    std::vector<Segment> readSegments (const juce::MemoryBlock& file)
    {
        std::vector<Segment> segments;
        const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
        std::size_t pos = 0;

        while (pos + 2 <= file.getSize() && bytes[pos] == 0xff)
        {
            const int code = bytes[pos + 1];

            if (code == 0xd8)
            {
                segments.push_back ({ code, {} });
                pos += 2;
                continue;
            }

            if (pos + 4 > file.getSize())
                break;

            const std::size_t length = (std::size_t) ((bytes[pos + 2] << 8) | bytes[pos + 3]);
            segments.push_back ({ code, juce::MemoryBlock (bytes + pos + 4, length - 2) });

            if (code == 0xda)
                break;

            pos += 2 + length;
        }

        return segments;
    }

    /** The density fields of the JFIF header that a written file starts with (after SOI):
        unit, X density, Y density; all -1 when the second segment is no JFIF APP0. */
    std::array<int, 3> savedJfifDensity (const std::vector<Segment>& segments)
    {
        if (segments.size() < 2 || segments[1].code != 0xe0 || segments[1].payload.getSize() < 12
             || std::memcmp (segments[1].payload.getData(), "JFIF\0", 5) != 0)
            return { -1, -1, -1 };

        const auto* jfif = static_cast<const std::uint8_t*> (segments[1].payload.getData());
        return { jfif[7], (jfif[8] << 8) | jfif[9], (jfif[10] << 8) | jfif[11] };
    }

    const std::string minimalExifPayload = std::string ("Exif\0\0MM\0*\0\0\0\x08\0\0", 16);
    const std::string iccPayload = std::string ("ICC_PROFILE\0\x01\x01", 14) + "profile bytes";
}

TEST (JpegFormat, ReadsJfifDensityPerInchAndPerCentimetre)
{
    struct Case { bool jfif; int unit, x, y, resX, resY; };
    const Case cases[] = {
        { true, 1, 300, 300, 300, 300 },
        { true, 1, 300, 150, 300, 150 },
        { true, 2, 118, 118, 300, 300 },    // per centimetre: x 2.54, rounded
        { true, 2, 609, 609, 1547, 1547 },
        { true, 2, 118, 59, 300, 150 },
        { true, 2, 65535, 65535, 65535, 65535 },
        { true, 2, 1, 1, 72, 72 },          // an aspect ratio only
        { true, 1, 1, 1, 72, 72 },
        { true, 0, 3, 2, 72, 72 },
        { false, 1, 300, 300, 72, 72 },
    };

    JPEGImageFormat jpeg;

    for (const auto& c : cases)
    {
        JpegRecipe recipe;
        recipe.jfif = c.jfif;
        recipe.densityUnit = c.unit;
        recipe.densityX = c.x;
        recipe.densityY = c.y;
        const auto bytes = makeJpeg (recipe);
        const auto image = decode (jpeg, bytes);

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getFormat(), juce::Image::RGB);

        juce::MemoryInputStream in (bytes, false);
        juce::NamedValueSet pictureProps;
        ASSERT_NE (JPEGImageFormat::decodePicture (in, pictureProps), nullptr);

        for (const auto* props : { image.getProperties(), &pictureProps })
        {
            EXPECT_TRUE ((*props)["resX"].isInt());
            EXPECT_EQ ((int) (*props)["resX"], c.resX) << c.unit << " " << c.x;
            EXPECT_EQ ((int) (*props)["resY"], c.resY) << c.unit << " " << c.y;
            EXPECT_FALSE ((bool) props->getWithDefault ("originalImageHadAlpha", true));
        }
    }
}

TEST (JpegFormat, APerCentimetreFileOpenedAndSavedStatesTheSameResolutionPerInch)
{
    TestFiles::ScratchFolder scratch;
    JpegRecipe recipe;
    recipe.densityUnit = 2;
    recipe.densityX = recipe.densityY = 118;
    const auto source = makeJpeg (recipe);
    const auto opened = scratch.getChildFile ("scan.jpg");
    ASSERT_TRUE (opened.replaceWithData (source.getData(), source.getSize()));

    juce::NamedValueSet properties;
    auto picture = loadPictureFile (opened, &properties);
    ASSERT_NE (picture, nullptr);

    const auto saved = scratch.getChildFile ("painted.jpg");
    ASSERT_TRUE (writePictureToFile (*picture, properties, saved).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    const auto segments = readSegments (bytes);
    EXPECT_EQ (savedJfifDensity (segments), (std::array<int, 3> { 1, 300, 300 }));     // dots per inch

    // The opened file's own JFIF marker is not written a second time.
    int app0Count = 0;

    for (const auto& segment : segments)
        app0Count += segment.code == 0xe0 ? 1 : 0;

    EXPECT_EQ (app0Count, 1);
}

TEST (JpegFormat, KeepsMarkersInFileOrderAndWritesThemBackAfterItsOwnJfifHeader)
{
    JpegRecipe recipe;
    recipe.markers = { { JPEG_APP0 + 1, minimalExifPayload }, { JPEG_APP0 + 2, iccPayload }, { JPEG_COM, "a comment" } };
    const auto source = makeJpeg (recipe);

    JPEGImageFormat jpeg;
    auto image = decode (jpeg, source);
    ASSERT_TRUE (image.isValid());
    auto& props = *image.getProperties();
    ASSERT_EQ ((int) props["markerCount"], 4);

    const int codes[] = { 224, 225, 226, 254 };

    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ ((int) props[JpegMarkers::codeKey (k)], codes[k - 1]) << k;

    EXPECT_TRUE (props.contains ("Marker1") && props.contains ("MarkerData4"));
    EXPECT_EQ (JpegMarkers::getPayload (props, 2), juce::MemoryBlock (minimalExifPayload.data(), minimalExifPayload.size()));
    EXPECT_EQ (JpegMarkers::getPayload (props, 4), juce::MemoryBlock ("a comment", 9));

    props.set ("resX", 300);
    props.set ("resY", 150.0);
    const auto saved = readSegments (encode (jpeg, image));
    ASSERT_GE (saved.size(), 6u);

    EXPECT_EQ (saved[0].code, 0xd8);
    EXPECT_EQ (savedJfifDensity (saved), (std::array<int, 3> { 1, 300, 150 }));       // dots per inch
    EXPECT_EQ (saved[2].code, 0xe1);
    EXPECT_EQ (saved[2].payload, juce::MemoryBlock (minimalExifPayload.data(), minimalExifPayload.size()));
    EXPECT_EQ (saved[3].code, 0xe2);
    EXPECT_EQ (saved[4].code, 0xfe);
    EXPECT_EQ (saved[5].code, 0xdb);                        // then the tables

    int app0Count = 0;

    for (const auto& s : saved)
        app0Count += s.code == 0xe0 ? 1 : 0;

    EXPECT_EQ (app0Count, 1);
}

// A photo's markers (a 196 MB file of comments once cost five times that) are held once: copies
// of its properties and a save's properties share the bytes, and the writer sends them as they are.
TEST (JpegFormat, KeptMarkersOfAnySizeAreHeldOnceAndWrittenBackByteForByte)
{
    std::string full (JpegMarkers::maxPayloadBytes, '\0'), other (JpegMarkers::maxPayloadBytes, '\0');
    for (std::size_t i = 0; i < full.size(); ++i)
    {
        full[i] = (char) (i * 31 + 7);
        other[i] = (char) (i * 13 + 1);
    }

    JpegRecipe recipe;
    recipe.markers = { { JPEG_COM, full }, { JPEG_APP0 + 15, "" }, { JPEG_APP0 + 1, other }, { JPEG_COM, "tail" } };
    JPEGImageFormat jpeg;
    auto image = decode (jpeg, makeJpeg (recipe));
    ASSERT_TRUE (image.isValid());
    const auto& props = *image.getProperties();
    ASSERT_EQ (JpegMarkers::getCount (props), 5);

    const auto copy = props;
    const auto saved = PictureMetadata::forSavedPicture (copy, 16, 8, nullptr);
    std::vector<const std::uint8_t*> held, shared;
    JpegMarkers::forEach (props, [&] (const JpegMarkers::Marker& m) { held.push_back (m.data); return true; });
    JpegMarkers::forEach (saved, [&] (const JpegMarkers::Marker& m) { shared.push_back (m.data); return true; });
    EXPECT_EQ (shared, held) << "a save's properties hold the opened photo's bytes, not copies";

    const auto written = readSegments (encode (jpeg, image));
    ASSERT_GE (written.size(), 7u);
    EXPECT_EQ (written[1].code, 0xe0);    // the writer's own JFIF header

    for (std::size_t i = 0; i < recipe.markers.size(); ++i)
    {
        const auto& [code, payload] = recipe.markers[i];
        EXPECT_EQ (written[i + 2].code, code) << i;
        EXPECT_EQ (written[i + 2].payload, juce::MemoryBlock (payload.data(), payload.size())) << i;
    }
}

// Each kept marker costs two properties found by name, so a file of a million empty markers once
// took hours to open. Past the kept count the rest are skipped, yet a JFIF header among them still
// gives the resolution, as the library reads it.
TEST (JpegFormat, MarkersPastTheKeptCountAreSkippedAndTheirHeaderFieldsStillRead)
{
    JpegRecipe recipe;
    recipe.jfif = false;
    recipe.markers.assign ((std::size_t) JpegMarkers::maxKeptMarkers + 2, { JPEG_COM, "" });
    recipe.markers.push_back ({ JPEG_APP0, std::string ("JFIF\0\1\2\1\1\x2c\0\x96\0\0", 14) });   // 300 x 150 dpi

    juce::NamedValueSet properties;
    const auto file = makeJpeg (recipe);
    juce::MemoryInputStream in (file, false);
    ASSERT_NE (JPEGImageFormat::decodePicture (in, properties), nullptr);
    EXPECT_EQ (JpegMarkers::getCount (properties), JpegMarkers::maxKeptMarkers);
    EXPECT_EQ ((int) properties["resX"], 300);
    EXPECT_EQ ((int) properties["resY"], 150);
}

// Past the kept count the metadata a save carries on is still kept, each piece once, so a photo's
// Exif after thousands of comments still turns it upright, and no number of markers costs more
// than the count and the pieces. The rest (comments, other blocks, later Exif blocks) is skipped.
TEST (JpegFormat, PastTheKeptCountTheMetadataASaveCarriesIsStillKeptOnce)
{
    const auto exif = [] (int orientation)
    {
        const auto bytes = ExifFixtures::exifPayload (orientation, 0, 0);
        return std::string (bytes.begin(), bytes.end());
    };
    const auto xmp = std::string ("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
    const auto iccChunk = std::string ("ICC_PROFILE\0\1\1", 14) + std::string (200, 'p');

    JpegRecipe recipe;
    recipe.markers.assign ((std::size_t) JpegMarkers::maxKeptMarkers - 1, { JPEG_COM, "" });   // the JFIF header is one more
    recipe.markers.push_back ({ JPEG_APP0 + 1, exif (6) });
    recipe.markers.insert (recipe.markers.end(), 3000, { JPEG_APP0 + 1, exif (3) });
    recipe.markers.push_back ({ JPEG_COM, "late" });
    recipe.markers.push_back ({ JPEG_APP0 + 5, "other" });
    recipe.markers.push_back ({ JPEG_APP0 + 1, xmp });
    recipe.markers.push_back ({ JPEG_APP0 + 2, iccChunk });

    juce::NamedValueSet properties;
    const auto file = makeJpeg (recipe);
    juce::MemoryInputStream in (file, false);
    ASSERT_NE (JPEGImageFormat::decodePicture (in, properties), nullptr);
    ASSERT_EQ (JpegMarkers::getCount (properties), JpegMarkers::maxKeptMarkers + 3);

    const int kept[] = { JPEG_APP0 + 1, JPEG_APP0 + 1, JPEG_APP0 + 2 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ((int) properties[JpegMarkers::codeKey (JpegMarkers::maxKeptMarkers + 1 + i)], kept[i]) << i;

    const auto pieces = PictureMetadata::pieces (properties);
    EXPECT_EQ (ExifOrientation::readFromProperties (properties), 6);
    EXPECT_EQ (pieces.xmp.toString(), "<x:xmpmeta/>");
    EXPECT_EQ (pieces.icc, juce::MemoryBlock (iccChunk.data() + 14, 200));

    // A file of nothing but profile chunks past the count keeps as many as one profile may hold.
    JpegRecipe chunks;
    chunks.markers.assign ((std::size_t) JpegMarkers::maxKeptMarkers, { JPEG_COM, "" });
    chunks.markers.insert (chunks.markers.end(), 1000, { JPEG_APP0 + 2, iccChunk });
    const auto chunkFile = makeJpeg (chunks);
    juce::MemoryInputStream chunkIn (chunkFile, false);
    ASSERT_NE (JPEGImageFormat::decodePicture (chunkIn, properties), nullptr);
    EXPECT_EQ (JpegMarkers::getCount (properties), JpegMarkers::maxKeptMarkers + PictureMetadata::maxIccChunks);
}

namespace
{
    const std::string xmpName ("http://ns.adobe.com/xap/1.0/\0", 29);
    const std::string extensionName ("http://ns.adobe.com/xmp/extension/\0", 35);
    const std::string guid = "2B3F4A1C9D8E7F60514233241506F7E8";

    /** A main XMP packet whose description holds `property` (empty: none). */
    std::string xmpWith (const std::string& property)
    {
        return xmpName + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                         "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" dc:format=\"image/jpeg\""
                       + property + "/></rdf:RDF></x:xmpmeta>";
    }

    /** Extension segment `index` of `count`, each holding 100 bytes of an extension of that GUID. */
    std::string extensionSegment (const std::string& id, int index, int count)
    {
        const auto big32 = [] (std::uint32_t v) { return std::string { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v }; };
        return extensionName + id + big32 ((std::uint32_t) count * 100) + big32 ((std::uint32_t) index * 100)
                + std::string (100, (char) ('a' + index % 26));
    }

    bool startsWith (const juce::MemoryBlock& payload, const std::string& prefix)
    {
        return payload.getSize() >= prefix.size() && std::memcmp (payload.getData(), prefix.data(), prefix.size()) == 0;
    }
}

// An XMP packet too large for one marker names its extension, which follows in segments of its
// own. Past the kept count the packet was kept and its segments skipped, so a save named an
// extension it did not hold. The segments now travel with their packet; where they cannot (met
// before it, or too many), the packet loses its pointer and the kept segments go with it.
// Segments no packet names are kept or skipped as any other marker.
TEST (JpegFormat, AnXmpPacketPastTheKeptCountKeepsItsExtensionOrNamesNone)
{
    const auto pointer = " xmpNote:HasExtendedXMP=\"" + guid + "\"";
    const auto segments = [] (int count, int first = 0)
    {
        std::vector<std::pair<int, std::string>> list;
        for (int i = first; i < count; ++i)
            list.push_back ({ JPEG_APP0 + 1, extensionSegment (guid, i, count) });
        return list;
    };

    struct Case
    {
        const char* what;
        int comments;                                   // before the packet; the JFIF header is one more marker
        std::string packet;
        std::vector<std::pair<int, std::string>> before, after;
        std::string savedPacket;                        // empty: none saved
        int savedSegments;
    };

    const std::string element = "><xmpNote:HasExtendedXMP>\n  " + guid + " </xmpNote:HasExtendedXMP></rdf:Description";
    const auto withElement = [&] (const std::string& body)
    {
        auto packet = xmpWith ("");
        return packet.replace (packet.find ("/></rdf:RDF>"), 2, body);
    };

    const Case cases[] = {
        { "the extension after its packet", JpegMarkers::maxKeptMarkers - 1, xmpWith (pointer), {}, segments (4),
          xmpWith (pointer), 4 },
        { "segments on both sides of the count", JpegMarkers::maxKeptMarkers - 3, xmpWith (pointer), {}, segments (4),
          xmpWith (pointer), 4 },
        { "segments before their packet", JpegMarkers::maxKeptMarkers - 1, xmpWith (pointer), segments (4), {},
          xmpWith (""), 0 },
        { "more segments than are kept past the count", JpegMarkers::maxKeptMarkers - 6, xmpWith (" xmpNote:HasExtendedXMP = '" + guid + "'"),
          {}, segments (ExtendedXmp::maxSegmentsPastCount + 6), xmpWith (""), 0 },
        { "the pointer as an element", JpegMarkers::maxKeptMarkers - 1, withElement (element), segments (2), {},
          withElement ("></rdf:Description"), 0 },
        { "a pointer in a form not taken out", JpegMarkers::maxKeptMarkers - 1,
          withElement ("><xmpNote:HasExtendedXMP rdf:parseType=\"Literal\">" + guid + "</xmpNote:HasExtendedXMP></rdf:Description"),
          segments (2), {}, "", 0 },
    };

    for (const auto& c : cases)
    {
        JpegRecipe recipe;
        recipe.markers.assign ((std::size_t) c.comments, { JPEG_COM, "" });
        recipe.markers.insert (recipe.markers.end(), c.before.begin(), c.before.end());
        recipe.markers.push_back ({ JPEG_APP0 + 1, c.packet });
        recipe.markers.insert (recipe.markers.end(), c.after.begin(), c.after.end());
        recipe.markers.push_back ({ JPEG_APP0 + 1, extensionSegment ("0123456789ABCDEF0123456789ABCDEF", 0, 1) });   // stray

        JPEGImageFormat jpeg;
        auto image = decode (jpeg, makeJpeg (recipe));
        ASSERT_TRUE (image.isValid()) << c.what;
        *image.getProperties() = PictureMetadata::forSavedPicture (*image.getProperties(), 16, 8, nullptr);

        std::vector<juce::MemoryBlock> packets, pieces;

        for (const auto& segment : readSegments (encode (jpeg, image)))
        {
            if (segment.code == JPEG_APP0 + 1 && startsWith (segment.payload, xmpName))
                packets.push_back (segment.payload);
            else if (segment.code == JPEG_APP0 + 1 && startsWith (segment.payload, extensionName))
                pieces.push_back (segment.payload);
        }

        std::vector<juce::MemoryBlock> expectedPackets;
        if (! c.savedPacket.empty())
            expectedPackets.emplace_back (c.savedPacket.data(), c.savedPacket.size());
        EXPECT_EQ (packets, expectedPackets) << c.what;

        EXPECT_EQ ((int) pieces.size(), c.savedSegments) << c.what;

        for (int i = 0; i < c.savedSegments && i < (int) pieces.size(); ++i)
        {
            const auto expected = extensionSegment (guid, i, c.savedSegments);
            EXPECT_EQ (pieces[(std::size_t) i], juce::MemoryBlock (expected.data(), expected.size())) << c.what << ": " << i;
        }
    }
}

// A packet may hold more than one pointer: each is followed past the kept count and checked, so a
// save names no extension it does not hold whole, keeps the pointers to those it holds whole, and
// keeps a pointer that arrived dangling.
TEST (JpegFormat, EveryPointerOfAnXmpPacketIsFollowedAndChecked)
{
    const std::string other = "C0FFEE00112233445566778899AABBCC";
    const auto segments = [] (const std::string& id, int count)
    {
        std::vector<std::pair<int, std::string>> list;
        for (int i = 0; i < count; ++i)
            list.push_back ({ JPEG_APP0 + 1, extensionSegment (id, i, count) });
        return list;
    };

    // The first pointer an attribute, the second an element.
    const auto attribute = " xmpNote:HasExtendedXMP=\"" + guid + "\"";
    const auto element = "><xmpNote:HasExtendedXMP>" + other + "</xmpNote:HasExtendedXMP></rdf:Description";
    const auto packetWith = [&] (bool first, bool second)
    {
        auto packet = xmpWith (first ? attribute : "");
        return second ? packet.replace (packet.find ("/></rdf:RDF>"), 2, element) : packet;
    };

    // The second pointer taken out leaves its description open.
    auto firstOnly = packetWith (true, true);
    firstOnly.replace (firstOnly.find (element), element.size(), "></rdf:Description");

    using Markers = std::vector<std::pair<int, std::string>>;
    const auto join = [] (Markers a, const Markers& b) { a.insert (a.end(), b.begin(), b.end()); return a; };

    struct Case
    {
        const char* what;
        int comments;               // before the packet; the JFIF header is one more marker
        Markers before, after;
        std::string savedPacket;
        Markers savedSegments;
    };

    const int pastTheCount = JpegMarkers::maxKeptMarkers - 1, withinIt = 4;
    const Case cases[] = {
        { "both extensions after the packet", pastTheCount, {}, join (segments (guid, 3), segments (other, 2)),
          packetWith (true, true), join (segments (guid, 3), segments (other, 2)) },
        { "the second's before the packet", pastTheCount, segments (other, 2), segments (guid, 3),
          firstOnly, segments (guid, 3) },
        { "the first's before the packet", pastTheCount, segments (guid, 3), segments (other, 2),
          packetWith (false, true), segments (other, 2) },
        { "the first dangling, the second's before the packet", pastTheCount, segments (other, 2), {},
          firstOnly, {} },
        { "both dangling, every marker kept", withinIt, {}, {}, packetWith (true, true), {} },
    };

    for (const auto& c : cases)
    {
        JpegRecipe recipe;
        recipe.markers.assign ((std::size_t) c.comments, { JPEG_COM, "" });
        recipe.markers.insert (recipe.markers.end(), c.before.begin(), c.before.end());
        recipe.markers.push_back ({ JPEG_APP0 + 1, packetWith (true, true) });
        recipe.markers.insert (recipe.markers.end(), c.after.begin(), c.after.end());

        JPEGImageFormat jpeg;
        auto image = decode (jpeg, makeJpeg (recipe));
        ASSERT_TRUE (image.isValid()) << c.what;
        *image.getProperties() = PictureMetadata::forSavedPicture (*image.getProperties(), 16, 8, nullptr);

        std::vector<std::string> packets, pieces;

        for (const auto& segment : readSegments (encode (jpeg, image)))
        {
            const std::string bytes (static_cast<const char*> (segment.payload.getData()), segment.payload.getSize());

            if (segment.code == JPEG_APP0 + 1 && startsWith (segment.payload, xmpName))
                packets.push_back (bytes);
            else if (segment.code == JPEG_APP0 + 1 && startsWith (segment.payload, extensionName))
                pieces.push_back (bytes);
        }

        EXPECT_EQ (packets, std::vector<std::string> { c.savedPacket }) << c.what;

        std::vector<std::string> expectedPieces;
        for (const auto& segment : c.savedSegments)
            expectedPieces.push_back (segment.second);
        EXPECT_EQ (pieces, expectedPieces) << c.what;
    }
}

TEST (JpegFormat, NoMarkersMeansNoCountAndNoExtraSegments)
{
    JpegRecipe recipe;
    recipe.jfif = false;
    JPEGImageFormat jpeg;
    const auto image = decode (jpeg, makeJpeg (recipe));
    ASSERT_TRUE (image.isValid());
    EXPECT_FALSE (image.getProperties()->contains ("markerCount"));

    const auto saved = readSegments (encode (jpeg, image));
    ASSERT_GE (saved.size(), 3u);
    EXPECT_EQ (saved[1].code, 0xe0);
    EXPECT_EQ (saved[2].code, 0xdb);
}

TEST (JpegFormat, WriterRoundsDpiAndSkipsHeadersAndMalformedMarkers)
{
    struct DpiCase { juce::var dpi; int density; };
    const DpiCase dpiCases[] = { { {}, 72 }, { 299.99927, 300 }, { 72.4, 72 }, { 150.5, 151 }, { 0.2, 1 }, { 1.0e9, 65535 }, { -5, 1 } };
    JPEGImageFormat jpeg;

    for (const auto& c : dpiCases)
    {
        auto image = makeFrameworkPicture (8, 8, juce::Image::RGB);

        if (! c.dpi.isVoid())
            image.getProperties()->set ("resX", c.dpi);

        const auto saved = readSegments (encode (jpeg, image));
        ASSERT_GE (saved.size(), 2u);
        const auto* jfif = static_cast<const std::uint8_t*> (saved[1].payload.getData());
        EXPECT_EQ ((jfif[8] << 8) | jfif[9], c.density) << c.dpi.toString();
        EXPECT_EQ ((jfif[10] << 8) | jfif[11], 72);
    }

    // A PNG at 300 dpi reads as 299.99927 and must still save as a 300-dpi JPEG.
    PNGImageFormat png;
    auto fromPng = makeFrameworkPicture (8, 8, juce::Image::RGB);
    fromPng.getProperties()->set ("resX", 300.0);
    fromPng.getProperties()->set ("resY", 300.0);
    fromPng = decode (png, encode (png, fromPng));
    const auto again = decode (jpeg, encode (jpeg, fromPng));
    EXPECT_EQ ((int) again.getProperties()->getWithDefault ("resX", 0), 300);

    // Kept JFIF and Adobe APP0 are replaced by the library's header; a malformed payload text is
    // written empty; a code that is not APPn or COM is never written; a hostile count stops at
    // the first missing marker.
    auto image = makeFrameworkPicture (8, 8, juce::Image::RGB);
    auto& props = *image.getProperties();
    props.set ("markerCount", 1000000000);
    props.set ("Marker1", 224);
    JpegMarkers::setPayload (props, 1, "JFIF\0\1\2", 7);
    props.set ("Marker2", 224);
    JpegMarkers::setPayload (props, 2, "Adobe-ish", 9);
    props.set ("Marker3", 0xd9);
    JpegMarkers::setPayload (props, 3, "xx", 2);
    props.set ("Marker4", 235);
    props.set ("MarkerData4", "99999999.abc");
    props.set ("Marker5", 236);
    JpegMarkers::setPayload (props, 5, "kept", 4);

    const auto saved = readSegments (encode (jpeg, image));
    ASSERT_GE (saved.size(), 5u);
    EXPECT_EQ (saved[1].code, 0xe0);
    EXPECT_EQ (saved[2].code, 235);
    EXPECT_EQ (saved[2].payload.getSize(), 0u);
    EXPECT_EQ (saved[3].code, 236);
    EXPECT_EQ (saved[3].payload, juce::MemoryBlock ("kept", 4));
    EXPECT_EQ (saved[4].code, 0xdb);
}

TEST (JpegFormat, CmykAndYcckOpenAsRgbWithInkTurnedIntoColour)
{
    // Left half: full black ink; right half: no ink. Adobe files store inverted ink values.
    struct Case { const char* name; J_COLOR_SPACE stored; bool adobe; bool inverted; };
    const Case cases[] = {
        { "plain CMYK", JCS_CMYK, false, false },
        { "Adobe CMYK", JCS_CMYK, true, true },
        { "Adobe YCCK", JCS_YCCK, true, true },
    };

    for (const auto& c : cases)
    {
        JpegRecipe recipe;
        recipe.width = 32;
        recipe.height = 16;
        recipe.input = JCS_CMYK;
        recipe.stored = c.stored;
        recipe.jfif = false;
        recipe.adobe = c.adobe;
        recipe.markers = { { JPEG_APP0 + 1, minimalExifPayload }, { JPEG_APP0 + 2, iccPayload } };

        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                const std::uint8_t k = x < 16 ? 255 : 0;
                const std::uint8_t ink[4] = { 0, 0, 0, k };

                for (auto v : ink)
                    recipe.pixels.push_back (c.inverted ? (std::uint8_t) (255 - v) : v);
            }
        }

        JPEGImageFormat jpeg;
        const auto image = decode (jpeg, makeJpeg (recipe));
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getFormat(), juce::Image::RGB);

        const auto dark = image.getPixelAt (4, 8), light = image.getPixelAt (28, 8);
        EXPECT_LT (dark.getRed() + dark.getGreen() + dark.getBlue(), 3 * 24) << c.name;
        EXPECT_GT (light.getRed() + light.getGreen() + light.getBlue(), 3 * 230) << c.name;

        // The CMYK profile and the Adobe marker do not describe the RGB result; Exif stays.
        const auto& props = *image.getProperties();
        ASSERT_EQ ((int) props.getWithDefault ("markerCount", 0), 1) << c.name;
        EXPECT_EQ ((int) props["Marker1"], 225);
    }
}

TEST (JpegFormat, TruncatedAndOversizedFilesFailCleanly)
{
    JPEGImageFormat jpeg;
    const auto bytes = encode (jpeg, makeFrameworkPicture (96, 64, juce::Image::RGB, 5));
    ASSERT_GT (bytes.getSize(), 1000u);

    for (int i = 1; i <= 20; ++i)
    {
        const auto cut = bytes.getSize() * (std::size_t) i / 21;
        const auto image = decode (jpeg, bytes.getData(), cut);

        if (image.isValid())
        {
            EXPECT_EQ (image.getWidth(), 96);
            EXPECT_EQ (image.getHeight(), 64);
            EXPECT_TRUE (sameColours (image, decode (jpeg, bytes.getData(), cut))) << "not deterministic at " << cut;
        }
    }

    EXPECT_FALSE (decode (jpeg, bytes.getData(), 16).isValid());

    // A frame header claiming 65000 x 65000 is refused before any pixel memory exists.
    auto huge = bytes;
    auto* p = static_cast<std::uint8_t*> (huge.getData());
    bool patched = false;

    for (std::size_t i = 2; i + 9 < huge.getSize(); ++i)
    {
        if (p[i] == 0xff && (p[i + 1] == 0xc0 || p[i + 1] == 0xc2))
        {
            p[i + 5] = 0xfd; p[i + 6] = 0xe8;       // height 65000
            p[i + 7] = 0xfd; p[i + 8] = 0xe8;       // width 65000
            patched = true;
            break;
        }
    }

    ASSERT_TRUE (patched);
    EXPECT_FALSE (decode (jpeg, huge).isValid());

    // After a good decode the stream stands just behind the compressed data.
    juce::MemoryOutputStream withTail;
    withTail.write (bytes.getData(), bytes.getSize());
    withTail.write ("TAIL", 4);
    juce::MemoryInputStream in (withTail.getData(), withTail.getDataSize(), false);
    ASSERT_TRUE (jpeg.decodeImage (in).isValid());
    EXPECT_EQ (in.getPosition(), (juce::int64) bytes.getSize());
}

// The size from the header alone is the decoded picture's size; what the decoder refuses (a cut
// header, a frame far larger than the file) and other formats give false.
TEST (JpegFormat, HeaderSizeMatchesTheDecodedPictureAndRefusesWhatTheDecoderRefuses)
{
    TestFiles::ScratchFolder scratch;
    JPEGImageFormat jpeg;
    const auto bytes = encode (jpeg, makeFrameworkPicture (97, 61, juce::Image::RGB, 3));
    auto huge = bytes;
    auto* p = static_cast<std::uint8_t*> (huge.getData());

    for (std::size_t i = 2; i + 9 < huge.getSize(); ++i)
        if (p[i] == 0xff && p[i + 1] == 0xc0)
        {
            p[i + 5] = 0xfd; p[i + 6] = 0xe8; p[i + 7] = 0xfd; p[i + 8] = 0xe8;   // 65000 x 65000
            break;
        }

    PNGImageFormat png;
    struct Case { const char* name; juce::MemoryBlock bytes; bool readable; };
    const Case cases[] = {
        { "whole.jpg", bytes, true },
        { "header-cut.jpg", juce::MemoryBlock (bytes.getData(), 40), false },
        { "huge.jpg", huge, false },
        { "picture.png", encode (png, makeFrameworkPicture (97, 61, juce::Image::RGB, 3)), false },
    };

    for (const auto& c : cases)
    {
        const auto file = scratch.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        int width = -1, height = -1;
        EXPECT_EQ (readJpegFileSize (file, width, height), c.readable) << c.name;

        if (c.readable)
        {
            const auto picture = loadPictureFile (file);
            ASSERT_NE (picture, nullptr);
            EXPECT_EQ (width, picture->getWidth());
            EXPECT_EQ (height, picture->getHeight());
        }
    }

    int width = 0, height = 0;
    EXPECT_FALSE (readJpegFileSize (scratch.getChildFile ("missing.jpg"), width, height));
}

TEST (JpegFormat, WriterReportsEveryFailedStreamWriteAndDropsAlpha)
{
    JPEGImageFormat jpeg;
    const auto image = makeFrameworkPicture (64, 64, juce::Image::ARGB);
    const auto size = encode (jpeg, image).getSize();
    ASSERT_GT (size, 1000u);

    for (std::size_t limit : { (std::size_t) 0, (std::size_t) 2, (std::size_t) 100, size / 2, size - 1 })
    {
        FailingOutputStream out (limit);
        EXPECT_FALSE (jpeg.writeImageToStream (image, out)) << limit;
    }

    FailingOutputStream enough (size);
    EXPECT_TRUE (jpeg.writeImageToStream (image, enough));

    const auto back = decode (jpeg, encode (jpeg, image));
    ASSERT_TRUE (back.isValid());
    EXPECT_EQ (back.getFormat(), juce::Image::RGB);
    long total = 0;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            total += std::abs ((int) back.getPixelAt (x, y).getGreen() - (int) image.getPixelAt (x, y).getGreen());

    EXPECT_LT (total / (64 * 64), 8);
}

TEST (JpegFormat, HeadersClaimingFarMoreThanTheFileHoldsAreRefusedBeforeDecoding)
{
    // A few hundred bytes whose frame header claims 16384 x 16384 (baseline) or 3072 x 19201
    // (progressive): once minutes and gigabytes, now refused from the header.
    for (const char* name : { "regression-claims-16384x16384.jpg", "regression-progressive-claims-3072x19201.jpg" })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (TestFiles::sourceDir().getChildFile ("fuzz/corpus/fuzz_jpeg_reader").getChildFile (name).loadFileAsData (bytes)) << name;
        ASSERT_LT (bytes.getSize(), 1000u);

        juce::MemoryInputStream in (bytes, false);
        juce::NamedValueSet properties;
        properties.set ("stale", 1);
        EXPECT_EQ (JPEGImageFormat::decodePicture (in, properties), nullptr) << name;
        EXPECT_EQ (properties.size(), 0) << name;
    }

    // The same kind of files at their true size decode.
    for (bool progressive : { false, true })
    {
        JpegRecipe recipe;
        recipe.width = 96;
        recipe.height = 80;
        recipe.progressive = progressive;
        juce::MemoryInputStream in (makeJpeg (recipe), true);
        juce::NamedValueSet properties;
        const auto picture = JPEGImageFormat::decodePicture (in, properties);
        ASSERT_NE (picture, nullptr) << progressive;
        EXPECT_EQ (picture->getWidth(), 96);
        EXPECT_EQ (picture->getHeight(), 80);
    }
}

TEST (JpegFormat, DataEndingBeforeAnEighthOfTheRowsIsRefusedAndLaterEndsAreFilled)
{
    JpegRecipe recipe;
    recipe.width = 64;
    recipe.height = 1024;
    const auto bytes = makeJpeg (recipe);
    const auto segments = readSegments (bytes);

    // The scan data starts behind the start-of-scan segment.
    std::size_t scanStart = 0;

    for (const auto& segment : segments)
        scanStart += segment.code == 0xd8 ? 2 : 4 + segment.payload.getSize();

    const auto scanBytes = bytes.getSize() - scanStart;

    struct Case { double part; bool accepted; };
    const Case cases[] = { { 0.0, false }, { 0.03, false }, { 0.08, false }, { 0.3, true }, { 0.6, true } };

    for (const auto& c : cases)
    {
        const auto cut = scanStart + (std::size_t) (c.part * (double) scanBytes);
        juce::MemoryInputStream in (bytes.getData(), cut, false);
        juce::NamedValueSet properties;
        TruncationRule::RowsRead rows;
        const auto picture = JPEGImageFormat::decodePicture (in, properties, nullptr, &rows);
        EXPECT_EQ (picture != nullptr, c.accepted) << c.part;

        if (picture != nullptr)
        {
            // The rows the data did not reach, said with the picture, are the decoder's flat fill
            // past the block row it was in (16 rows with chroma halved both ways) and the chroma
            // row the next one leans on.
            EXPECT_EQ (rows.height, 1024);
            EXPECT_GE (rows.read * 8, 1024) << c.part;
            EXPECT_LT (rows.read, 1024) << c.part;

            for (int y = rows.read + 32; y < 1024; ++y)
            {
                const auto* row = picture->getRowPointer (y);

                for (int x = 1; x < 64; ++x)
                    ASSERT_EQ (std::memcmp (row, row + x * 4, 4), 0) << c.part << " " << x << ", " << y;
            }
        }
    }

    // A file of several scans cut in a later one says so too; whole, every file reaches every row.
    recipe.progressive = true;
    const auto progressive = makeJpeg (recipe);

    for (const auto& [file, size, endsEarly] : { std::tuple (&progressive, progressive.getSize() * 7 / 10, true),
                                                 std::tuple (&progressive, progressive.getSize(), false),
                                                 std::tuple (&bytes, bytes.getSize(), false) })
    {
        juce::MemoryInputStream in (file->getData(), size, false);
        juce::NamedValueSet properties;
        TruncationRule::RowsRead rows;
        ASSERT_NE (JPEGImageFormat::decodePicture (in, properties, nullptr, &rows), nullptr) << size;
        EXPECT_EQ (rows.height, 1024);
        EXPECT_EQ (rows.endsEarly(), endsEarly) << size << ": " << rows.read;
    }
}

TEST (JpegFormat, PicturePathAndFrameworkPathAgree)
{
    JPEGImageFormat jpeg;
    JpegRecipe recipe;
    recipe.width = 40;
    recipe.height = 24;
    recipe.markers = { { JPEG_APP0 + 1, minimalExifPayload } };
    const auto bytes = makeJpeg (recipe);

    juce::MemoryInputStream in (bytes, false);
    juce::NamedValueSet properties;
    const auto picture = JPEGImageFormat::decodePicture (in, properties);
    ASSERT_NE (picture, nullptr);
    const auto image = decode (jpeg, bytes);
    EXPECT_TRUE (TestPictures::samePixels (*picture, KwImageRgbaBytes (image)));
    EXPECT_TRUE (ExifFixtures::sameProperties (properties, *image.getProperties()));

    // Writing one of our pictures reads its rows in place; the bytes equal the framework path's.
    auto photo = TestPictures::makePhotoLike (33, 17, 4);
    juce::MemoryOutputStream direct;
    ASSERT_TRUE (jpeg.writePicture (*photo, properties, direct));

    auto framework = toSoftwareImage (*photo, false);
    *framework.getProperties() = properties;
    EXPECT_EQ (direct.getMemoryBlock(), encode (jpeg, framework));
    EXPECT_FALSE (jpeg.writePicture (KwImageRgbaBytes(), properties, direct));
}

// A picture big enough to have its pages made ready on another thread while it decodes holds
// every byte libjpeg itself decodes from the file (nothing zeroed behind the decoder).
TEST (JpegFormat, BigPictureHoldsTheBytesLibjpegDecodes)
{
    JpegRecipe recipe;
    recipe.width = 2048;
    recipe.height = 2051;
    const auto file = makeJpeg (recipe);

    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    cinfo.err = jpeg_std_error (&err);
    jpeg_create_decompress (&cinfo);
    jpeg_mem_src (&cinfo, static_cast<const unsigned char*> (file.getData()), (unsigned long) file.getSize());
    jpeg_read_header (&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress (&cinfo);
    std::vector<std::uint8_t> expected ((std::size_t) recipe.width * (std::size_t) recipe.height * 3);

    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = expected.data() + (std::size_t) cinfo.output_scanline * (std::size_t) recipe.width * 3;
        jpeg_read_scanlines (&cinfo, &row, 1);
    }

    jpeg_finish_decompress (&cinfo);
    jpeg_destroy_decompress (&cinfo);

    juce::MemoryInputStream in (file.getData(), file.getSize(), false);
    juce::NamedValueSet properties;
    const auto picture = JPEGImageFormat::decodePicture (in, properties);
    ASSERT_NE (picture, nullptr);
    ASSERT_EQ (picture->getWidth(), recipe.width);
    ASSERT_EQ (picture->getHeight(), recipe.height);
    int differingRows = 0;

    for (int y = 0; y < recipe.height; ++y)
    {
        const std::uint8_t* p = picture->getRowPointer (y);
        const std::uint8_t* e = expected.data() + (std::size_t) y * (std::size_t) recipe.width * 3;
        bool same = true;

        for (int x = 0; x < recipe.width && same; ++x)
            same = p[x * 4] == 255 && p[x * 4 + 1] == e[x * 3] && p[x * 4 + 2] == e[x * 3 + 1] && p[x * 4 + 3] == e[x * 3 + 2];

        differingRows += same ? 0 : 1;
    }

    EXPECT_EQ (differingRows, 0);
}
