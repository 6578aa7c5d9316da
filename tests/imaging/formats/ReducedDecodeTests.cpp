#include "imaging/formats/ReducedDecode.h"

#include "CodecTestHelpers.h"
#include "imaging/formats/GifFormat.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JraFormat.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/formats/TiffPictureFile.h"
#include "support/AddressSpaceLimit.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    ReducedDecode::Result reducedDecode (const void* data, std::size_t size, int maxEdge)
    {
        juce::MemoryInputStream in (data, size, false);
        return ReducedDecode::decode (in, maxEdge);
    }

    juce::MemoryBlock encoded (juce::ImageFileFormat& format, const KwImageRgbaBytes& picture, bool alpha)
    {
        return CodecTestHelpers::encode (format, toSoftwareImage (picture, alpha));
    }

    /** Holds the address space to what the process uses and 96 MB more, reduces each file to
        600 x 600 and exits 0 when each gives its one colour, saying so for each on stderr.
    */
    [[noreturn]] void reduceWithinAddressSpace (const Bytes& jpegBytes, const Bytes& pngBytes, const Bytes& gifBytes)
    {
        AddressSpaceLimit::holdTo (std::uint64_t (96) << 20);

        struct Case { const char* what; const Bytes& bytes; std::uint32_t colour; };
        const Case cases[] = {
            { "JPEG", jpegBytes, PixelColour::pack (255, 128, 128, 128) },
            { "interlaced PNG", pngBytes, PixelColour::pack (255, 128, 128, 128) },
            { "GIF", gifBytes, PixelColour::pack (255, 0x33, 0x66, 0x99) },
        };
        int good = 0;

        for (const auto& c : cases)
        {
            const auto result = reducedDecode (c.bytes.data(), c.bytes.size(), 600);
            const bool right = result.picture != nullptr && result.picture->getWidth() == 600 && result.picture->getHeight() == 600
                                && result.picture->getPixel (0, 0) == c.colour && result.picture->getPixel (599, 599) == c.colour;
            std::fprintf (stderr, "%s: %s\n", c.what, right ? "reduced" : "failed");
            good += right ? 1 : 0;
        }

        std::_Exit (good == 3 ? 0 : 1);
    }
}

// Every format the program reads by content is reduced, with its transparency said; anything
// else gives nothing.
TEST (ReducedDecode, EveryFormatTheProgramReadsByContentIsReducedToTheEdge)
{
    const auto photo = TestPictures::makePhotoLike (300, 120, 4);
    auto translucent = TestPictures::makePhotoLike (300, 120, 5);
    translucent->setPixel (PixelColour::pack (128, 200, 10, 10), 0, 0);

    PNGImageFormat png;
    JPEGImageFormat jpeg;
    RAWJuceImageFormat jra;
    const auto gif = HostileFiles::gifRedBlue();
    juce::MemoryBlock tiff;
    ASSERT_TRUE (TiffPictureFile::write (*photo, 72.0f, 72.0f, tiff));

    struct Case { const char* what; juce::MemoryBlock bytes; int width, height; bool alpha; };
    const Case cases[] = {
        { "JPEG", encoded (jpeg, *photo, false), 100, 40, false },
        { "PNG", encoded (png, *photo, false), 100, 40, false },
        { "PNG with alpha", encoded (png, *translucent, true), 100, 40, true },
        { "JRA with alpha", encoded (jra, *translucent, true), 100, 40, true },
        { "GIF", juce::MemoryBlock (gif.data(), gif.size()), 2, 1, false },
        { "TIFF", tiff, 0, 0, false },
        { "three bytes", juce::MemoryBlock ("GIF", 3), 0, 0, false },
    };

    for (const auto& c : cases)
    {
        const auto result = reducedDecode (c.bytes.getData(), c.bytes.getSize(), 100);
        ASSERT_EQ (result.picture != nullptr, c.width > 0) << c.what;
        EXPECT_EQ (result.hasAlpha, c.alpha) << c.what;

        if (result.picture != nullptr)
        {
            EXPECT_EQ (result.picture->getWidth(), c.width) << c.what;
            EXPECT_EQ (result.picture->getHeight(), c.height) << c.what;
        }
    }
}

// A picture far above the edge costs the thumbnail, never a picture of its own size: here in a
// process whose address space is held to what it uses and 96 MB more, where each of these files
// decoded whole would need 256 MB or more.
TEST (ReducedDecode, PicturesFarAboveTheEdgeCostAThumbnailInEveryFormat)
{
    if (AddressSpaceLimit::underSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory does not run under an address-space limit";

    const auto jpegBytes = HostileFiles::jpegFlatGrey (16000, 16000);
    const auto pngBytes = HostileFiles::pngInterlacedGrey (8192, 0x80);
    const auto gifBytes = HostileFiles::gifOneColour (8192);

    const AddressSpaceLimit::OneArenaChildren oneArena;
    EXPECT_EXIT (reduceWithinAddressSpace (jpegBytes, pngBytes, gifBytes), ::testing::ExitedWithCode (0), "GIF: reduced");
}

// A PNG or GIF is decoded pixel by pixel, so its cost is the size its header declares; a caller
// bounds that size, and a file beyond the bound is refused before any of its image data is read.
// JPEG and JRA, whose cost their bytes bound, are not held to it.
TEST (ReducedDecode, APngOrGifDeclaringMoreThanTheBoundIsRefusedBeforeItsImageData)
{
    struct Case { const char* what; Bytes within, beyond; juce::int64 dataStart; };
    const Case cases[] = {
        { "PNG", HostileFiles::pngBlack (100, 100), HostileFiles::pngBlack (101, 100), 41 },
        { "GIF", HostileFiles::gifOneColour (100), HostileFiles::gifOneColour (101), 36 },
    };

    for (const auto& c : cases)
    {
        juce::MemoryInputStream within (c.within.data(), c.within.size(), false);
        const auto decoded = ReducedDecode::decode (within, 600, nullptr, 100 * 100);
        ASSERT_NE (decoded.picture, nullptr) << c.what;
        EXPECT_EQ (decoded.picture->getWidth(), 100) << c.what;

        juce::MemoryInputStream beyond (c.beyond.data(), c.beyond.size(), false);
        EXPECT_EQ (ReducedDecode::decode (beyond, 600, nullptr, 100 * 100).picture, nullptr) << c.what;
        EXPECT_LE (beyond.getPosition(), c.dataStart) << c.what << ": no image data is read";

        EXPECT_NE (reducedDecode (c.beyond.data(), c.beyond.size(), 600).picture, nullptr) << c.what << " without a bound";
    }

    const auto jpeg = HostileFiles::jpegFlatGrey (200, 100);
    juce::MemoryInputStream in (jpeg.data(), jpeg.size(), false);
    EXPECT_NE (ReducedDecode::decode (in, 600, nullptr, 100 * 100).picture, nullptr);
}
