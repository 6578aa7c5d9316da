#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegMarkers.h"

#include "CodecTestHelpers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace CodecTestHelpers;

namespace
{
    /** An APP1 Exif payload whose first IFD holds two entries, the orientation second, of the
        type given (a LONG holds it in four bytes, anything else in the first two).
    */
    std::string makeExif (bool bigEndian, int orientation, std::uint16_t type = 3)
    {
        std::string s ("Exif\0\0", 6);
        auto put16 = [&] (std::uint16_t v) {
            if (bigEndian) { s += (char) (v >> 8); s += (char) (v & 0xff); }
            else           { s += (char) (v & 0xff); s += (char) (v >> 8); }
        };
        auto put32 = [&] (std::uint32_t v) {
            if (bigEndian) { put16 ((std::uint16_t) (v >> 16)); put16 ((std::uint16_t) v); }
            else           { put16 ((std::uint16_t) v); put16 ((std::uint16_t) (v >> 16)); }
        };

        s += bigEndian ? "MM" : "II";
        put16 (42);
        put32 (8);
        put16 (2);
        put16 (0x010f); put16 (2); put32 (4); put32 (0x41424300);      // Make, "ABC"
        put16 (0x0112); put16 (type); put32 (1);

        if (type == 4 || type == 9)
            put32 ((std::uint32_t) orientation);
        else
            { put16 ((std::uint16_t) orientation); put16 (0); }

        put32 (0);
        return s;
    }

    /** How an orientation tag is stored: the standard's SHORT, or a LONG, SSHORT or SLONG as
        some writers store it, in either byte order; all are read alike. */
    struct Form { std::uint16_t type; bool bigEndian; };
    constexpr Form everyForm[] = { { 3, false }, { 3, true }, { 4, false }, { 4, true },
                                   { 8, false }, { 8, true }, { 9, false }, { 9, true } };

    const char* typeName (std::uint16_t type)
    {
        return type == 3 ? " SHORT" : type == 4 ? " LONG" : type == 8 ? " SSHORT" : " SLONG";
    }
}

TEST (ExifOrientation, SharedOrientationSetReadsTheNumberInItsName)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    const auto folder = TestFiles::fixture ("exif-orientation");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.jpg");
    ASSERT_EQ (files.size(), 18);

    for (const auto& file : files)
    {
        const int expected = file.getFileNameWithoutExtension().fromLastOccurrenceOf ("_", false, false).getIntValue();
        juce::NamedValueSet properties;
        auto picture = loadPictureFile (file, &properties);
        ASSERT_TRUE (picture) << file.getFileName();
        EXPECT_EQ (ExifOrientation::readFromProperties (properties), expected) << file.getFileName();
    }
}

TEST (ExifOrientation, AJpegFileReadsTheOrientationItsExifBlockHolds)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("photo.jpg");

    for (const auto form : everyForm)
        for (int orientation = 0; orientation <= 8; ++orientation)
        {
            auto image = makeFrameworkPicture (16, 8, juce::Image::RGB);
            const auto exif = makeExif (form.bigEndian, orientation, form.type);

            if (orientation != 0)
            {
                image.getProperties()->set ("markerCount", 1);
                image.getProperties()->set ("Marker1", 0xe1);
                JpegMarkers::setPayload (*image.getProperties(), 1, exif.data(), exif.size());
            }

            JPEGImageFormat jpeg;
            const auto bytes = encode (jpeg, image);
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

            juce::NamedValueSet properties;
            ASSERT_TRUE (loadPictureFile (file, &properties)) << orientation;
            EXPECT_EQ (ExifOrientation::readFromProperties (properties), orientation)
                << orientation << (form.bigEndian ? " big-endian" : "") << typeName (form.type);
        }
}

TEST (ExifOrientation, ResetWritesOneInEitherByteOrderAndLeavesTheRestAlone)
{
    for (const auto form : everyForm)
    {
        for (int orientation = 1; orientation <= 8; ++orientation)
        {
            auto payload = makeExif (form.bigEndian, orientation, form.type);
            const auto before = payload;
            EXPECT_EQ (ExifOrientation::readFromPayload (payload.data(), payload.size()), orientation);
            ASSERT_TRUE (ExifOrientation::resetInPayload (payload.data(), payload.size()));
            EXPECT_EQ (ExifOrientation::readFromPayload (payload.data(), payload.size()), 1);

            int changedBytes = 0;

            for (std::size_t i = 0; i < payload.size(); ++i)
                changedBytes += payload[i] != before[i] ? 1 : 0;

            EXPECT_LE (changedBytes, 1) << typeName (form.type);
        }
    }
}

TEST (ExifOrientation, MalformedPayloadsGiveZeroAndAreNotTouched)
{
    const auto good = makeExif (false, 6);
    std::vector<std::string> bad = {
        "", "Exif", "JFIF\0\0II*\0\x08\0\0\0",
        makeExif (false, 6, 5),                                  // RATIONAL: no integer
        std::string ("Exif\0\0XX*\0\x08\0\0\0", 14),
        std::string ("Exif\0\0II*\0\xff\xff\xff\x7f", 14),        // IFD far outside
        std::string ("Exif\0\0II*\0\x08\0\0\0\xff\xff", 16),      // 65535 entries, none present
    };

    for (std::size_t cut = 0; cut < good.size() - 4; ++cut)     // every prefix that loses the entry
        bad.push_back (good.substr (0, cut));

    for (auto& payload : bad)
    {
        const auto before = payload;
        EXPECT_EQ (ExifOrientation::readFromPayload (payload.data(), payload.size()), 0) << payload.size();
        EXPECT_FALSE (ExifOrientation::resetInPayload (payload.data(), payload.size()));
        EXPECT_EQ (payload, before);
    }

    EXPECT_EQ (ExifOrientation::readFromPayload (nullptr, 100), 0);

    // A well-formed tag holding a value outside 1 to 8 reads as unknown.
    for (const auto& outOfRange : { makeExif (false, 9), makeExif (true, 0) })
        EXPECT_EQ (ExifOrientation::readFromPayload (outOfRange.data(), outOfRange.size()), 0);
}

TEST (ExifOrientation, AValueStoredAnywhereIsReadAsOtherReadersTakeItAndResetInsideItsEntry)
{
    // An entry of several values keeps them at an offset, which a hostile block may place over
    // the TIFF header or the directory itself: the first value is read there (as other readers
    // read it), and the reset makes the entry one value of its own type held inside itself, so
    // the header and the rest stay as they came.
    struct Case { const char* what; std::string payload; int read; };
    const Case cases[] = {
        // Three SHORTs at offset 4: the header's "08 00" reads 8.
        { "over the header", std::string ("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x03\0\0\0\x04\0\0\0\0\0\0\0", 32), 8 },
        // Big-endian, three SHORTs at offset 6: "00 08" reads 8.
        { "over the big-endian header", std::string ("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x03\0\0\0\x06\0\0\0\0", 32), 8 },
        // Two LONGs over the directory's own count and entry: reads 0x01120001, no orientation.
        { "over the directory", std::string ("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x04\0\x02\0\0\0\x08\0\0\0\0\0\0\0", 32), 0 },
        // Two SSHORTs after the directory.
        { "after the directory", std::string ("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x08\0\x03\0\0\0\x1a\0\0\0\0\0\0\0\x06\0\x06\0\x06\0", 38), 6 },
    };

    for (const auto& c : cases)
    {
        auto payload = c.payload;
        EXPECT_EQ (ExifOrientation::readFromPayload (payload.data(), payload.size()), c.read) << c.what;
        ASSERT_TRUE (ExifOrientation::resetInPayload (payload.data(), payload.size())) << c.what;
        EXPECT_EQ (ExifOrientation::readFromPayload (payload.data(), payload.size()), 1) << c.what;

        // Only the entry (its count and value) changed: 6 + 10 to 6 + 22.
        for (std::size_t i = 0; i < payload.size(); ++i)
        {
            const bool inEntry = i >= 6 + 10 && i < 6 + 22;
            EXPECT_TRUE (inEntry || payload[i] == c.payload[i]) << c.what << " byte " << i;
        }

        std::uint32_t count = 0;
        const bool big = payload[6] == 'M';

        for (int b = 0; b < 4; ++b)
            count |= (std::uint32_t) (std::uint8_t) payload[6 + 14 + (std::size_t) b] << (8 * (big ? 3 - b : b));

        EXPECT_EQ (count, 1u) << c.what;
    }
}

TEST (ExifOrientation, ResetInPropertiesSurvivesSavingTheJpeg)
{
    auto image = makeFrameworkPicture (8, 8, juce::Image::RGB);
    auto& props = *image.getProperties();
    const auto exif = makeExif (true, 6);
    props.set ("markerCount", 2);
    props.set ("Marker1", 0xe2);
    JpegMarkers::setPayload (props, 1, "ICC_PROFILE", 11);
    props.set ("Marker2", 0xe1);
    JpegMarkers::setPayload (props, 2, exif.data(), exif.size());

    EXPECT_EQ (ExifOrientation::readFromProperties (props), 6);
    EXPECT_TRUE (ExifOrientation::resetInProperties (props));
    EXPECT_EQ (ExifOrientation::readFromProperties (props), 1);

    JPEGImageFormat jpeg;
    const auto back = decode (jpeg, encode (jpeg, image));
    EXPECT_EQ (ExifOrientation::readFromProperties (*back.getProperties()), 1);
    EXPECT_FALSE (ExifOrientation::resetInProperties (*makeFrameworkPicture (2, 2, juce::Image::RGB).getProperties()));
}
