/*
 * Checks two passes over RGBA pictures: mixing towards a weighted grey and turning the hue. Tiny
 * pictures carry hand-worked values for truncation, clamping, alpha and refused sizes, and larger
 * ones then show that splitting the work into bands changes no byte. The two passes take their
 * pictures in opposite order, desaturateFrom destination first and shiftHueInto source first, and
 * only desaturateFrom leaves its source as it was.
 */
#include "imaging/pixels/ColourAdjustments.h"

#include "imaging/pixels/ColourConversions.h"
#include "PixelPassTesting.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <limits>

using PixelColour::pack;

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;

    Rgba onePixel (std::uint32_t colour) { return TestPictures::makeSolid (1, 1, colour); }

    /** The pixel's hue byte, lightness and saturation on the 0..255 scale (truncating). */
    void hsl255Of (std::uint32_t colour, int& hue, int& lightness, int& saturation)
    {
        // pixelToHsl255 works in place: red, green and blue go in, and hue, lightness and
        // saturation come out, in that order.
        std::uint8_t a = static_cast<std::uint8_t> (PixelColour::red (colour));
        std::uint8_t b = static_cast<std::uint8_t> (PixelColour::green (colour));
        std::uint8_t c = static_cast<std::uint8_t> (PixelColour::blue (colour));
        pixelToHsl255 (a, b, c);
        hue = a; lightness = b; saturation = c;
    }
}

TEST (ColourAdjustments, DesaturateMixesWeightedGrey)
{
    struct Case { const char* name; std::uint32_t source; float wr, wg, wb, amount; std::uint32_t expected; };
    // The half-way case gives 100 + 0.5 x (135 - 100) = 117.5, 200 - 32.5 = 167.5 and 40 + 47.5 =
    // 87.5, each losing its half. The clamped cases reach 600 and -200 before the limit applies.
    const Case cases[] = {
        // g = 25 + 100 + 10 = 135
        { "render weights, full",       pack (255, 100, 200, 40), 0.25f, 0.5f, 0.25f, 1.0f, pack (255, 135, 135, 135) },
        { "half way, truncated",        pack (255, 100, 200, 40), 0.25f, 0.5f, 0.25f, 0.5f, pack (255, 117, 167, 87) },
        { "alpha is kept",              pack (77, 100, 200, 40),  0.25f, 0.5f, 0.25f, 1.0f, pack (77, 135, 135, 135) },
        { "grey above 255 clamps",      pack (255, 200, 200, 200), 1.0f, 1.0f, 1.0f,   1.0f, pack (255, 255, 255, 255) },
        { "negative grey clamps to 0",  pack (255, 200, 200, 200), -1.0f, 0.0f, 0.0f,  1.0f, pack (255, 0, 0, 0) },
        { "amount 0 copies the source", pack (90, 1, 2, 3),       0.25f, 0.5f, 0.25f, 0.0f, pack (90, 1, 2, 3) },
    };

    for (const auto& c : cases)
    {
        auto source = onePixel (c.source);
        KwImageRgbaBytes destination (1, 1);
        ASSERT_TRUE (desaturateFrom (destination, *source, c.wr, c.wg, c.wb, c.amount));
        EXPECT_EQ (destination.getPixel (0, 0), c.expected) << c.name;
        EXPECT_EQ (source->getPixel (0, 0), c.source) << c.name << ": the source is read only";
    }

    // Unequal sizes are refused with false rather than cut to the smaller picture.
    KwImageRgbaBytes other (2, 1);
    EXPECT_FALSE (desaturateFrom (other, *onePixel (0), 0.25f, 0.5f, 0.25f, 1.0f));
}

TEST (ColourAdjustments, ShiftHueWrapsTheHueByteModulo256)
{
    // 255, 0, 150: hue -150 / 255 sixths = -25 steps, so 230 on the 0..255 circle.
    const std::uint32_t start = pack (200, 255, 0, 150);
    int hue, lightness, saturation;
    hsl255Of (start, hue, lightness, saturation);
    ASSERT_EQ (hue, 230);

    struct Case { float amount; int expectedHue; };
    // An amount of 1.0 counts as 100 steps of the hue byte: 230 + 50 = 280 wraps to 24, and 230 -
    // 240 = -10 wraps to 246. A NaN amount leaves the hue alone.
    const Case cases[] = { { 0.5f, 24 }, { 0.25f, 255 }, { -0.5f, 180 }, { -2.4f, 246 }, { 0.0f, 230 },
                           { std::numeric_limits<float>::quiet_NaN(), 230 } };

    for (const auto& c : cases)
    {
        std::uint8_t h = static_cast<std::uint8_t> (c.expectedHue), l = static_cast<std::uint8_t> (lightness),
                     s = static_cast<std::uint8_t> (saturation);
        pixelFromHsl255 (h, l, s);
        const std::uint32_t expected = pack (200, h, l, s);

        // Each case needs a new source, because the pass overwrites it.
        auto source = onePixel (start);
        KwImageRgbaBytes destination (1, 1);
        ASSERT_TRUE (shiftHueInto (*source, destination, c.amount));
        EXPECT_EQ (destination.getPixel (0, 0), expected) << c.amount;
        // The conversion runs in place: the source ends up shifted too.
        EXPECT_EQ (source->getPixel (0, 0), expected) << c.amount;
    }
}

TEST (ColourAdjustments, ShiftHueIntoItselfAndRefusesOtherSizes)
{
    // Pure red: hue 0, lightness 127, saturation 255; a third of a turn (85) makes it green.
    auto picture = onePixel (pack (255, 255, 0, 0));
    ASSERT_TRUE (shiftHueInto (*picture, *picture, 0.85f));
    // Green is 254 and not 255 because lightness 127.5 was cut to 127, and twice 127 is 254.
    EXPECT_EQ (picture->getPixel (0, 0), pack (255, 0, 254, 0));

    // Grey has no hue to turn.
    auto grey = onePixel (pack (255, 99, 99, 99));
    ASSERT_TRUE (shiftHueInto (*grey, *grey, 0.3f));
    EXPECT_EQ (grey->getPixel (0, 0), pack (255, 99, 99, 99));

    KwImageRgbaBytes wide (2, 1);
    EXPECT_FALSE (shiftHueInto (*picture, wide, 0.5f));
}

TEST (ColourAdjustments, PassesGiveTheSameBytesForAnyBandCount)
{
    auto start = PixelPassTesting::photoWithAlpha (300, 257, 7);
    // This must have the same size as `start`: desaturateFrom refuses unequal pictures, and the
    // lambda below does not look at its result.
    auto other = PixelPassTesting::photoWithAlpha (300, 257, 8);

    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { desaturateFrom (p, *other, 0.25f, 0.5f, 0.25f, 0.7f); }));
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { shiftHueInto (p, p, 0.37f); }));
}
