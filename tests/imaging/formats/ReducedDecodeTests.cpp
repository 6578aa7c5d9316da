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

#include <zlib.h>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    void putBigEndian32 (Bytes& out, std::uint32_t v)
    {
        for (int shift : { 24, 16, 8, 0 })
            out.push_back ((std::uint8_t) (v >> shift));
    }

    void appendPngChunk (Bytes& out, const char* type, const Bytes& data)
    {
        putBigEndian32 (out, (std::uint32_t) data.size());
        const auto start = out.size();
        out.insert (out.end(), type, type + 4);
        out.insert (out.end(), data.begin(), data.end());
        putBigEndian32 (out, (std::uint32_t) crc32 (0, out.data() + start, (uInt) (out.size() - start)));
    }

    /** An interlaced 8-bit grey PNG of side x side, every pixel `grey`, deflated as it is made. */
    Bytes flatInterlacedPng (int side, std::uint8_t grey)
    {
        Bytes out = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        Bytes header;
        putBigEndian32 (header, (std::uint32_t) side);
        putBigEndian32 (header, (std::uint32_t) side);
        header.insert (header.end(), { 8, 0, 0, 0, 1 });
        appendPngChunk (out, "IHDR", header);

        z_stream z {};
        deflateInit (&z, Z_BEST_SPEED);
        Bytes compressed (1 << 20), row;

        const auto feed = [&] (const Bytes& data, int flush)
        {
            z.next_in = const_cast<Bytef*> (data.data());
            z.avail_in = (uInt) data.size();

            do
            {
                z.next_out = compressed.data();
                z.avail_out = (uInt) compressed.size();
                deflate (&z, flush);
                const auto made = compressed.size() - z.avail_out;

                if (made > 0)
                    appendPngChunk (out, "IDAT", Bytes (compressed.begin(), compressed.begin() + (long) made));
            }
            while (z.avail_out == 0);
        };

        const int startX[] = { 0, 4, 0, 2, 0, 1, 0 }, stepX[] = { 8, 8, 4, 4, 2, 2, 1 };
        const int startY[] = { 0, 0, 4, 0, 2, 0, 1 }, stepY[] = { 8, 8, 8, 4, 4, 2, 2 };

        for (int pass = 0; pass < 7; ++pass)
        {
            const int columns = (side - startX[pass] + stepX[pass] - 1) / stepX[pass];
            const int rows = (side - startY[pass] + stepY[pass] - 1) / stepY[pass];
            row.assign ((std::size_t) columns + 1, grey);
            row[0] = 0;

            for (int r = 0; r < rows; ++r)
                feed (row, Z_NO_FLUSH);
        }

        feed ({}, Z_FINISH);
        deflateEnd (&z);
        appendPngChunk (out, "IEND", {});
        return out;
    }

    /** A side x side GIF of one colour (0x336699): its LZW data names ever longer runs of the
        colour, one new dictionary entry a code, so a picture of any size takes a few bytes.
    */
    Bytes flatGif (int side)
    {
        Bytes out = { 'G', 'I', 'F', '8', '9', 'a', (std::uint8_t) side, (std::uint8_t) (side >> 8),
                      (std::uint8_t) side, (std::uint8_t) (side >> 8), 0x80, 0, 0, 0x33, 0x66, 0x99, 0xff, 0xff, 0xff,
                      ',', 0, 0, 0, 0, (std::uint8_t) side, (std::uint8_t) (side >> 8), (std::uint8_t) side,
                      (std::uint8_t) (side >> 8), 0, 2 };

        constexpr int clearCode = 4, endCode = 5;
        Bytes data;
        std::uint32_t bits = 0;
        int bitCount = 0, width = 3, next = clearCode + 2, previous = -1;
        std::int64_t previousLength = 0, pixelsLeft = (std::int64_t) side * side;

        const auto emit = [&] (int code)
        {
            bits |= (std::uint32_t) code << bitCount;

            for (bitCount += width; bitCount >= 8; bitCount -= 8, bits >>= 8)
                data.push_back ((std::uint8_t) bits);
        };

        emit (clearCode);

        while (pixelsLeft > 0)
        {
            if (previous < 0)
            {
                emit (0);
                previous = 0;
                previousLength = 1;
                --pixelsLeft;
            }
            else if (next == 4096)
            {
                emit (clearCode);
                width = 3;
                next = clearCode + 2;
                previous = -1;
            }
            else
            {
                // The entry not made yet: the previous run and one pixel more.
                emit (next);
                pixelsLeft -= ++previousLength;
                previous = next;

                if (++next == (1 << width) && width < 12)
                    ++width;
            }
        }

        emit (endCode);

        if (bitCount > 0)
            data.push_back ((std::uint8_t) bits);

        for (std::size_t i = 0; i < data.size(); i += 255)
        {
            const auto n = std::min<std::size_t> (255, data.size() - i);
            out.push_back ((std::uint8_t) n);
            out.insert (out.end(), data.begin() + (long) i, data.begin() + (long) (i + n));
        }

        out.insert (out.end(), { 0, ';' });
        return out;
    }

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
    const auto pngBytes = flatInterlacedPng (8192, 0x80);
    const auto gifBytes = flatGif (8192);

    const AddressSpaceLimit::OneArenaChildren oneArena;
    EXPECT_EXIT (reduceWithinAddressSpace (jpegBytes, pngBytes, gifBytes), ::testing::ExitedWithCode (0), "GIF: reduced");
}
