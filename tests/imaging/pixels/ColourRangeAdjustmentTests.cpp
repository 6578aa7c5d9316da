#include "imaging/pixels/ColourRangeAdjustment.h"

#include "imaging/pixels/ColourConversions.h"
#include "PixelPassTesting.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using PixelColour::pack;

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;

    void hslOf (std::uint32_t c, int& h, int& s, int& l)
    {
        convertRgbToHsl255 (PixelColour::red (c), PixelColour::green (c), PixelColour::blue (c), h, s, l);
    }

    /** The floating-point colour conversions over every colour and every hue, saturation and
        lightness, worked out once: the exhaustive check below asks for each many times over.
    */
    struct RememberedConversions
    {
        std::vector<std::uint8_t> hsl;      // three bytes per colour, by (r << 16) | (g << 8) | b
        std::vector<std::uint32_t> rgb;     // by (hue << 16) | (saturation << 8) | lightness

        static const RememberedConversions& get()
        {
            static const RememberedConversions conversions;
            return conversions;
        }

        void hslOf (int r, int g, int b, int& hue, int& sat, int& light) const
        {
            const auto* p = hsl.data() + 3 * static_cast<std::size_t> ((r << 16) | (g << 8) | b);
            hue = p[0];
            sat = p[1];
            light = p[2];
        }

        /** Red, green and blue, each clamped to a byte (all the oracle keeps of them). */
        void rgbOf (int hue, int sat, int light, int& r, int& g, int& b) const
        {
            if ((hue | sat | light) & ~255)
            {
                convertHslToRgb255 (hue, sat, light, r, g, b);
                r = PixelColour::clampByte (r);
                g = PixelColour::clampByte (g);
                b = PixelColour::clampByte (b);
                return;
            }

            const auto packed = rgb[static_cast<std::size_t> ((hue << 16) | (sat << 8) | light)];
            r = static_cast<int> (packed >> 16 & 255);
            g = static_cast<int> (packed >> 8 & 255);
            b = static_cast<int> (packed & 255);
        }

    private:
        RememberedConversions() : hsl (3u << 24), rgb (1u << 24)
        {
            ParallelRows::run (256, [this] (int, int first, int last)
            {
                for (int high = first; high < last; ++high)
                    for (int low = 0; low < 65536; ++low)
                    {
                        const auto index = static_cast<std::size_t> ((high << 16) | low);
                        int h, s, l, r, g, b;
                        convertRgbToHsl255 (high, low >> 8, low & 255, h, s, l);
                        hsl[3 * index] = static_cast<std::uint8_t> (h);
                        hsl[3 * index + 1] = static_cast<std::uint8_t> (s);
                        hsl[3 * index + 2] = static_cast<std::uint8_t> (l);
                        convertHslToRgb255 (high, low >> 8, low & 255, r, g, b);
                        rgb[index] = static_cast<std::uint32_t> ((PixelColour::clampByte (r) << 16)
                                                                 | (PixelColour::clampByte (g) << 8)
                                                                 | PixelColour::clampByte (b));
                    }
            });
        }
    };

    /** The adjustment of one pixel's colour bytes as apply() has always computed it, in
        floating point, kept as the oracle for the integer path.
    */
    void referencePixel (const ColourRangeAdjustment& a, const std::uint8_t* s, std::uint8_t* d)
    {
        static constexpr int bounds[7] = { 21, 64, 106, 149, 192, 234, 255 };
        const auto rangeOfBand = [] (int band) { return band >= 6 ? 0 : band; };
        const double g = a.feather / 100.0 * 21.0;

        const auto& conversions = RememberedConversions::get();
        int hue, sat, light;
        conversions.hslOf (s[1], s[2], s[3], hue, sat, light);

        int band = 0;

        while (band < 6 && ! (hue < bounds[band] + g))
            ++band;

        const int range = rangeOfBand (band);
        const double bound = bounds[band];
        int newHue, newLight, newSat;

        if (g > 1.0 && band < 6 && hue > bound - g)
        {
            const double dd = (hue - bound + g) / (2.0 * g);
            const double keep = 1.0 - dd;
            const int next = rangeOfBand (band + 1);
            const int t = a.hueMap[range][hue], u = a.hueMap[next][hue];

            newLight = static_cast<int> (a.lightnessMap[next][light] * dd + a.lightnessMap[range][light] * keep);
            newSat = static_cast<int> (a.saturationMap[next][sat] * dd + a.saturationMap[range][sat] * keep);
            newHue = std::abs (t - u) > 127 ? static_cast<int> ((u + 255) * dd + t * keep) % 255
                                            : static_cast<int> (u * dd + t * keep);
        }
        else
        {
            newHue = a.hueMap[range][hue];
            newLight = a.lightnessMap[range][light];
            newSat = a.saturationMap[range][sat];
        }

        int r, gr, b;
        conversions.rgbOf (newHue, newSat, newLight, r, gr, b);
        d[0] = s[0];
        d[1] = static_cast<std::uint8_t> (PixelColour::clampByte (r));
        d[2] = static_cast<std::uint8_t> (PixelColour::clampByte (gr));
        d[3] = static_cast<std::uint8_t> (PixelColour::clampByte (b));
    }

    /** Applies the adjustment to a 1 x 1 picture of colour and returns the result. */
    std::uint32_t adjusted (ColourRangeAdjustment& adjustment, std::uint32_t colour)
    {
        auto picture = TestPictures::makeSolid (1, 1, colour);
        EXPECT_TRUE (adjustment.apply (*picture, *picture));
        return picture->getPixel (0, 0);
    }
}

TEST (ColourRangeAdjustment, TablesFollowTheSettings)
{
    auto adjustment = std::make_unique<ColourRangeAdjustment>();
    adjustment->masterHue = 300.0;             // with range 0's 60: a full turn, int(255)
    adjustment->rangeHue[0] = 60.0;
    adjustment->rangeHue[1] = -90.0;           // 210 degrees: int(148.75) = 148
    adjustment->masterLightness = 50.0;        // c = int(63.5) = 63 for ranges without their own
    adjustment->rangeLightness[2] = -150.0;    // c = int(-127) = -127
    adjustment->rangeLightness[3] = -300.0;    // c = -317: everything black
    adjustment->rangeSaturation[4] = -100.0;   // a = -255: m = 0 (the edge of the a + 255 branch)
    adjustment->rangeSaturation[5] = 100.0;    // a = 255: m = 510
    adjustment->rangeSaturation[0] = -160.0;   // a = -408: m = 0
    adjustment->rangeSaturation[1] = 1.0e300;  // wild stored value: limited, m = 510
    adjustment->buildTables();

    // Hue: plus 255 when negative, minus 255 when above 255, once.
    EXPECT_EQ (adjustment->hueMap[0][0], 255);
    EXPECT_EQ (adjustment->hueMap[0][1], 1);
    EXPECT_EQ (adjustment->hueMap[0][255], 255);
    EXPECT_EQ (adjustment->hueMap[1][10], 158);
    EXPECT_EQ (adjustment->hueMap[1][150], 43);
    EXPECT_EQ (adjustment->hueMap[2][100], 57);     // master alone: int(212.5) = 212

    // Lightness, integer arithmetic.
    EXPECT_EQ (adjustment->lightnessMap[0][100], 138);   // (255 - 100) x 63 / 255 + 100
    EXPECT_EQ (adjustment->lightnessMap[0][255], 255);
    EXPECT_EQ (adjustment->lightnessMap[2][200], 100);   // 200 x 128 / 255
    EXPECT_EQ (adjustment->lightnessMap[3][200], 0);

    // Saturation: min(255, v x m / 255).
    EXPECT_EQ (adjustment->saturationMap[4][200], 0);
    EXPECT_EQ (adjustment->saturationMap[5][100], 200);
    EXPECT_EQ (adjustment->saturationMap[5][200], 255);
    EXPECT_EQ (adjustment->saturationMap[0][200], 0);
    EXPECT_EQ (adjustment->saturationMap[1][100], 200);
    EXPECT_EQ (adjustment->saturationMap[2][100], 100);

    adjustment->reset();
    EXPECT_EQ (adjustment->masterHue, 0.0);
    EXPECT_EQ (adjustment->hueMap[0][1], 0);
}

TEST (ColourRangeAdjustment, HueRangesCutTheCircle)
{
    struct Case { int hue, range; };
    const Case cases[] = { { 0, 0 }, { 20, 0 }, { 21, 1 }, { 63, 1 }, { 64, 2 }, { 105, 2 }, { 106, 3 },
                           { 148, 3 }, { 149, 4 }, { 191, 4 }, { 192, 5 }, { 233, 5 }, { 234, 0 }, { 254, 0 }, { 255, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (ColourRangeAdjustment::rangeOfHue (c.hue), c.range) << c.hue;
}

TEST (ColourRangeAdjustment, ApplyChangesOnlyTheChosenRange)
{
    auto adjustment = std::make_unique<ColourRangeAdjustment>();
    adjustment->rangeSaturation[2] = -100.0;   // greens lose their colour

    const std::uint32_t green = pack (255, 0, 255, 0), red = pack (90, 255, 0, 0), blue = pack (255, 0, 0, 255);
    const std::uint32_t greyedGreen = adjusted (*adjustment, green);
    EXPECT_EQ (PixelColour::red (greyedGreen), PixelColour::green (greyedGreen));
    EXPECT_EQ (PixelColour::blue (greyedGreen), PixelColour::green (greyedGreen));
    EXPECT_EQ (PixelColour::red (greyedGreen), 128);

    // The others only pass through the conversions' rounding; alpha is kept.
    EXPECT_EQ (adjusted (*adjustment, red), pack (90, 255, 1, 1));
    EXPECT_EQ (adjusted (*adjustment, blue), pack (255, 1, 1, 255));
}

TEST (ColourRangeAdjustment, HueRoundedToAFullTurnCountsAsRed)
{
    // 255, 0, 1 has the rounded hue 255, past the last cut: it belongs with the reds.
    auto adjustment = std::make_unique<ColourRangeAdjustment>();
    adjustment->rangeSaturation[0] = -100.0;
    const std::uint32_t result = adjusted (*adjustment, pack (255, 255, 0, 1));
    EXPECT_EQ (result, pack (255, 128, 128, 128));
}

TEST (ColourRangeAdjustment, FeatherMixesNeighbouringRanges)
{
    // 126, 255, 0 sits on the cut at 64 (hue 64, lightness 128).
    const std::uint32_t onCut = pack (255, 126, 255, 0);
    int h, s, l;
    hslOf (onCut, h, s, l);
    ASSERT_EQ (h, 64);
    ASSERT_EQ (l, 128);

    auto adjustment = std::make_unique<ColourRangeAdjustment>();
    adjustment->rangeLightness[1] = -100.0;    // c = -127: lightness 128 maps to 64 in range 1

    // Unfeathered the hue belongs to range 2 alone, which keeps the lightness.
    hslOf (adjusted (*adjustment, onCut), h, s, l);
    EXPECT_NEAR (l, 128, 1);

    // A full feather (g = 21) weighs both ranges by half: int(128 x 0.5 + 64 x 0.5) = 96.
    adjustment->feather = 100.0;
    hslOf (adjusted (*adjustment, onCut), h, s, l);
    EXPECT_NEAR (l, 96, 1);
    EXPECT_NEAR (h, 64, 1);

    // The last band (a rounded hue of 255 once feathered) is never mixed with the next range.
    adjustment->reset();
    adjustment->feather = 100.0;
    adjustment->rangeLightness[1] = -100.0;
    const std::uint32_t fullTurn = pack (255, 255, 0, 1);
    ColourRangeAdjustment plain;
    EXPECT_EQ (adjusted (*adjustment, fullTurn), adjusted (plain, fullTurn));
}

TEST (ColourRangeAdjustment, SaturationAdjustmentEdges)
{
    auto start = PixelPassTesting::photoWithAlpha (64, 48, 21);

    // -1: every pixel becomes the grey of its lightness; 1: saturation doubles, capped at 255;
    // hue and lightness only pass through the rounding of the conversions. Alpha is kept.
    KwImageRgbaBytes grey (64, 48), doubled (64, 48);
    ASSERT_TRUE (applySaturationAdjustment (*start, grey, -1.0));
    ASSERT_TRUE (applySaturationAdjustment (*start, doubled, 1.0));

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const std::uint32_t before = start->getPixel (x, y);
            int h, s, l, r, g, b;
            hslOf (before, h, s, l);

            ASSERT_EQ (grey.getPixel (x, y), pack (PixelColour::alpha (before), l, l, l)) << x << "," << y;

            convertHslToRgb255 (h, std::min (255, 2 * s), l, r, g, b);
            ASSERT_EQ (doubled.getPixel (x, y), pack (PixelColour::alpha (before), r, g, b)) << x << "," << y;
        }

    // In place, as the colour step runs it.
    KwImageRgbaBytes inPlace (*start);
    ASSERT_TRUE (applySaturationAdjustment (inPlace, inPlace, 1.0));
    EXPECT_TRUE (TestPictures::samePixels (inPlace, doubled));

    EXPECT_FALSE (applySaturationAdjustment (*start, *TestPictures::makeSolid (3, 3, 0), 1.0));
}

TEST (ColourRangeAdjustment, ApplyGivesTheSameBytesForAnyBandCount)
{
    auto start = PixelPassTesting::photoWithAlpha (300, 257, 4);
    auto adjustment = std::make_unique<ColourRangeAdjustment>();
    adjustment->masterHue = 40.0;
    adjustment->rangeHue[3] = -200.0;
    adjustment->rangeLightness[1] = 30.0;
    adjustment->rangeSaturation[4] = -60.0;
    adjustment->feather = 70.0;

    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { adjustment->apply (p, p); }));
}

TEST (ColourRangeAdjustment, ApplyMatchesTheFloatingPointAdjustmentForEveryColour)
{
    // 4096 x 4096: every red, green and blue once, with alpha running through every value.
    KwImageRgbaBytes everyColour (4096, 4096);

    for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x)
        {
            const int c = y * 4096 + x;
            everyColour.setPixel (pack ((c * 7) & 255, c >> 16, (c >> 8) & 255, c & 255), x, y);
        }

    struct Case { const char* name; double masterSaturation, masterHue, masterLightness, feather; int range; double rangeValue; };
    const Case cases[] = {
        // The colour step's saturation amounts: 0.75 x the slider (its ends and a middle), the
        // two-tone effect's 1 and slider - 0.5, and a spread of others.
        { "saturation 75", 75.0, 0, 0, 0, -1, 0 },
        { "saturation 37.5", 37.5, 0, 0, 0, -1, 0 },
        { "saturation 7.5", 7.5, 0, 0, 0, -1, 0 },
        { "saturation 100", 100.0, 0, 0, 0, -1, 0 },
        { "saturation -50", -50.0, 0, 0, 0, -1, 0 },
        { "saturation -100", -100.0, 0, 0, 0, -1, 0 },
        { "saturation 33.3", 100.0 / 3.0, 0, 0, 0, -1, 0 },
        { "saturation -12.34", -12.34, 0, 0, 0, -1, 0 },
        { "saturation 250", 250.0, 0, 0, 0, -1, 0 },
        { "reset", 0, 0, 0, 0, -1, 0 },
        // Hue, lightness and per-range settings; a feather too small to mix moves only the
        // hues on a cut, a NaN one puts every hue in the last band; a feathered one and a hue
        // shift of more than a turn take the general loop.
        { "hue and lightness", 20.0, 70.0, -30.0, 0, 3, -40.0 },
        { "range hue", 0, -20.0, 45.0, 4.0, 5, 200.0 },
        { "NaN feather", 10.0, 0, 0, std::numeric_limits<double>::quiet_NaN(), 1, -60.0 },
        { "feathered", 30.0, 15.0, 10.0, 60.0, 2, 50.0 },
        { "hue past a turn", 0, 400.0, 0, 0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        auto adjustment = std::make_unique<ColourRangeAdjustment>();
        adjustment->masterSaturation = c.masterSaturation;
        adjustment->masterHue = c.masterHue;
        adjustment->masterLightness = c.masterLightness;
        adjustment->feather = c.feather;

        if (c.range >= 0)
        {
            adjustment->rangeHue[c.range] = c.rangeValue;
            adjustment->rangeSaturation[(c.range + 1) % 6] = c.rangeValue;
            adjustment->rangeLightness[(c.range + 2) % 6] = c.rangeValue / 2;
        }

        KwImageRgbaBytes adjusted (4096, 4096), expected (4096, 4096);
        adjustment->buildTables();

        ParallelRows::run (4096, [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < 4096; ++x)
                    referencePixel (*adjustment, everyColour.getRowPointer (y) + x * 4, expected.getRowPointer (y) + x * 4);
        });

        // The AVX2 conversions where the processor has them, and the scalar ones.
        for (const bool refuseAvx2 : { false, true })
        {
            refuseAvx2HslForTests (refuseAvx2);
            ASSERT_TRUE (adjustment->apply (everyColour, adjusted));
            EXPECT_TRUE (TestPictures::samePixels (adjusted, expected)) << c.name << (refuseAvx2 ? " without AVX2" : "");
        }

        refuseAvx2HslForTests (false);
    }
}

