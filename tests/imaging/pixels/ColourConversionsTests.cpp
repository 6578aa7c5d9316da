/*
 * Checks the conversions between RGB and HSL in a chain. Hand-worked values pin the floating-point
 * versions, the integer versions must equal those over their whole input range, and the versions
 * for runs of pixels must equal the integer ones, with and without AVX2. Hue comes on two scales,
 * 0 to 360 degrees and 0 to 255, while saturation and lightness run from 0 to 255 on both. The
 * byte versions that work in place truncate where the others round, so their expected values are
 * listed apart. The exhaustive loops count every mismatch but report only the first five.
 */
#include "imaging/pixels/ColourConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    struct HslCase
    {
        int r, g, b;
        // `hueDegrees` may be 360 and `hue255` may be 255, since rounding can reach the full turn
        // and does not wrap to 0.
        int hueDegrees, hue255, saturation, lightness;
    };

    // Hand-worked: lightness (max + min) / 2 rounded; saturation (max - min) x 255 over
    // max + min (dark) or 511 - max - min (light), rounded; hue 60 (or 42.5) per sixth.
    const HslCase hslCases[] = {
        { 255, 0, 0,     0,   0,   255, 128 },
        { 0, 255, 0,     120, 85,  255, 128 },
        { 0, 0, 255,     240, 170, 255, 128 },
        { 128, 128, 128, 0,   0,   0,   128 },
        { 255, 255, 255, 0,   0,   0,   255 },
        { 0, 0, 0,       0,   0,   0,   0 },
        { 10, 20, 30,    210, 149, 128, 20 },   // s = 20 x 255 / 40 = 127.5 rounds up; hue 3.5 sixths
        { 255, 0, 1,     360, 255, 255, 128 },  // a hue just below a full turn rounds up to the turn
        { 200, 150, 100, 30,  21,  121, 150 },  // light: s = 100 x 255 / (511 - 300) = 120.9
    };
}

TEST (ColourConversions, RgbToHslOnBothHueScales)
{
    for (const auto& c : hslCases)
    {
        int h, s, l;
        // The results come back as hue, saturation, lightness, whereas the in-place byte version
        // leaves lightness before saturation.
        convertRgbToHsl (c.r, c.g, c.b, h, s, l);
        EXPECT_EQ (h, c.hueDegrees) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ (s, c.saturation) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ (l, c.lightness) << c.r << "," << c.g << "," << c.b;

        convertRgbToHsl255 (c.r, c.g, c.b, h, s, l);
        EXPECT_EQ (h, c.hue255) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ (s, c.saturation);
        EXPECT_EQ (l, c.lightness);
    }
}

TEST (ColourConversions, PixelToHsl255Truncates)
{
    struct Case { std::uint8_t r, g, b; int hue, lightness, saturation; };
    const Case cases[] = {
        { 255, 0, 0,    0,   127, 255 },  // lightness 127.5 truncates
        { 10, 20, 30,   148, 20,  127 },  // hue 148.75, saturation 127.5 truncate
        { 255, 0, 1,    254, 127, 255 },  // hue -0.17 wraps to 254.8
        { 90, 90, 90,   0,   90,  0 },
    };

    for (const auto& c : cases)
    {
        // These are copies because the conversion overwrites its arguments, and the message below
        // still needs the colour.
        std::uint8_t a = c.r, b = c.g, d = c.b;
        pixelToHsl255 (a, b, d);
        EXPECT_EQ (a, c.hue) << int (c.r) << "," << int (c.g) << "," << int (c.b);
        EXPECT_EQ (b, c.lightness);
        EXPECT_EQ (d, c.saturation);
    }
}

TEST (ColourConversions, HslToRgbRoundsOrTruncatesTheRamp)
{
    // Saturation 0 is grey of the lightness on every path.
    int r, g, b;
    convertHslToRgb (123, 0, 77, r, g, b);
    EXPECT_EQ (r, 77); EXPECT_EQ (g, 77); EXPECT_EQ (b, 77);
    convertHslToRgb255 (200, 0, 0, r, g, b);
    EXPECT_EQ (r, 0); EXPECT_EQ (g, 0); EXPECT_EQ (b, 0);

    // Lightness 128 is on the light branch: q = 1, p = 128 / 127.5 - 1, whose byte rounds to 1.
    convertHslToRgb (0, 255, 128, r, g, b);
    EXPECT_EQ (r, 255); EXPECT_EQ (g, 1); EXPECT_EQ (b, 1);
    // 85 of 255 is a third of a turn, so the bright channel moves from red to green with the same
    // two byte values as above.
    convertHslToRgb255 (85, 255, 128, r, g, b);
    EXPECT_EQ (r, 1); EXPECT_EQ (g, 255); EXPECT_EQ (b, 1);

    // The truncating path: pure red comes back one step short, its lightness byte having lost
    // the half (127.5 -> 127): q x 255 = 254.
    std::uint8_t h = 0, l = 127, s = 255;
    // The call reads hue, lightness and saturation and leaves red, green and blue in the same
    // variables, so `h` is red below.
    pixelFromHsl255 (h, l, s);
    EXPECT_EQ (h, 254);
    EXPECT_EQ (l, 0);
    EXPECT_EQ (s, 0);
}

TEST (ColourConversions, HueToChannelByteMatchesTheFullConversion)
{
    // The two lightness terms of saturation 84, lightness 150, as the two-tone colours use them.
    const double t1 = 0.4525951557093426, t2 = 0.7238754325259515;

    // t1 is p and t2 is q: with l = 150 / 255 and s = 84 / 255, q = l + s - l x s = 0.7239 and p =
    // 2 x l - q = 0.4526. As bytes they round to 185 and 115, and hue 30 is halfway up the ramp
    // between them, at 150.
    EXPECT_EQ (hueToChannelByte (t1, t2, 120.0), 185);
    EXPECT_EQ (hueToChannelByte (t1, t2, 0.0), 115);
    EXPECT_EQ (hueToChannelByte (t1, t2, 30.0), 150);
    EXPECT_EQ (hueToChannelByte (t1, t2, 480.0), 185);  // wrapped once
    EXPECT_EQ (hueToChannelByte (t1, t2, 360.0), 115);  // the full turn sits on p

    // Red reads the ramp a third of a turn ahead of green, and blue a third behind. The arguments
    // run from -120 to 479, so wrapping is met at both ends.
    for (int hue = 0; hue < 360; ++hue)
    {
        int r, g, b;
        convertHslToRgb (hue, 84, 150, r, g, b);
        ASSERT_EQ (r, hueToChannelByte (t1, t2, hue + 120.0)) << hue;
        ASSERT_EQ (g, hueToChannelByte (t1, t2, hue)) << hue;
        ASSERT_EQ (b, hueToChannelByte (t1, t2, hue - 120.0)) << hue;
    }
}

TEST (ColourConversions, RoundTripsStayCloseOverTheColourCube)
{
    int worstDegrees = 0, worst255 = 0;

    // The steps give 52 x 86 x 37 = 165464 colours. They coincide only at multiples of 105, so the
    // greys met are 0, 105 and 210.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7)
            {
                int h, s, l, r2, g2, b2;
                convertRgbToHsl (r, g, b, h, s, l);
                convertHslToRgb (h, s, l, r2, g2, b2);
                worstDegrees = std::max ({ worstDegrees, std::abs (r - r2), std::abs (g - g2), std::abs (b - b2) });

                convertRgbToHsl255 (r, g, b, h, s, l);
                convertHslToRgb255 (h, s, l, r2, g2, b2);
                worst255 = std::max ({ worst255, std::abs (r - r2), std::abs (g - g2), std::abs (b - b2) });

                if (r == g && g == b)
                {
                    ASSERT_TRUE (r2 == r && g2 == r && b2 == r);   // grey survives exactly
                }
            }

    // At full saturation one degree moves a channel by up to 255 / 60 = 4.25, and one step of the
    // 255 circle by 255 / 42.5 = 6. Rounding the hue by half a step thus costs up to about 2.1 or
    // 3, and rounding the other values adds a little, so the second limit is looser.
    EXPECT_LE (worstDegrees, 3);
    EXPECT_LE (worst255, 4);
}

// The integer conversions give every result of the floating-point ones, over all of their inputs.
TEST (ColourConversions, IntegerHslConversionsMatchTheFloatingPointOnesEverywhere)
{
    int rgbMismatches = 0;

    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
            {
                int h1, s1, l1, h2, s2, l2;
                convertRgbToHsl (r, g, b, h1, s1, l1);
                convertRgbToHslInIntegers (r, g, b, h2, s2, l2);

                // The `&&` raises the count only for a real difference, and the limit of five
                // keeps a broken formula from flooding the output with millions of messages; the
                // total still shows at the end.
                if ((h1 != h2 || s1 != s2 || l1 != l2) && ++rgbMismatches <= 5)
                    ADD_FAILURE() << "rgb " << r << " " << g << " " << b << ": " << h1 << " " << s1 << " " << l1
                                  << " against " << h2 << " " << s2 << " " << l2;
            }

    EXPECT_EQ (rgbMismatches, 0);
    int hslMismatches = 0;

    // 360 is included because convertRgbToHsl can return it, as it does for 255, 0, 1.
    for (int h = 0; h <= 360; ++h)
        for (int s = 0; s < 256; ++s)
            for (int l = 0; l < 256; ++l)
            {
                int r1, g1, b1, r2, g2, b2;
                convertHslToRgb (h, s, l, r1, g1, b1);
                convertHslToRgbInIntegers (h, s, l, r2, g2, b2);

                if ((r1 != r2 || g1 != g2 || b1 != b2) && ++hslMismatches <= 5)
                    ADD_FAILURE() << "hsl " << h << " " << s << " " << l << ": " << r1 << " " << g1 << " " << b1
                                  << " against " << r2 << " " << g2 << " " << b2;
            }

    EXPECT_EQ (hslMismatches, 0);
}

TEST (ColourConversions, IntegerConversionsOnThe255CircleMatchTheFloatingPointOnesEverywhere)
{
    int rgbMismatches = 0;

    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
            {
                int h1, s1, l1, h2, s2, l2;
                convertRgbToHsl255 (r, g, b, h1, s1, l1);
                convertRgbToHsl255InIntegers (r, g, b, h2, s2, l2);

                if ((h1 != h2 || s1 != s2 || l1 != l2) && ++rgbMismatches <= 5)
                    ADD_FAILURE() << "rgb " << r << " " << g << " " << b << ": " << h1 << " " << s1 << " " << l1
                                  << " against " << h2 << " " << s2 << " " << l2;
            }

    EXPECT_EQ (rgbMismatches, 0);
    int hslMismatches = 0;

    for (int h = 0; h < 256; ++h)
        for (int s = 0; s < 256; ++s)
            for (int l = 0; l < 256; ++l)
            {
                int r1, g1, b1, r2, g2, b2;
                convertHslToRgb255 (h, s, l, r1, g1, b1);
                convertHslToRgb255InIntegers (h, s, l, r2, g2, b2);

                if ((r1 != r2 || g1 != g2 || b1 != b2) && ++hslMismatches <= 5)
                    ADD_FAILURE() << "hsl " << h << " " << s << " " << l << ": " << r1 << " " << g1 << " " << b1
                                  << " against " << r2 << " " << g2 << " " << b2;
            }

    EXPECT_EQ (hslMismatches, 0);
}

TEST (ColourConversions, SmallDivisionsByMultiplicationAreExact)
{
    // Every divisor the integer conversions use, with every numerator they can meet.
    int mismatches = 0;

    // 510 is the largest sum of two bytes, and numerators stop at 262143. If a conversion starts
    // to divide by something outside 2 to 510, or meets a larger numerator, these bounds must grow
    // with it.
    for (int d = 2; d <= 510; ++d)
        for (int n = 0; n < (1 << 18); ++n)
            if (ColourConversionsDetail::divideSmall (n, d) != n / d && ++mismatches <= 5)
                ADD_FAILURE() << n << " / " << d;

    EXPECT_EQ (mismatches, 0);
}

namespace
{
    using PixelsToHsl = void (*) (const std::uint8_t*, int, std::int32_t*, std::int32_t*, std::int32_t*) noexcept;
    using HslToPixels = void (*) (const std::int32_t*, const std::int32_t*, const std::int32_t*, int, std::uint8_t*) noexcept;
    using OneToHsl = void (*) (int, int, int, int&, int&, int&) noexcept;

    /** Every colour through a pair of pixel-run conversions against the one-colour ones, with
        the AVX2 code (where the processor has it) and the scalar code, in runs whose lengths
        leave a tail of up to seven colours; alpha bytes must stay as they were.
    */
    void checkPixelRuns (PixelsToHsl toHsl, HslToPixels fromHsl, OneToHsl oneToHsl, OneToHsl oneFromHsl, int hues)
    {
        // One pass holds 65536 colours: a fixed red, or a fixed hue, with every pair of the two
        // other values, taken from `i >> 8` and `i & 255`. A pixel is four bytes: alpha, red,
        // green, blue.
        std::vector<std::uint8_t> pixelStore (65536 * 4), rebuiltStore (65536 * 4);
        std::vector<std::int32_t> hueStore (65536), saturationStore (65536), lightnessStore (65536);
        std::uint8_t* pixels = pixelStore.data();
        std::uint8_t* rebuilt = rebuiltStore.data();
        std::int32_t* hue = hueStore.data();
        std::int32_t* saturation = saturationStore.data();
        std::int32_t* lightness = lightnessStore.data();

        for (const bool refuseAvx2 : { false, true })
        {
            refuseAvx2HslForTests (refuseAvx2);
            int rgbMismatches = 0, hslMismatches = 0;

            // Hue can need more values than red: with 361 hues the last 105 turns skip the RGB
            // half.
            for (int r = 0; r < std::max (256, hues); ++r)
            {
                if (r < 256)
                {
                    for (int i = 0; i < 65536; ++i)
                    {
                        // 7 is odd, so i x 7 cut to a byte takes all 256 alpha values within every
                        // 256 pixels.
                        pixels[i * 4] = static_cast<std::uint8_t> (i * 7);
                        pixels[i * 4 + 1] = static_cast<std::uint8_t> (r);
                        pixels[i * 4 + 2] = static_cast<std::uint8_t> (i >> 8);
                        pixels[i * 4 + 3] = static_cast<std::uint8_t> (i);
                    }

                    // 65536 is eight runs of 8001 and one of 1528. As 8001 is one more than a
                    // multiple of eight, each run starts one place further along, and starts of
                    // every remainder modulo eight occur.
                    for (int start = 0, length = 8001; start < 65536; start += length)
                        toHsl (pixels + start * 4, std::min (length, 65536 - start), hue + start, saturation + start, lightness + start);

                    for (int i = 0; i < 65536; ++i)
                    {
                        int h, s, l;
                        oneToHsl (r, i >> 8, i & 255, h, s, l);

                        if ((h != hue[i] || s != saturation[i] || l != lightness[i]) && ++rgbMismatches <= 5)
                            ADD_FAILURE() << "rgb " << r << " " << (i >> 8) << " " << (i & 255) << (refuseAvx2 ? " without AVX2" : "");
                    }
                }

                if (r >= hues)
                    continue;

                // Hue r with every saturation and lightness, into pixels with every alpha.
                for (int i = 0; i < 65536; ++i)
                {
                    hue[i] = r;
                    saturation[i] = i >> 8;
                    lightness[i] = i & 255;
                    pixels[i * 4] = static_cast<std::uint8_t> (i * 7);
                }

                // Rebuilding starts from a copy, so the alpha bytes are already in place and must
                // survive. Both vectors have the same size, so the copy goes into the storage
                // `rebuilt` points to; a different size could move it.
                rebuiltStore = pixelStore;

                for (int start = 0, length = 8003; start < 65536; start += length)
                    fromHsl (hue + start, saturation + start, lightness + start, std::min (length, 65536 - start), rebuilt + start * 4);

                for (int i = 0; i < 65536; ++i)
                {
                    int red, green, blue;
                    oneFromHsl (r, i >> 8, i & 255, red, green, blue);
                    const std::uint8_t* p = rebuilt + i * 4;

                    if ((p[0] != pixels[i * 4] || p[1] != red || p[2] != green || p[3] != blue) && ++hslMismatches <= 5)
                        ADD_FAILURE() << "hsl " << r << " " << (i >> 8) << " " << (i & 255) << (refuseAvx2 ? " without AVX2" : "");
                }
            }

            EXPECT_EQ (rgbMismatches, 0);
            EXPECT_EQ (hslMismatches, 0);
        }

        // The setting stays in force until it is changed, so it is put back for later tests.
        // Checks in this function must stay non-fatal, since an ASSERT would return before this
        // line.
        refuseAvx2HslForTests (false);
    }
}

TEST (ColourConversions, PixelRunConversionsMatchTheOneColourOnesEverywhere)
{
    // The hue count must fit the scale: 256 values for the byte circle and 361 for degrees, with
    // 360 included.
    checkPixelRuns (&convertPixelsToHsl255, &convertHsl255ToPixels, &convertRgbToHsl255InIntegers, &convertHslToRgb255InIntegers, 256);
    checkPixelRuns (&convertPixelsToHsl, &convertHslToPixels, &convertRgbToHslInIntegers, &convertHslToRgbInIntegers, 361);
}
