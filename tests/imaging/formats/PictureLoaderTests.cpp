/*
 * Loads picture files from disk by path and checks which reader takes them, whether they are
 * turned upright and what is refused. Most tests build a picture of four coloured quarters, encode
 * it as JPEG, PNG or TIFF, write it to a scratch folder and load it again; the colours found in
 * the corners then tell which way it was turned. JPEGs get their orientation from an Exif block
 * made by the fixtures. One test damages that block at random, and the last one compares real
 * photographs stored in different orientations.
 */
#include "imaging/formats/PictureLoader.h"

#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/formats/TiffPictureFile.h"
#include "support/ExifFixtures.h"
#include "support/HostileFiles.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Any two of these differ by at least 210 in some channel, so a tolerance of 12 for JPEG
    // losses can't take one for another.
    const std::uint32_t red = PixelColour::pack (255, 230, 20, 20);
    const std::uint32_t green = PixelColour::pack (255, 20, 230, 20);
    const std::uint32_t blue = PixelColour::pack (255, 20, 20, 230);
    const std::uint32_t white = PixelColour::pack (255, 240, 240, 240);

    /** Red, green, blue and white quarters: top left, top right, bottom left, bottom right. */
    KwRef<KwImageRgbaBytes> quadrants (int w, int h)
    {
        auto picture = TestPictures::makeSolid (w, h, white);
        const float l = 0.0f, t = 0.0f, midX = (float) (w / 2), midY = (float) (h / 2);
        // The rectangles stop one short of the middle so that neighbours don't overlap: at 40 x
        // 30, red ends at column 19 and row 14, and green starts at column 20. The bottom right
        // keeps the white of the background.
        KwFloatRect topLeft (l, t, midX - 1, midY - 1), topRight (midX, t, (float) w, midY - 1), bottomLeft (l, midY, midX - 1, (float) h);
        picture->fillRect (topLeft, red);
        picture->fillRect (topRight, green);
        picture->fillRect (bottomLeft, blue);
        return picture;
    }

    juce::MemoryBlock jpeg (const KwImageRgbaBytes& picture, const ExifFixtures::Bytes& exif)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (JPEGImageFormat().writePicture (picture, exif.empty() ? juce::NamedValueSet() : ExifFixtures::jpegMarkers (exif), out));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock jpeg (const KwImageRgbaBytes& picture, int orientation)
    {
        // Orientation 0 stands for a file with no Exif block at all, while 1 writes a block that
        // says the picture is already upright.
        return jpeg (picture, orientation != 0 ? ExifFixtures::exifPayload (orientation, 0, 0) : ExifFixtures::Bytes());
    }

    juce::MemoryBlock png (const KwImageRgbaBytes& picture)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (PNGImageFormat::writePicture (picture, {}, out));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock tiff (const KwImageRgbaBytes& picture)
    {
        juce::MemoryBlock out;
        EXPECT_TRUE (TiffPictureFile::write (picture, 72.0f, 72.0f, out));
        return out;
    }

    juce::String writeFile (const TestFiles::ScratchFolder& folder, const juce::String& name, const void* data, std::size_t size)
    {
        const auto file = folder.getChildFile (name);
        // An existing file of that name is replaced, which lets a loop use one name for all its
        // rounds. The full path is returned because the loader is given absolute paths.
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file.getFullPathName();
    }

    juce::String writeFile (const TestFiles::ScratchFolder& folder, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return writeFile (folder, name, bytes.getData(), bytes.getSize());
    }

    bool near (std::uint32_t a, std::uint32_t b, int tolerance)
    {
        return std::abs (PixelColour::alpha (a) - PixelColour::alpha (b)) <= tolerance
            && std::abs (PixelColour::red (a) - PixelColour::red (b)) <= tolerance
            && std::abs (PixelColour::green (a) - PixelColour::green (b)) <= tolerance
            && std::abs (PixelColour::blue (a) - PixelColour::blue (b)) <= tolerance;
    }
}

TEST (PictureLoader, TurnsAJpegUprightFromItsExifOrientation)
{
    TestFiles::ScratchFolder folder;

    // A quarter turn clockwise brings the bottom-left corner to the top left (a picture large
    // enough to be turned in several row bands).
    const auto large = loadImageFileWithOrientation (writeFile (folder, "large.jpg", jpeg (*quadrants (1600, 1200), 6)));
    ASSERT_NE (large, nullptr);
    EXPECT_EQ (large->getWidth(), 1200);
    EXPECT_EQ (large->getHeight(), 1600);
    EXPECT_TRUE (near (large->getPixel (0, 0), blue, 12));
    EXPECT_TRUE (near (large->getPixel (1199, 0), red, 12));
    EXPECT_TRUE (near (large->getPixel (1199, 1599), green, 12));
    EXPECT_TRUE (near (large->getPixel (0, 1599), white, 12));

    struct Case { int orientation, width, height; std::uint32_t topLeft, topRight; };
    // The two top corners are enough to tell the turns apart. Orientation 3 is a half turn, so the
    // stored bottom right, white, comes to the top left and blue to the top right. Orientation 8
    // turns anticlockwise and brings green to the top left and white to the top right. Only 6 and
    // 8 swap width and height.
    const Case cases[] = {
        { 0, 40, 30, red, green },
        { 1, 40, 30, red, green },
        { 3, 40, 30, white, blue },
        { 6, 30, 40, blue, red },
        { 8, 30, 40, green, white },
        { 2, 40, 30, red, green },      // mirrors are left as stored
        { 4, 40, 30, red, green },
        { 5, 40, 30, red, green },
        { 7, 40, 30, red, green },
    };

    for (const auto& c : cases)
    {
        const auto picture = loadImageFileWithOrientation (writeFile (folder, "small.jpg", jpeg (*quadrants (40, 30), c.orientation)));
        ASSERT_NE (picture, nullptr) << c.orientation;
        EXPECT_EQ (picture->getWidth(), c.width) << c.orientation;
        EXPECT_EQ (picture->getHeight(), c.height) << c.orientation;
        // Sampled one pixel in from the corner, well inside a quarter that is at least 15 pixels
        // wide and high.
        EXPECT_TRUE (near (picture->getPixel (1, 1), c.topLeft, 12)) << c.orientation;
        EXPECT_TRUE (near (picture->getPixel (c.width - 2, 1), c.topRight, 12)) << c.orientation;
    }
}

TEST (PictureLoader, TheNamePicksTheReaderAndTheTurn)
{
    TestFiles::ScratchFolder folder;
    const auto source = quadrants (40, 30);
    const auto turned = jpeg (*source, 6), plainPng = png (*source), plainTiff = tiff (*source);

    enum Expect { refused, asStored, turnedUpright };
    struct Case { const char* name; const juce::MemoryBlock* bytes; Expect expect; };
    // Only the end of the name counts, in any case and even without a dot, as "phototif" and
    // "myjpg" show. A TIFF ending picks libtiff; otherwise the contents pick the reader, so a JPEG
    // named .png still loads. The turn needs both a name ending in jpg or jpeg and an Exif block
    // that asks for it, which is why the same bytes stay as stored under .jpe.
    const Case cases[] = {
        { "photo.TiF", &plainTiff, asStored },
        { "photo.tiff", &plainTiff, asStored },
        { "phototif", &plainTiff, asStored },
        { "photo.png", &plainTiff, refused },          // only libtiff reads a TIFF
        { "photo.tif", &plainPng, refused },           // and libtiff reads nothing else
        { "photo.tiff.png", &plainPng, asStored },
        { "myjpg", &turned, turnedUpright },
        { "photo.JPEG", &turned, turnedUpright },
        { "photo.jpg", &turned, turnedUpright },
        { "photo.jpg.png", &turned, asStored },
        { "photo.jpe", &turned, asStored },
        { "picture.jpg", &plainPng, asStored },        // a PNG named .jpg has no Exif block
    };

    for (const auto& c : cases)
    {
        const auto picture = loadImageFileWithOrientation (writeFile (folder, c.name, *c.bytes));

        if (c.expect == refused)
        {
            EXPECT_EQ (picture, nullptr) << c.name;
            continue;
        }

        ASSERT_NE (picture, nullptr) << c.name;
        // All the turned files hold orientation 6, so upright means 30 wide with blue at the top
        // left, and as stored means 40 wide with red there.
        const bool upright = c.expect == turnedUpright;
        EXPECT_EQ (picture->getWidth(), upright ? 30 : 40) << c.name;
        EXPECT_TRUE (near (picture->getPixel (1, 1), upright ? blue : red, 12)) << c.name;
    }

    // Loading leaves nothing behind: no cache file beside the pictures.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) std::size (cases));
}

TEST (PictureLoader, RefusesWhatCannotBeRead)
{
    TestFiles::ScratchFolder folder;
    EXPECT_EQ (loadImageFileWithOrientation (folder.getChildFile ("missing.jpg").getFullPathName()), nullptr);
    EXPECT_EQ (loadImageFileWithOrientation ("relative/photo.jpg"), nullptr);
    EXPECT_EQ (loadImageFileWithOrientation ({}), nullptr);

    // A folder exists at this path and has a picture's name, so neither of these may be taken as
    // proof of a readable file.
    ASSERT_TRUE (folder.getChildFile ("folder.jpg").createDirectory());
    EXPECT_EQ (loadImageFileWithOrientation (folder.getChildFile ("folder.jpg").getFullPathName()), nullptr);

    // 100000 x 100000 claimed by a few bytes: refused before anything that size is allocated.
    const auto huge = HostileFiles::tiffClaimingRawRows (100000, 64);
    EXPECT_EQ (loadImageFileWithOrientation (writeFile (folder, "huge.tif", huge.data(), huge.size())), nullptr);

    // A cut-off JPEG is refused, whatever its Exif block says.
    const auto whole = jpeg (*quadrants (40, 30), 6);
    EXPECT_EQ (loadImageFileWithOrientation (writeFile (folder, "cut.jpg", whole.getData(), whole.getSize() / 2)), nullptr);
}

TEST (PictureLoader, AnExifBlockOfNoiseLeavesThePictureAsStoredUnlessItStillSaysATurn)
{
    TestFiles::ScratchFolder folder;
    const auto source = quadrants (8, 6);
    // A fixed seed gives the same 40 blocks on every run, so a failing round can be repeated.
    juce::Random random (31);

    for (int i = 0; i < 40; ++i)
    {
        auto exif = ExifFixtures::exifPayload (6, 0, 0, i % 2 == 1);

        // Up to six bytes change, fewer if one position is drawn twice. Positions start at 6,
        // which leaves the identifier at the front of the Exif payload whole.
        for (int k = 0; k < 6; ++k)
            exif[6 + (std::size_t) random.nextInt ((int) exif.size() - 6)] = (std::uint8_t) random.nextInt (256);

        // Every fourth block is also cut, to a length from 6 up to one less than the full size, so
        // it may end anywhere after the identifier but is never empty.
        if (i % 4 == 0)
            exif.resize (6 + (std::size_t) random.nextInt ((int) exif.size() - 6));

        // Noise can leave the orientation intact or change it to another valid value, so the
        // expected result is read from the damaged bytes themselves. The test then checks that the
        // loader agrees with this reader. Only a quarter turn shows in the width, 6 instead of 8;
        // a half turn would pass unseen.
        const int orientation = ExifOrientation::readFromPayload (exif.data(), exif.size());
        const bool quarterTurn = orientation == 6 || orientation == 8;

        const auto picture = loadImageFileWithOrientation (writeFile (folder, "noise.jpg", jpeg (*source, exif)));
        ASSERT_NE (picture, nullptr) << i;
        EXPECT_EQ (picture->getWidth(), quarterTurn ? 6 : 8) << i << " orientation " << orientation;
    }
}

TEST (PictureLoader, TheExifOrientationSetComesOutUpright)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    for (const char* set : { "Landscape", "Portrait" })
    {
        const auto path = [set] (int n) { return TestFiles::fixture (juce::String ("exif-orientation/") + set + "_" + juce::String (n) + ".jpg").getFullPathName(); };
        // File 1 of each set is the yardstick for the others.
        const auto reference = loadImageFileWithOrientation (path (1));
        ASSERT_NE (reference, nullptr);
        const int w = reference->getWidth(), h = reference->getHeight();

        // The mirrored orientations 2, 4, 5 and 7 are left out, since the loader keeps those as
        // stored and they would not match.
        for (int n : { 3, 6, 8 })
        {
            const auto picture = loadImageFileWithOrientation (path (n));
            ASSERT_NE (picture, nullptr) << set << n;
            // The sizes must agree before any pixel is read, because the sample points below are
            // worked out from the reference's width and height and used on both pictures.
            ASSERT_EQ (picture->getWidth(), w) << set << n;
            ASSERT_EQ (picture->getHeight(), h) << set << n;

            // Away from the centre, where each file shows its own number.
            for (const auto& [fx, fy] : { std::pair { 0.1, 0.1 }, { 0.9, 0.1 }, { 0.1, 0.9 }, { 0.9, 0.9 } })
                EXPECT_TRUE (near (picture->getPixel ((int) (fx * w), (int) (fy * h)),
                                   reference->getPixel ((int) (fx * w), (int) (fy * h)), 40)) << set << n;
        }
    }
}
