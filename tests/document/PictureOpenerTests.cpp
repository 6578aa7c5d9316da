/*
 * Checks how files become pictures in memory: the reader is picked by content, a JPEG is turned
 * upright and keeps its resolution and markers, and oversized, damaged or non-regular files give a
 * status instead of a picture. Files are made in a scratch folder or come from shared sample sets,
 * then go through PictureOpener; some results go on to PictureSaver and are read back by a
 * separate library. Later tests cover the document that keeps its picture when a new file fails,
 * the size of the working copy, and the rows read of a picture cut short.
 */
#include "DocumentFixtures.h"
#include "document/PictureDocument.h"
#include "document/PictureOpener.h"
#include "document/PictureSaver.h"
#include "imaging/formats/TiffPictureFile.h"
#include "document/WorkingPicture.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/CutPictures.h"
#include "support/HostileFiles.h"
#include "support/PictureFileWalkers.h"
#include "support/PngFixtures.h"
#include "support/SavedMetadata.h"
#include "support/TestPictures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include <tiffio.h>

#include <sys/stat.h>

using namespace DocumentFixtures;

TEST (PictureOpener, ChoosesTheReaderByContentWhateverTheName)
{
    TestFiles::ScratchFolder scratch;

    // A TIFF named ".png" keeps its TIFF resolution.
    const auto tiff = scratch.getChildFile ("scan.png");
    ASSERT_TRUE (writeTiff (tiff, 40, 20, { 8, false, false, 300.0f }));
    const auto fromTiff = PictureOpener::open (tiff);
    ASSERT_NE (fromTiff.fullSize, nullptr);
    EXPECT_EQ (fromTiff.fullSize->getWidth(), 40);
    // The 300 dpi can only come from the TIFF tags, so it shows the misleading name was ignored.
    EXPECT_FLOAT_EQ (fromTiff.dpiX, 300.0f);

    // A JPEG named ".tif" is turned upright from its Exif orientation and keeps its markers.
    const auto jpeg = scratch.getChildFile ("photo.tif");
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (exifPayload (6, 200, 200)), jpeg));
    const auto fromJpeg = PictureOpener::open (jpeg);
    ASSERT_NE (fromJpeg.fullSize, nullptr);
    // Orientation 6 is a quarter turn, so the stored 64 x 32 comes out 32 x 64, and the blue
    // quadrant from the bottom-left is now at the top-left.
    EXPECT_EQ (fromJpeg.fullSize->getWidth(), 32);
    EXPECT_EQ (fromJpeg.fullSize->getHeight(), 64);
    EXPECT_TRUE (near (quadrantColour (*fromJpeg.fullSize, 0, 0), blue));
    EXPECT_EQ (fromJpeg.dpiX, 200.0f);
    // Once the pixels are turned, the kept Exif block has to say 1; a saved copy that still said 6
    // would be turned a second time.
    EXPECT_EQ (ExifOrientation::readFromProperties (fromJpeg.properties), 1);

    // A GIF named ".TIFF".
    const auto gif = scratch.getChildFile ("anim.TIFF");
    ASSERT_TRUE (writeBytes (gif, HostileFiles::gifRedBlue()));
    const auto fromGif = PictureOpener::open (gif);
    ASSERT_NE (fromGif.fullSize, nullptr);
    EXPECT_EQ (fromGif.fullSize->getPixel (1, 0), PixelColour::pack (255, 0, 0, 255));
}

TEST (PictureOpener, JpegTurnsUprightTakesExifResolutionAndKeepsMarkersWithOrientationOne)
{
    TestFiles::ScratchFolder scratch;

    // The stored picture is red, green over blue, white; each orientation brings another two
    // quadrants to the top.
    // Orientation type 3 is the standard's SHORT, 4 a LONG as some writers store it.
    struct Case { int orientation; std::uint32_t xRes, yRes; bool bigEndian; int width, height; float dpiX, dpiY; std::uint32_t topLeft, topRight;
                  std::uint16_t orientationType = 3; };
    // Either direction alone serves for both: 240 and 0 give 240 x 240, 0 and 150 give 150 x 150.
    // Only when both are 0 does the JFIF value stand.
    const Case cases[] = {
        { 6, 300, 300, false, 32, 64, 300.0f, 300.0f, blue, red },      // quarter turn clockwise: bottom-left comes to the top-left
        { 8, 240, 0,   true,  32, 64, 240.0f, 240.0f, green, white },   // anticlockwise; a lone XResolution serves both
        { 3, 0,   0,   false, 64, 32, 72.0f,  72.0f,  white, blue },    // half turn; no Exif resolution: the JFIF 72
        { 2, 0,   150, false, 64, 32, 150.0f, 150.0f, green, red },     // mirrored left to right
        { 1, 200, 100, false, 64, 32, 200.0f, 100.0f, red, green },
        { 4, 0,   0,   true,  64, 32, 72.0f,  72.0f,  blue, white },    // mirrored top to bottom
        { 5, 0,   0,   false, 32, 64, 72.0f,  72.0f,  red, blue },      // mirrored about the diagonal from the top-left
        { 7, 0,   0,   true,  32, 64, 72.0f,  72.0f,  white, green },   // mirrored about the other diagonal
        { 6, 300, 300, false, 32, 64, 300.0f, 300.0f, blue, red, 4 },
        { 8, 0,   0,   true,  32, 64, 72.0f,  72.0f,  green, white, 4 },
        { 4, 0,   0,   false, 64, 32, 72.0f,  72.0f,  blue, white, 4 },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.orientation) + (c.orientationType == 4 ? " as a LONG" : "");
        // The type goes into the name so that the LONG cases do not overwrite the SHORT ones of
        // the same orientation.
        const auto file = scratch.getChildFile ("o" + juce::String (c.orientation) + "-" + juce::String (c.orientationType) + ".jpg");
        ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (exifPayload (c.orientation, c.xRes, c.yRes, c.bigEndian, 0, c.orientationType)), file));

        const auto opened = PictureOpener::open (file);
        ASSERT_NE (opened.fullSize, nullptr) << what;
        EXPECT_EQ (opened.fullSize->getWidth(), c.width) << what;
        EXPECT_EQ (opened.fullSize->getHeight(), c.height) << what;
        // Compared with a tolerance, not for equality, because JPEG is lossy.
        EXPECT_TRUE (near (quadrantColour (*opened.fullSize, 0, 0), c.topLeft)) << what;
        EXPECT_TRUE (near (quadrantColour (*opened.fullSize, 1, 0), c.topRight)) << what;
        EXPECT_EQ (opened.dpiX, c.dpiX) << what;
        EXPECT_EQ (opened.dpiY, c.dpiY) << what;
        EXPECT_EQ (ExifOrientation::readFromProperties (opened.properties), 1) << what;
        EXPECT_EQ (JpegMarkers::getCount (opened.properties), 5) << "JFIF, Exif, ICC, XMP and the comment are kept";
    }
}

TEST (PictureOpener, APhotoTurnedByALongOrientationIsSavedUprightInEveryFormat)
{
    // The photo is stored on its side with orientation 6 as a LONG; opened, it stands upright
    // (blue top-left), and every saved file shows it so to a viewer: the kept Exif block of a
    // JPEG or a PNG says 1, a TIFF says nothing that would turn it.
    TestFiles::ScratchFolder scratch;
    const auto photo = scratch.getChildFile ("photo.jpg");
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (exifPayload (6, 300, 300, false, 0, 4)), photo));

    const auto opened = PictureOpener::open (photo);
    ASSERT_NE (opened.fullSize, nullptr);
    ASSERT_EQ (opened.fullSize->getWidth(), 32);

    // The properties carry the kept markers, the Exif block among them, from the opened file to
    // the saver.
    PictureSaver::Settings settings;
    settings.properties = opened.properties;

    for (const auto& [name, orientation] : { std::pair { "saved.jpg", 1 }, { "saved.png", 1 }, { "saved.tif", 0 } })
    {
        // The saver gets a fresh copy each time, so nothing that one format does to the pixels can
        // reach the next.
        auto copy = opened.fullSize->createCopy();
        const auto file = scratch.getChildFile (name);
        ASSERT_TRUE (PictureSaver::save (*copy, file, settings).wasOk()) << name;

        // Read with Pillow rather than the opener, so an error made the same way in saving and
        // opening cannot cancel out.
        const auto seen = SavedMetadata::readWithPillow (file);
        ASSERT_TRUE (seen.read) << seen.error;
        EXPECT_EQ (seen.width, 32) << name;
        EXPECT_EQ (seen.height, 64) << name;
        // An orientation of 0 stands for a file that names none, which is what the TIFF must give.
        EXPECT_EQ (seen.exifOrientation, orientation) << name;
        ASSERT_EQ (seen.rgba.size(), (std::size_t) 32 * 64 * 4) << name;
        // Four bytes a pixel at column 8, row 8: 4 x (8 x 32 + 8) = 1056. That is well inside the
        // 16 x 32 quadrant, clear of the edges that JPEG blurs.
        const auto* topLeft = seen.rgba.data() + 4 * (8 * 32 + 8);
        EXPECT_TRUE (topLeft[0] < 40 && topLeft[2] > 215) << name << ": the top-left is not blue";
    }
}

TEST (PictureOpener, EveryStoredOrientationTurnsThePhotoAndEveryBlockOfEverySavedFileSaysUpright)
{
    // Editors write the orientation twice, in Exif and in XMP (as an attribute or an element).
    // Whatever form the Exif entry takes (a SSHORT, several values over the TIFF header in
    // either byte order), the photo is turned as other readers turn it, and every saved file
    // says 1 in its Exif (a TIFF says nothing) and in its XMP, so no viewer turns it again.
    const auto overHeader = [] (bool bigEndian)
    {
        // One entry of three SHORTs at offset 4 (6 big-endian): the header's IFD offset, 8.
        const std::string tiff = bigEndian ? std::string ("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x03\0\0\0\x06\0\0\0\0", 26)
                                           : std::string ("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x03\0\0\0\x04\0\0\0\0\0\0\0", 26);
        // The six-byte Exif prefix comes before the TIFF header, and offsets count from that
        // header. Three SHORTs need six bytes, more than the four an entry can hold, so the entry
        // holds an offset instead; it points into the header, where the low half of the directory
        // offset reads as orientation 8. Writing 1 there in place would damage that directory
        // offset. Both strings are given their length, 8 + 2 + 12 + 4 = 26, because they contain
        // zeros.
        Bytes payload { 'E', 'x', 'i', 'f', 0, 0 };
        payload.insert (payload.end(), tiff.begin(), tiff.end());
        return payload;
    };

    const std::string attribute = "<rdf:Description tiff:Orientation=\"6\" tiff:Make=\"Cam\"/>";
    const std::string element = "<rdf:Description><tiff:Orientation>8</tiff:Orientation></rdf:Description>";

    // The stored picture is red, green over blue, white: a quarter turn clockwise (6) brings
    // blue to the top-left, anticlockwise (8) green.
    struct Case { const char* what; Bytes exif; std::string xmp; int width; int topLeftChannel; };
    // topLeftChannel is the channel that must be bright in the top-left pixel: 2 is blue, for a
    // turn by 6, and 1 is green, for a turn by 8. The XMP names the same orientation as the Exif
    // in each row.
    const Case cases[] = {
        { "SHORT 6 and XMP 6", exifPayload (6, 300, 300), attribute, 32, 2 },
        { "SSHORT 6", exifPayload (6, 300, 300, true, 0, 8), attribute, 32, 2 },
        { "over the header", overHeader (false), element, 32, 1 },
        { "over the big-endian header", overHeader (true), element, 32, 1 },
    };

    TestFiles::ScratchFolder scratch;

    for (const auto& c : cases)
    {
        const auto photo = scratch.getChildFile ("photo.jpg");
        ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (c.exif, c.xmp), photo)) << c.what;
        const auto opened = PictureOpener::open (photo);
        ASSERT_NE (opened.fullSize, nullptr) << c.what;
        // Both turns swap the sides, so the width is 32 in every row; it shows that a turn took
        // place, not which way.
        EXPECT_EQ (opened.fullSize->getWidth(), c.width) << c.what;

        PictureSaver::Settings settings;
        settings.properties = opened.properties;

        for (const auto& [name, orientation] : { std::pair { "saved.jpg", 1 }, { "saved.png", 1 }, { "saved.tif", 0 } })
        {
            auto copy = opened.fullSize->createCopy();
            const auto file = scratch.getChildFile (name);
            ASSERT_TRUE (PictureSaver::save (*copy, file, settings).wasOk()) << name;

            const auto seen = SavedMetadata::readWithPillow (file);
            ASSERT_TRUE (seen.read) << seen.error;
            EXPECT_EQ (seen.width, c.width) << c.what << " " << name;
            EXPECT_EQ (seen.exifOrientation, orientation) << c.what << " " << name;
            ASSERT_EQ (seen.rgba.size(), (std::size_t) seen.width * (std::size_t) seen.height * 4) << name;
            const auto* topLeft = seen.rgba.data() + 4 * (8 * seen.width + 8);
            // One channel above 128 and the other two not tells blue from green even after JPEG
            // loss.
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ (topLeft[channel] > 128, channel == c.topLeftChannel) << c.what << " " << name << " channel " << channel;

            juce::String xmp;

            // Each format keeps the packet in its own place, so it is fetched by a different
            // route; for a JPEG the file is loaded and the packet taken from its properties.
            if (juce::String (name).endsWith ("png"))
                xmp = SavedMetadata::readPng (file).xmp;
            else if (juce::String (name).endsWith ("tif"))
                xmp = SavedMetadata::readTiff (file).xmp;
            else
            {
                juce::NamedValueSet properties;
                ASSERT_TRUE (loadPictureFile (file, &properties)) << name;
                const auto packet = PictureMetadata::xmpPacket (properties);
                xmp = juce::String::fromUTF8 (static_cast<const char*> (packet.getData()), (int) packet.getSize());
            }

            auto expected = c.xmp;
            // Finds the digit after the word Orientation, which is 11 letters long: the attribute
            // form has an equals sign and a quote in between, so 13, the element form one closing
            // bracket, so 12. Only that digit may change, so the comparison also proves that the
            // rest of the packet, such as the Make entry, is kept.
            expected[expected.find ("Orientation") + (expected.find ("=\"") != std::string::npos ? 13 : 12)] = '1';
            EXPECT_EQ (xmp.toStdString(), expected) << c.what << " " << name;
        }
    }
}

TEST (PictureOpener, ARefusalForSizeSaysSoInEveryFormatWhateverComesBeforeTheSize)
{
    // The shared cap is 2^28 pixels: a header claiming exactly that is refused only for the data
    // that does not back it; one pixel more is too large, and so is a size after 80 KB of
    // metadata. None of it costs pixel memory.
    constexpr std::uint32_t side = 16384, capPixels = 1u << 28;
    constexpr std::uint32_t metadata = 80 * 1024;

    struct Case { const char* name; Bytes bytes; bool tooLarge; };
    // The cases lie on both sides of the limit: 16384 x 16384 is exactly 2^28, one more row adds
    // 16384 pixels, and 20000 x 20000 is 400 million against 268,435,456. The JPEG 65535 wide has
    // few pixels but exceeds libjpeg's limit of 65500 a side, and has to count as too large as
    // well.
    const Case cases[] = {
        { "at the cap.png", pngClaiming (side, side), false },
        { "a row past the cap.png", pngClaiming (side, side + 1), true },
        { "wider than the cap.png", pngClaiming (capPixels + 1, 1), true },
        { "at the cap.jpg", jpegClaiming (side, side), false },
        { "a row past the cap.jpg", jpegClaiming (side, side + 1), true },
        { "past the cap after the metadata.jpg", jpegClaiming (20000, 20000, metadata), true },
        { "wider than libjpeg takes.jpg", jpegClaiming (65535, 1), true },
        { "at the cap.gif", HostileFiles::gifClaiming (side, side, 0), false },
        { "past the cap after the metadata.gif", HostileFiles::gifClaiming (20000, 20000, metadata), true },
        { "at the cap.jra", HostileFiles::jraClaiming (side, side), false },
        { "past the cap.jra", HostileFiles::jraClaiming (20000, 20000), true },
        { "at the cap.tif", HostileFiles::tiffClaimingRawRows (1, capPixels, 16), false },
        { "a pixel past the cap.tif", HostileFiles::tiffClaimingRawRows (1, capPixels + 1, 16), true },
        { "past the cap after the data.tif", HostileFiles::tiffClaimingRawRows (20000, 20000, metadata), true },
    };

    TestFiles::ScratchFolder scratch;
    // Sets up two refusals of pixel memory. A request would use one up, so the count still being 2
    // at the end proves that the headers were judged without asking for any.
    PixelLimits::ScopedRefusal watch (2);

    for (const auto& c : cases)
    {
        const auto file = scratch.getChildFile (c.name);
        ASSERT_TRUE (writeBytes (file, c.bytes));
        const auto opened = PictureOpener::open (file);
        EXPECT_EQ (opened.fullSize, nullptr) << c.name;
        // The status stays ok because the file itself could be read; only its content was refused,
        // and tooLarge tells a refusal for size from one for missing data.
        EXPECT_EQ (opened.fileStatus, RegularFile::Status::ok) << c.name;
        EXPECT_EQ (opened.tooLarge, c.tooLarge) << c.name;
    }

    EXPECT_EQ (PixelLimits::pendingRefusals(), 2) << "pixel memory was asked for";
}

TEST (PictureOpener, TheHeaderGivesTheSizeTheOpenedPictureHasWithoutDecodingIt)
{
    TestFiles::ScratchFolder scratch;
    const auto fileOf = [&] (const char* name, const Bytes& bytes)
    {
        const auto file = scratch.getChildFile (name);
        EXPECT_TRUE (writeBytes (file, bytes)) << name;
        return file;
    };

    // Pictures that open: the header's size is the opened picture's, turned as the opener turns it.
    const auto png = scratch.getChildFile ("wide.png");
    ASSERT_TRUE (PictureSaver::save (*quadrants (40, 20), png, {}).wasOk());
    const auto tiff = scratch.getChildFile ("wide.tif");
    ASSERT_TRUE (writeTiff (tiff, 40, 20, {}));
    std::vector<juce::File> opening { png, tiff, fileOf ("two.gif", HostileFiles::gifRedBlue()) };

    // Orientations 5 to 8 swap the sides, so 64 x 32 must be reported as 32 x 64; 1 and 3 leave it
    // as stored.
    for (const int orientation : { 1, 3, 5, 6, 7, 8 })
    {
        opening.push_back (scratch.getChildFile ("turned " + juce::String (orientation) + ".jpg"));
        ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (exifPayload (orientation, 72, 72)), opening.back()));
    }

    for (const auto& file : opening)
    {
        const auto opened = PictureOpener::open (file);
        ASSERT_NE (opened.fullSize, nullptr) << file.getFileName();
        int width = 0, height = 0;
        EXPECT_TRUE (PictureOpener::readSize (file, width, height)) << file.getFileName();
        EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (opened.fullSize->getWidth(), opened.fullSize->getHeight()))
            << file.getFileName();
    }

    // Headers whose data cannot back them: the size is what the header claims, wherever it
    // stands, and no pixel memory is asked for. Headers the readers refuse give none.
    struct Case { const char* name; Bytes bytes; int width, height; };
    // A width of 0 marks a header that must be refused: readSize returns false and both numbers
    // end at 0. The other files do not hold the data their headers promise, so a right answer can
    // only come from the header.
    const Case cases[] = {
        { "long.png", pngClaiming (70000, 1), 70000, 1 },
        { "tall.tif", HostileFiles::tiffClaimingRawRows (1, 70000, 16), 1, 70000 },
        { "wide after a comment.gif", HostileFiles::gifClaiming (65535, 1, 80 * 1024), 65535, 1 },
        { "wide after the metadata.jpg", jpegClaiming (65500, 2, 80 * 1024), 65500, 2 },
        { "past the cap.png", pngClaiming ((1u << 28) + 1, 1), 0, 0 },
        { "past the cap.tif", HostileFiles::tiffClaimingRawRows (1, (1u << 28) + 1, 16), 0, 0 },
        { "wider than libjpeg takes.jpg", jpegClaiming (65535, 1), 0, 0 },
        { "text.png", { 'h', 'e', 'l', 'l', 'o', '\n' }, 0, 0 },
    };

    // Armed only now, since the pictures opened above needed pixel memory of their own.
    PixelLimits::ScopedRefusal watch (2);

    for (const auto& c : cases)
    {
        const auto file = fileOf (c.name, c.bytes);
        int width = 0, height = 0;
        EXPECT_EQ (PictureOpener::readSize (file, width, height), c.width > 0) << c.name;
        EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (c.width, c.height)) << c.name;
    }

    int width = 0, height = 0;
    EXPECT_FALSE (PictureOpener::readSize (scratch.getChildFile ("missing.png"), width, height));
    EXPECT_EQ (PixelLimits::pendingRefusals(), 2) << "pixel memory was asked for";
}

TEST (PictureOpener, TiffKindsOpenWithTheirResolution)
{
    TestFiles::ScratchFolder scratch;

    struct Case { TiffOptions options; float dpi; };
    // A file written with a resolution of 0 has none of its own and opens at 72.
    const Case cases[] = {
        { { 8, false, false, 0.0f }, 72.0f },
        { { 8, true, false, 300.0f }, 300.0f },
        { { 16, false, false, 150.0f }, 150.0f },
        { { 16, true, true, 0.0f }, 72.0f },
        { { 8, true, true, 96.0f }, 96.0f },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        const auto file = scratch.getChildFile ("t" + juce::String (++n) + ".tif");
        ASSERT_TRUE (writeTiff (file, 40, 20, c.options));

        const auto opened = PictureOpener::open (file);
        ASSERT_NE (opened.fullSize, nullptr) << n;
        EXPECT_EQ (opened.fullSize->getWidth(), 40);
        EXPECT_EQ (opened.fullSize->getHeight(), 20);
        EXPECT_FLOAT_EQ (opened.dpiX, c.dpi) << n;
        EXPECT_FLOAT_EQ (opened.dpiY, c.dpi) << n;
        EXPECT_TRUE (opened.properties.isEmpty());
        EXPECT_EQ (quadrantColour (*opened.fullSize, 0, 0), red) << n;

        // The right half is half transparent in the alpha files; its colours stay straight.
        const auto right = quadrantColour (*opened.fullSize, 1, 1);
        // Alpha is the low byte: 128 for half transparent, 255 for a file with no alpha.
        EXPECT_EQ (right & 0xff, c.options.alpha ? 128u : 255u) << n;
        // Alpha is set to full before comparing, so that only the colours count. White stays near
        // 255; colours still multiplied by alpha would be about 128.
        EXPECT_TRUE (near (right | 0xff, white, 2)) << n;

        // Reading from memory is held to byte equality with reading from the file, with no
        // tolerance, because both decode the same data.
        const auto bytes = PictureFileWalkers::load (file);
        const auto fromMemory = TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize());
        ASSERT_NE (fromMemory.picture, nullptr);
        EXPECT_EQ (std::memcmp (fromMemory.picture->getPixels(), opened.fullSize->getPixels(), opened.fullSize->getByteCount()), 0);
        EXPECT_EQ (fromMemory.dpiX, opened.dpiX);
    }
}

TEST (PictureOpener, CmykJpegOpensAsRgb)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("cmyk.jpg");
    ASSERT_TRUE (writeCmykJpeg (file, 24, 16));

    const auto opened = PictureOpener::open (file);
    ASSERT_NE (opened.fullSize, nullptr);
    // The middle pixel is taken, clear of the edges, with a tolerance of 40, since both the JPEG
    // coding and the change from inks to RGB can shift it. A failure prints in hex so that the
    // channels can be read.
    EXPECT_TRUE (near (opened.fullSize->getPixel (12, 8), 0xffff00ffu, 40)) << std::hex << opened.fullSize->getPixel (12, 8);
}

TEST (PictureOpener, SharedConformancePicturesOpenOrAreRefusedCleanly)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    // PngSuite: every valid file opens at its header's size, every x*.png is refused.
    for (const auto& file : TestFiles::fixture ("pngsuite").findChildFiles (juce::File::findFiles, false, "*.png"))
    {
        const auto opened = PictureOpener::open (file);

        if (file.getFileName().startsWith ("x"))
        {
            EXPECT_EQ (opened.fullSize, nullptr) << file.getFileName();
            continue;
        }

        ASSERT_NE (opened.fullSize, nullptr) << file.getFileName();
        const auto bytes = PictureFileWalkers::load (file);
        // The width stands 16 bytes into a PNG: after 8 of signature, 4 of chunk length and 4 of
        // chunk name. The height comes 4 bytes later; both are big-endian.
        const auto* header = static_cast<const std::uint8_t*> (bytes.getData()) + 16;
        EXPECT_EQ ((std::uint32_t) opened.fullSize->getWidth(), PictureFileWalkers::bigEndian32 (header)) << file.getFileName();
        EXPECT_EQ ((std::uint32_t) opened.fullSize->getHeight(), PictureFileWalkers::bigEndian32 (header + 4)) << file.getFileName();
    }

    // libtiff's pictures (palette, grey, fax, LogLuv, old-style JPEG ...): every file whose
    // directory libtiff can read opens at its tagged size; the others are refused. (Some copies
    // of this set have lost bytes to a line-ending conversion and no longer have a readable
    // directory.)
    int openedCount = 0;
    for (const auto& file : TestFiles::fixture ("tiff").findChildFiles (juce::File::findFiles, false, "*.tiff"))
    {
        const auto opened = PictureOpener::open (file);
        std::uint32_t width = 0, height = 0;

        // libtiff is asked directly and serves as the measure: a file it cannot open leaves the
        // width at 0, and the opener must then refuse it too.
        if (TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "r"))
        {
            TIFFGetField (tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField (tif, TIFFTAG_IMAGELENGTH, &height);
            TIFFClose (tif);
        }

        if (width == 0)
        {
            EXPECT_EQ (opened.fullSize, nullptr) << file.getFileName();
            continue;
        }

        ASSERT_NE (opened.fullSize, nullptr) << file.getFileName();
        EXPECT_EQ ((std::uint32_t) opened.fullSize->getWidth(), width) << file.getFileName();
        EXPECT_EQ ((std::uint32_t) opened.fullSize->getHeight(), height) << file.getFileName();
        ++openedCount;
    }
    // Without this floor the loop would also pass if no file were found or none had a readable
    // directory.
    EXPECT_GE (openedCount, 10);

    // The Exif orientation set: every file opens upright, the same size and colours as number 1
    // (away from the centre, where each file shows its own number).
    for (const char* set : { "Landscape", "Portrait" })
    {
        const auto reference = PictureOpener::open (TestFiles::fixture (juce::String ("exif-orientation/") + set + "_1.jpg"));
        ASSERT_NE (reference.fullSize, nullptr);

        // Runs from 0 to 8, so one file beside the eight standard orientations has to match as
        // well.
        for (int n = 0; n <= 8; ++n)
        {
            const auto opened = PictureOpener::open (TestFiles::fixture (juce::String ("exif-orientation/") + set + "_" + juce::String (n) + ".jpg"));
            ASSERT_NE (opened.fullSize, nullptr) << set << n;
            ASSERT_EQ (opened.fullSize->getWidth(), reference.fullSize->getWidth()) << set << n;
            ASSERT_EQ (opened.fullSize->getHeight(), reference.fullSize->getHeight()) << set << n;

            const int w = opened.fullSize->getWidth(), h = opened.fullSize->getHeight();
            // Positions are fractions of the size, so the same six points serve both sets; four
            // lie near the corners and two near the middle of a side.
            for (const auto& [fx, fy] : { std::pair { 0.1, 0.1 }, { 0.9, 0.1 }, { 0.1, 0.9 }, { 0.9, 0.9 }, { 0.1, 0.5 }, { 0.5, 0.1 } })
                EXPECT_TRUE (near (opened.fullSize->getPixel ((int) (fx * w), (int) (fy * h)),
                                   reference.fullSize->getPixel ((int) (fx * w), (int) (fy * h)), 40)) << set << n << " at " << fx << "," << fy;
        }
    }
}

TEST (PictureOpener, PngsOfEveryKindOpenWithTheirColoursAndDamagedOnesAreRefused)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("picture.png");

    for (const auto& kind : PngFixtures::everyKind())
    {
        const auto what = PngFixtures::describe (kind);
        const auto bytes = PngFixtures::write (kind);
        // One file name serves for every kind, each pass replacing the bytes of the last.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << what;

        const auto opened = PictureOpener::open (file);
        ASSERT_NE (opened.fullSize, nullptr) << what;
        ASSERT_EQ (opened.fullSize->getWidth(), kind.width) << what;
        ASSERT_EQ (opened.fullSize->getHeight(), kind.height) << what;

        // differences returns a text, so an empty one means a match and any other is printed with
        // the failure.
        EXPECT_EQ (PngFixtures::differences (*opened.fullSize, kind), "") << what;
        // PNG stores whole pixels per metre when the unit is 1, so the result is not a round
        // number: 5906 x 0.0254 = 150.0124, for example. A kind without that unit opens at 72.
        EXPECT_NEAR (opened.dpiY, kind.physUnit == 1 ? 150.012 : 72.0, 1.0e-3) << what;
    }

    for (const auto& damaged : PngFixtures::damagedFiles())
    {
        ASSERT_TRUE (file.replaceWithData (damaged.bytes.getData(), damaged.bytes.getSize()));
        const auto opened = PictureOpener::open (file);
        EXPECT_EQ (opened.fullSize, nullptr) << damaged.what;
        EXPECT_EQ (opened.fileStatus, RegularFile::Status::ok) << damaged.what;
    }
}

TEST (PictureOpener, HostileFilesAreRefused)
{
    TestFiles::ScratchFolder scratch;
    auto good = juce::MemoryBlock();
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), {}, scratch.getChildFile ("good.jpg")));
    good = PictureFileWalkers::load (scratch.getChildFile ("good.jpg"));

    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (42);
    Bytes noise (4096);
    for (auto& b : noise)
        b = (std::uint8_t) random.nextInt (256);

    // These fail for different reasons, among them too few bytes, no known format, sizes the data
    // cannot back, strips beyond the end and an unknown compression. The truncated file keeps 40
    // bytes, and the same noise is tried under a PNG and a TIFF name.
    const std::pair<const char*, Bytes> files[] = {
        { "empty.jpg", {} },
        { "truncated.jpg", Bytes ((const std::uint8_t*) good.getData(), (const std::uint8_t*) good.getData() + 40) },
        { "random.png", noise },
        { "text.jpg", Bytes ({ 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n' }) },
        { "bomb.png", pngBomb() },
        { "bomb.jpg", jpegBomb() },
        { "bomb.tif", tiffBomb() },
        { "within-limits-bomb.tif", tiffBomb (16000) },
        { "random.tif", noise },
        { "claims 16384 x 16384.gif", HostileFiles::gifClaiming (16384) },
        { "raw rows it does not hold.tif", HostileFiles::tiffClaimingRawRows (16000, 266 * 1024) },
        { "strips beyond the end.tif", HostileFiles::tiffStripsBeyondTheEnd (1600, true) },
        { "unknown compression.tif", HostileFiles::tiffNoiseUnderCompression (12345, 4096) },
    };

    for (const auto& [name, bytes] : files)
    {
        const auto file = scratch.getChildFile (name);
        ASSERT_TRUE (writeBytes (file, bytes));
        const auto opened = PictureOpener::open (file);
        EXPECT_EQ (opened.fullSize, nullptr) << name;
        EXPECT_EQ (opened.fileStatus, RegularFile::Status::ok) << name;
    }

    // What is not a regular file is refused at once, without being read.
    const auto fifo = scratch.getChildFile ("fifo.jpg");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = scratch.getChildFile ("zero.png");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));

    // Opening a fifo for reading can block until someone writes to it, and /dev/zero never ends,
    // so either could hang a reader that did not check the kind of file first. The link is
    // followed: its target, a device, decides the status.
    for (const auto& file : { fifo, zero, scratch.get() })
    {
        const auto opened = PictureOpener::open (file);
        EXPECT_EQ (opened.fullSize, nullptr) << file.getFileName();
        EXPECT_EQ (opened.fileStatus, RegularFile::Status::notRegularFile) << file.getFileName();
    }

    EXPECT_EQ (PictureOpener::open (scratch.getChildFile ("missing.png")).fileStatus, RegularFile::Status::missing);
}

TEST (PictureDocument, LoadThenSwapKeepsTheOpenDocumentWhenTheNewFileIsUnreadable)
{
    TestFiles::ScratchFolder scratch;
    const auto good = scratch.getChildFile ("good.tif");
    ASSERT_TRUE (writeTiff (good, 40, 20, { 8, false, false, 300.0f }));
    const auto bad = scratch.getChildFile ("bad.jpg");
    bad.replaceWithText ("not a picture");

    PictureDocument document;
    ASSERT_EQ (document.open (good), PictureDocument::OpenStatus::opened);
    // Kept to compare addresses later: a failed open must leave the very same objects in place,
    // not equal copies.
    auto* full = document.getFullSizePicture();
    auto* working = document.getWorkingPicture();
    ASSERT_NE (working, nullptr);
    EXPECT_EQ (working->getWidth(), 1501);
    EXPECT_EQ (working->getHeight(), 731);
    EXPECT_TRUE (PictureDocument::cacheFile().existsAsFile());
    // Four bytes in front of the pixels at four bytes each: 4 + 40 x 20 x 4 = 3204. The cache
    // therefore holds the full-size picture, not the working copy.
    EXPECT_EQ (PictureDocument::cacheFile().getSize(), 4 + 40 * 20 * 4);

    // A text file and a folder are both tried: neither may replace the picture, the file name or
    // the resolution of the open document.
    EXPECT_EQ (document.open (bad), PictureDocument::OpenStatus::unreadable);
    EXPECT_EQ (document.open (scratch.get()), PictureDocument::OpenStatus::unreadable);
    EXPECT_EQ (document.getFullSizePicture(), full);
    EXPECT_EQ (document.getWorkingPicture(), working);
    EXPECT_EQ (document.getFile(), good);
    EXPECT_EQ (document.getDpiX(), 300.0f);

    // The cache file is reached without a document, so it is not tied to this one; it is deleted
    // here so that it does not outlast the test.
    PictureDocument::deleteCacheFile();
    EXPECT_FALSE (PictureDocument::cacheFile().exists());
}

TEST (WorkingPicture, FitsEveryPictureIntoTheWorkingBox)
{
    struct Case { int w, h, ew, eh; };
    // The longest side becomes 1501 and the other is cut down to a whole number: 4000 x 3000 gives
    // 1501 x 1125.75, so 1125. A side is kept at 1 at least, as with 5000 x 1, where only 0.3
    // would be left. A 1 x 1 picture stays as it is.
    const Case cases[] = {
        { 4000, 3000, 1501, 1125 }, { 3000, 4000, 1125, 1501 }, { 800, 600, 1501, 1125 }, { 1501, 1501, 1501, 1501 },
        { 1, 1, 1, 1 }, { 1, 400, 3, 1501 }, { 5000, 1, 1501, 1 }, { 2, 3000, 1, 1501 },
    };

    for (const auto& c : cases)
    {
        const auto size = WorkingPicture::sizeFor (c.w, c.h);
        EXPECT_EQ (size.x, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ (size.y, c.eh) << c.w << "x" << c.h;
    }

    EXPECT_EQ (WorkingPicture::make (KwImageRgbaBytes()), nullptr) << "an empty picture is refused";

    // Another product's box, and the reduction of a full-size picture to a longest side.
    const KwFloatRect box1300 (0.0f, 0.0f, 1300.0f, 1300.0f);
    // With a box of 1300 the longest side is 1301, just as the default box gives 1501: 1 x 400
    // becomes 3.25 x 1301, cut to 3.
    const Case others[] = { { 4000, 3000, 1301, 975 }, { 1, 400, 3, 1301 }, { 700, 1, 1301, 1 } };

    for (const auto& c : others)
    {
        const auto size = WorkingPicture::sizeFor (c.w, c.h, box1300);
        EXPECT_EQ (size, juce::Point<int> (c.ew, c.eh)) << c.w << "x" << c.h;
    }

    auto wide = TestPictures::makePhotoLike (900, 300);
    auto* original = wide.get();
    // The call is given a reference of its own, so wide still holds the picture for the next call.
    // A longest side of exactly 900 fits, and the same object comes back uncopied.
    EXPECT_EQ (WorkingPicture::limitSize (KwRef<KwImageRgbaBytes>::share (original), 900).get(), original) << "it fits: kept";
    // The limit of 450 is half the width of 900, so the height of 300 becomes 150.
    const auto reduced = WorkingPicture::limitSize (std::move (wide), 450);
    ASSERT_NE (reduced, nullptr);
    EXPECT_EQ (reduced->getWidth(), 450);
    EXPECT_EQ (reduced->getHeight(), 150);
}

// A picture cut short opened with its lower rows filled and no word of it. Every reader now
// says how far its data reached: the rows it kept are the whole file's, the rest filled, and a
// whole file reaches every row.
TEST (PictureOpener, EveryReaderSaysHowManyRowsItReadOfAPictureCutShort)
{
    TestFiles::ScratchFolder scratch;

    for (const auto& cut : CutPictures::write (scratch.get()))
    {
        SCOPED_TRACE (cut.file.getFileName());
        ASSERT_NE (cut.whole, nullptr);
        const auto opened = PictureOpener::open (cut.file);
        ASSERT_NE (opened.fullSize, nullptr);
        EXPECT_EQ (opened.rows.height, cut.height);
        EXPECT_EQ (opened.rows.read, cut.rows.read) << "as its reader says";
        // At least an eighth of the rows must have been read, so a reader cannot pass by giving up
        // at the start.
        EXPECT_GE (opened.rows.read * 8, cut.height);
        EXPECT_LT (opened.rows.read, cut.height);
        EXPECT_LT (opened.rows.read, cut.height * 3 / 4) << "about three fifths of the data";

        // The rows said to be read are the whole file's (a JPEG's last block row read may still
        // lean on the next for its colour), and the last row is not.
        const int kept = opened.rows.read - (cut.file.hasFileExtension ("jpg") ? 16 : 0);
        const auto& picture = *opened.fullSize;

        // For a JPEG the last 16 rows read are left out, so if 96 were read, rows 0 to 79 are
        // compared.
        for (int y = 0; y < kept; ++y)
            ASSERT_EQ (std::memcmp (picture.getRowPointer (y), cut.whole->getRowPointer (y), (std::size_t) picture.getWidth() * 4), 0)
                << "row " << y;

        const auto last = cut.height - 1;
        // The last row has to differ; were it equal, the cut would have cost nothing and the row
        // counts above would prove little.
        EXPECT_NE (std::memcmp (picture.getRowPointer (last), cut.whole->getRowPointer (last), (std::size_t) picture.getWidth() * 4), 0);

        // The same file whole reaches every row.
        const auto whole = scratch.getChildFile ("whole" + cut.file.getFileExtension());
        ASSERT_TRUE (whole.replaceWithData (cut.wholeBytes.getData(), cut.wholeBytes.getSize()));
        const auto all = PictureOpener::open (whole);
        EXPECT_EQ (all.rows.read, cut.height);
        EXPECT_EQ (all.rows.height, cut.height);
    }
}
