/*
 * Checks the raw picture format whose files open with the letters JRA, from the exact bytes
 * written to the pixels read back. Framework pictures are encoded to memory and loaded again,
 * hand-made headers claim impossible sizes, and streams end early. The last test decodes the same
 * bytes whole and reduced and compares the results.
 */
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JraFormat.h"

#include "CodecTestHelpers.h"

#include <gtest/gtest.h>

using namespace CodecTestHelpers;

TEST (JraFormat, LayoutSizesAndRoundTripKeepPixelMemory)
{
    RAWJuceImageFormat jra;

    struct Case { juce::Image::PixelFormat format; std::size_t size; bool alpha; };
    // The header takes 15 bytes: three letters and three 32-bit integers. Rows are padded to a
    // multiple of four, so five RGB pixels fill 16 bytes and the file is 15 + 2 x 16 = 47; five
    // ARGB pixels fill 20, giving 15 + 2 x 20 = 55.
    const Case cases[] = { { juce::Image::RGB, 47, false }, { juce::Image::ARGB, 55, true } };

    for (const auto& c : cases)
    {
        const auto image = makeFrameworkPicture (5, 2, c.format);
        const auto bytes = encode (jra, image);
        ASSERT_EQ (bytes.getSize(), c.size);

        const auto* b = static_cast<const std::uint8_t*> (bytes.getData());
        EXPECT_EQ (std::memcmp (b, "JRA", 3), 0);
        EXPECT_EQ (b[3], 5);
        EXPECT_EQ (b[7], 2);
        EXPECT_EQ (b[11], c.alpha ? 1 : 0);

        const auto back = loadImageFromMemory (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (back.isValid());
        EXPECT_EQ (back.getFormat(), c.format);

        const juce::Image::BitmapData in (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (back, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < 2; ++y)
            EXPECT_EQ (std::memcmp (in.getLinePointer (y), out.getLinePointer (y), (std::size_t) (5 * in.pixelStride)), 0);
    }
}

TEST (JraFormat, HostileHeadersAndShortStreams)
{
    auto header = [] (int w, int h, int flag) {
        juce::MemoryOutputStream out;
        out.write ("JRA", 3);
        out.writeInt (w);
        out.writeInt (h);
        out.writeInt (flag);
        return out.getMemoryBlock();
    };

    RAWJuceImageFormat jra;

    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits. Each header is followed by four pixel
    // bytes, so an empty body can't be what causes the refusal.
    for (auto [w, h] : { std::pair<int, int> { 0, 5 }, { 5, -1 }, { -3, -3 }, { 65536, 65536 }, { 0x7fffffff, 2 } })
    {
        juce::MemoryOutputStream out;
        out << header (w, h, 1);
        out.writeInt (0x11223344);
        EXPECT_FALSE (decode (jra, out.getData(), out.getDataSize()).isValid()) << w << " x " << h;
    }

    // No pixel byte at all gives no picture; a short stream gives the rows read, the rest cleared.
    EXPECT_FALSE (decode (jra, header (4, 3, 0)).isValid());

    juce::MemoryOutputStream shortStream;
    shortStream << header (4, 3, 1);
    // A row of four ARGB pixels takes 16 bytes, so 20 bytes fill row 0 and the first pixel of row
    // 1; the cleared pixels start at (1, 1).
    for (int i = 0; i < 20; ++i)
        shortStream.writeByte ((char) 0xff);

    const auto partial = decode (jra, shortStream.getData(), shortStream.getDataSize());
    ASSERT_TRUE (partial.isValid());
    EXPECT_EQ (partial.getPixelAt (3, 0).getARGB(), 0xffffffffu);
    EXPECT_EQ (partial.getPixelAt (0, 1).getARGB(), 0xffffffffu);
    EXPECT_EQ (partial.getPixelAt (1, 1).getARGB(), 0u);
    EXPECT_EQ (partial.getPixelAt (3, 2).getARGB(), 0u);

    // 20 and 10 lie on either side of the 15-byte header, and writing to either stream has to
    // return false.
    FailingOutputStream failing (20);
    EXPECT_FALSE (jra.writeImageToStream (makeFrameworkPicture (5, 2, juce::Image::RGB), failing));
    FailingOutputStream header10 (10);
    EXPECT_FALSE (jra.writeImageToStream (makeFrameworkPicture (5, 2, juce::Image::RGB), header10));
}

// A reduced decode gives what the whole decode and a box average give, with and without alpha,
// whole and cut short.
TEST (JraFormat, AReducedDecodeGivesTheWholeDecodesBoxAverage)
{
    RAWJuceImageFormat jra;

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        const auto bytes = encode (jra, makeFrameworkPicture (53, 31, format));

        for (int i = 1; i <= 8; ++i)
        {
            // The whole RGB file is 15 + 31 x 160 = 4975 bytes, so its first eighth, 621 bytes,
            // ends inside the fourth row.
            const auto size = bytes.getSize() * (std::size_t) i / 8;
            juce::MemoryInputStream wholeIn (bytes.getData(), size, false), reducedIn (bytes.getData(), size, false);
            const auto whole = RAWJuceImageFormat::decodePicture (wholeIn);
            // Starts as the opposite of the expected answer, so the check below passes only if the
            // decoder sets it.
            bool hasAlpha = format == juce::Image::RGB;
            const auto reduced = RAWJuceImageFormat::decodeReducedPicture (reducedIn, 7, hasAlpha);
            const auto what = juce::String (format == juce::Image::RGB ? "RGB" : "ARGB") + " of " + juce::String (size) + " bytes";

            ASSERT_EQ (reduced != nullptr, whole != nullptr) << what;

            if (whole != nullptr)
            {
                EXPECT_TRUE (TestPictures::samePixels (*reduced, *wholeReducedTo (*whole, 7))) << what;
                EXPECT_EQ (hasAlpha, format == juce::Image::ARGB) << what;
            }
        }
    }
}
