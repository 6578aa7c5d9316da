#include "DocumentFixtures.h"
#include "document/PictureDocument.h"
#include "document/PictureOpener.h"
#include "document/TiffPictureFile.h"
#include "document/WorkingPicture.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/PictureFileWalkers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <tiffio.h>

using namespace DocumentFixtures;

TEST (PictureOpener, ChoosesTheReaderByTheEndOfThePath)
{
    for (const char* p : { "/a/b.tif", "/a/b.TIFF", "/a/b.tifx", "/a/b.Tiff", "/a/btif" })
        EXPECT_TRUE (PictureOpener::isTiffPath (p)) << p;

    for (const char* p : { "/a/b.jpg", "/a/b.png", "/a.tif/b", "/a/b" })
        EXPECT_FALSE (PictureOpener::isTiffPath (p)) << p;

    EXPECT_TRUE (PictureOpener::isJpegPath ("/a/B.JPEG"));
    EXPECT_FALSE (PictureOpener::isJpegPath ("/a/b.jpe"));
}

TEST (PictureOpener, JpegTurnsUprightTakesExifResolutionAndKeepsMarkersWithOrientationOne)
{
    TestFiles::ScratchFolder scratch;

    struct Case { int orientation; std::uint32_t xRes, yRes; bool bigEndian; int width, height; float dpiX, dpiY; std::uint32_t topLeft; };
    const Case cases[] = {
        { 6, 300, 300, false, 32, 64, 300.0f, 300.0f, blue },    // quarter turn clockwise: bottom-left comes to the top-left
        { 8, 240, 0,   true,  32, 64, 240.0f, 240.0f, green },   // anticlockwise; a lone XResolution serves both
        { 3, 0,   0,   false, 64, 32, 72.0f,  72.0f,  white },   // half turn; no Exif resolution: the JFIF 72
        { 2, 0,   150, false, 64, 32, 150.0f, 150.0f, green },   // mirrored left to right
        { 1, 200, 100, false, 64, 32, 200.0f, 100.0f, red },
    };

    for (const auto& c : cases)
    {
        const auto file = scratch.getChildFile ("o" + juce::String (c.orientation) + ".jpg");
        ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (exifPayload (c.orientation, c.xRes, c.yRes, c.bigEndian)), file));

        const auto opened = PictureOpener::open (file);
        ASSERT_NE (opened.fullSize, nullptr) << c.orientation;
        EXPECT_EQ (opened.fullSize->getWidth(), c.width) << c.orientation;
        EXPECT_EQ (opened.fullSize->getHeight(), c.height) << c.orientation;
        EXPECT_TRUE (near (quadrantColour (*opened.fullSize, 0, 0), c.topLeft)) << c.orientation;
        EXPECT_EQ (opened.dpiX, c.dpiX) << c.orientation;
        EXPECT_EQ (opened.dpiY, c.dpiY) << c.orientation;
        EXPECT_EQ (ExifOrientation::readFromProperties (opened.properties), 1) << c.orientation;
        EXPECT_EQ (JpegMarkers::getCount (opened.properties), 5) << "JFIF, Exif, ICC, XMP and the comment are kept";
    }
}

TEST (PictureOpener, TiffKindsOpenWithTheirResolution)
{
    TestFiles::ScratchFolder scratch;

    struct Case { TiffOptions options; float dpi; };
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
        EXPECT_EQ (right & 0xff, c.options.alpha ? 128u : 255u) << n;
        EXPECT_TRUE (near (right | 0xff, white, 2)) << n;

        const auto bytes = PictureFileWalkers::load (file);
        const auto fromMemory = TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize());
        ASSERT_NE (fromMemory.picture, nullptr);
        EXPECT_EQ (std::memcmp (fromMemory.picture->getPixels(), opened.fullSize->getPixels(), opened.fullSize->getByteCount()), 0);
        EXPECT_EQ (fromMemory.dpiX, opened.dpiX);
    }
}

TEST (PictureOpener, TiffHeaderIsTrustedPastAThousandPixelsAByteOnlyWhenItsDataDecodes)
{
    // A header that claims 16000 x 16000 pixels over 16 bytes: refused before any pixel
    // memory is asked for.
    {
        const auto bomb = tiffBomb (16000);
        PixelLimits::ScopedRefusal watch (1);
        EXPECT_EQ (TiffPictureFile::readFromMemory (bomb.data(), bomb.size()).picture, nullptr);
        EXPECT_EQ (PixelLimits::pendingRefusals(), 1) << "pixel memory was asked for";
    }


    // 2048 x 2048 one-bit pixels, all white, deflated to a few hundred bytes: thousands of
    // pixels a file byte, so the reader decodes the data once before it trusts the header.
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("blank.tif");
    const std::uint32_t side = 2048;

    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE (tif, nullptr);
    TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField (tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 1);
    TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) 1);
    TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, side);
    std::vector<std::uint8_t> row (side / 8, 0xff);
    for (std::uint32_t y = 0; y < side; ++y)
        ASSERT_EQ (TIFFWriteScanline (tif, row.data(), y, 0), 1);
    TIFFClose (tif);
    ASSERT_LT (file.getSize() * 1024, (juce::int64) side * side);

    const auto opened = PictureOpener::open (file);
    ASSERT_NE (opened.fullSize, nullptr);
    EXPECT_EQ (opened.fullSize->getWidth(), (int) side);
    EXPECT_EQ (opened.fullSize->getPixel (1000, 2000), 0xffffffffu);

    // The same file with its stored data spoilt is refused, from a file and from memory
    // (libtiff puts the data before the directory).
    auto bytes = PictureFileWalkers::load (file);
    std::memset (static_cast<char*> (bytes.getData()) + 8, 0, 16);
    const auto cut = scratch.getChildFile ("spoilt.tif");
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (PictureOpener::open (cut).fullSize, nullptr);
    EXPECT_EQ (TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize()).picture, nullptr);
}

TEST (PictureOpener, CmykJpegOpensAsRgb)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("cmyk.jpg");
    ASSERT_TRUE (writeCmykJpeg (file, 24, 16));

    const auto opened = PictureOpener::open (file);
    ASSERT_NE (opened.fullSize, nullptr);
    EXPECT_TRUE (near (opened.fullSize->getPixel (12, 8), 0xffff00ffu, 40)) << std::hex << opened.fullSize->getPixel (12, 8);
}

TEST (PictureOpener, SharedConformancePicturesOpenOrAreRefusedCleanly)
{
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
    EXPECT_GE (openedCount, 10);

    // The Exif orientation set: every file opens upright, the same size and colours as number 1
    // (away from the centre, where each file shows its own number).
    for (const char* set : { "Landscape", "Portrait" })
    {
        const auto reference = PictureOpener::open (TestFiles::fixture (juce::String ("exif-orientation/") + set + "_1.jpg"));
        ASSERT_NE (reference.fullSize, nullptr);

        for (int n = 0; n <= 8; ++n)
        {
            const auto opened = PictureOpener::open (TestFiles::fixture (juce::String ("exif-orientation/") + set + "_" + juce::String (n) + ".jpg"));
            ASSERT_NE (opened.fullSize, nullptr) << set << n;
            ASSERT_EQ (opened.fullSize->getWidth(), reference.fullSize->getWidth()) << set << n;
            ASSERT_EQ (opened.fullSize->getHeight(), reference.fullSize->getHeight()) << set << n;

            const int w = opened.fullSize->getWidth(), h = opened.fullSize->getHeight();
            for (const auto& [fx, fy] : { std::pair { 0.1, 0.1 }, { 0.9, 0.1 }, { 0.1, 0.9 }, { 0.9, 0.9 }, { 0.1, 0.5 }, { 0.5, 0.1 } })
                EXPECT_TRUE (near (opened.fullSize->getPixel ((int) (fx * w), (int) (fy * h)),
                                   reference.fullSize->getPixel ((int) (fx * w), (int) (fy * h)), 40)) << set << n << " at " << fx << "," << fy;
        }
    }
}

TEST (PictureOpener, HostileFilesAreRefused)
{
    TestFiles::ScratchFolder scratch;
    auto good = juce::MemoryBlock();
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), {}, scratch.getChildFile ("good.jpg")));
    good = PictureFileWalkers::load (scratch.getChildFile ("good.jpg"));

    juce::Random random (42);
    Bytes noise (4096);
    for (auto& b : noise)
        b = (std::uint8_t) random.nextInt (256);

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
    };

    for (const auto& [name, bytes] : files)
    {
        const auto file = scratch.getChildFile (name);
        ASSERT_TRUE (writeBytes (file, bytes));
        EXPECT_EQ (PictureOpener::open (file).fullSize, nullptr) << name;
    }

    EXPECT_EQ (PictureOpener::open (scratch.get()).fullSize, nullptr) << "a folder";
    EXPECT_EQ (PictureOpener::open (scratch.getChildFile ("missing.png")).fullSize, nullptr);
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
    auto* full = document.getFullSizePicture();
    auto* working = document.getWorkingPicture();
    ASSERT_NE (working, nullptr);
    EXPECT_EQ (working->getWidth(), 1501);
    EXPECT_EQ (working->getHeight(), 731);
    EXPECT_TRUE (PictureDocument::cacheFile().existsAsFile());
    EXPECT_EQ (PictureDocument::cacheFile().getSize(), 4 + 40 * 20 * 4);

    EXPECT_EQ (document.open (bad), PictureDocument::OpenStatus::unreadable);
    EXPECT_EQ (document.open (scratch.get()), PictureDocument::OpenStatus::unreadable);
    EXPECT_EQ (document.getFullSizePicture(), full);
    EXPECT_EQ (document.getWorkingPicture(), working);
    EXPECT_EQ (document.getFile(), good);
    EXPECT_EQ (document.getDpiX(), 300.0f);

    PictureDocument::deleteCacheFile();
    EXPECT_FALSE (PictureDocument::cacheFile().exists());
}

TEST (WorkingPicture, FitsEveryPictureIntoTheWorkingBox)
{
    struct Case { int w, h, ew, eh; };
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
}
