/*
 * Checks the bloom pass, which moves each pixel's HSL lightness by an amount taken from a mask, in
 * place on the picture. Small hand-worked cases fix the formula, and larger pictures compare the
 * pass with slower references: the imaging HSL conversions called directly, and BloomPixel applied
 * one pixel at a time. Since the pass overwrites its picture, the tests that need the starting
 * pixels again copy them first. Comparisons are exact to the byte, so a rounding difference
 * between code paths fails.
 */
#include "layers/WatercolorBloom.h"

#include "imaging/pixels/ColourConversions.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using PixelColour::pack;

TEST (WatercolorBloom, FormulaTable)
{
    struct Case { std::uint32_t in; std::uint8_t mask; float strength; bool inverse; std::uint32_t expected; const char* what; };
    // Lightness is (max + min) / 2 and k is 0.35 times the strength. In the first case it starts
    // at (200 + 30) / 2 = 115, gains 127 x 0.35 = 44.45 and is cut to 159, which is the midpoint
    // of 230 and 88. The two neutral cases still turn blue 20 into 21, because the trip through
    // integer HSL is not exact.
    const Case cases[] =
    {
        { pack (255, 200, 30, 90), 0,   1.0f, false, pack (255, 230, 88, 138), "normal, black mask: lighter by 127 k" },
        { pack (255, 200, 30, 90), 0,   1.0f, true,  pack (255, 122, 18, 55),  "inverse, black mask: darker by 128 k" },
        { pack (255, 200, 30, 90), 255, 0.5f, false, pack (255, 160, 24, 72),  "normal, white mask, half strength" },
        { pack (77, 60, 60, 60),   0,   1.0f, false, pack (77, 104, 104, 104), "grey stays grey, alpha kept" },
        { pack (255, 10, 240, 20), 128, 1.0f, true,  pack (255, 10, 240, 21), "inverse at 128: no lightness change" },
        { pack (255, 10, 240, 20), 127, 1.0f, false, pack (255, 10, 240, 21), "normal at 127: no lightness change" },
        { pack (255, 250, 250, 240), 0, 1.0f, false, pack (255, 255, 255, 255), "lightness clamps at 255" },
    };

    for (const auto& c : cases)
    {
        auto picture = TestPictures::makeFromPixels (1, 1, { c.in });
        auto mask = TestPictures::makeMask (1, 1, { c.mask });
        applyBloomPass (*picture, *mask, c.strength, c.inverse);
        EXPECT_EQ (picture->getPixel (0, 0), c.expected) << c.what;
    }
}

TEST (WatercolorBloom, MaskOfAnotherSizeIsNeverRead)
{
    auto picture = TestPictures::makePhotoLike (40, 30);
    auto before = picture->createCopy();

    // One column short, one row short, then larger both ways: a mask that covers the whole picture
    // is still ignored unless its size matches.
    for (auto size : { std::make_pair (39, 30), std::make_pair (40, 29), std::make_pair (400, 300) })
    {
        auto mask = KwImageAlphaByte::create (size.first, size.second);
        applyBloomPass (*picture, *mask, 1.0f, false);
        EXPECT_TRUE (TestPictures::samePixels (*picture, *before));
    }
}

TEST (WatercolorBloom, SameBytesForAnyBandCount)
{
    auto one = TestPictures::makePhotoLike (83, 57, 9);
    auto many = one->createCopy();
    auto mask = KwImageAlphaByte::create (83, 57);
    // Neighbouring rows differ by 13, so a band that read its mask from the wrong row would change
    // the bytes.
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 83; ++x)
            mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 7 + y * 13) & 0xff);

    applyBloomPass (*one, *mask, 0.8f, true, 1);
    applyBloomPass (*many, *mask, 0.8f, true, 6);
    EXPECT_TRUE (TestPictures::samePixels (*one, *many));
}

TEST (WatercolorBloom, RebuildsEveryColourThroughTheImagingHslConversion)
{
    // Every red and green with every third blue, through a mask that shifts lightness by 20.
    constexpr int width = 256, height = 256 * 86;
    auto picture = KwImageRgbaBytes::create (width, height);
    auto mask = KwImageAlphaByte::create (width, height);
    ASSERT_NE (picture, nullptr);
    ASSERT_NE (mask, nullptr);
    mask->fill (127 - 57);   // (127 - m) x 0.35 = 19.95 lighter

    // Row 517, for example, holds green 5 and blue 6, with red running along x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->setPixel (pack (255, x, y & 255, (y >> 8) * 3), x, y);

    applyBloomPass (*picture, *mask, 1.0f, false);

    int mismatches = 0;
    for (int y = 0; y < height && mismatches < 5; ++y)
        for (int x = 0; x < width; ++x)
        {
            int h, s, l, r, g, b;
            convertRgbToHsl (x, y & 255, (y >> 8) * 3, h, s, l);
            // The sum is cut to an integer before the clamp: lightness 100 becomes 119.95, then
            // 119. Rounding here instead would disagree with the pass.
            convertHslToRgb (h, s, PixelColour::clampByte (static_cast<int> (static_cast<float> (l) + 57.0f * 0.35f)), r, g, b);

            // At most five failures are printed, and the outer loop stops after the row that
            // reaches five.
            if (picture->getPixel (x, y) != pack (255, r, g, b) && ++mismatches <= 5)
                ADD_FAILURE() << "colour " << x << ", " << (y & 255) << ", " << (y >> 8) * 3;
        }
}

TEST (WatercolorBloom, RowsMatchThePixelByPixelBloomForEveryColour)
{
    // 4096 x 4096: every red, green and blue once, under every mask value, through the AVX2
    // conversions where the processor has them and the scalar ones.
    constexpr int side = 4096;
    auto start = KwImageRgbaBytes::create (side, side);
    auto mask = KwImageAlphaByte::create (side, side);
    ASSERT_NE (start, nullptr);
    ASSERT_NE (mask, nullptr);

    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // The pixel index doubles as the colour: x = 1, y = 1 gives 4097, so red 0, green 16,
            // blue 1. Alpha varies too, so a pass that altered it would be caught.
            const int c = y * side + x;
            start->setPixel (pack ((c * 7) & 255, c >> 16, (c >> 8) & 255, c & 255), x, y);
            mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 13 + y * 5) & 255);
        }

    for (const bool inverse : { false, true })
    {
        const float strength = inverse ? 0.8f : 1.0f;
        const BloomPixel bloom (strength, inverse);
        auto expected = start->createCopy();

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bloom.apply (expected->getRowPointer (y) + x * 4, mask->getRowPointer (y)[x]);

        for (const bool refuseAvx2 : { false, true })
        {
            refuseAvx2HslForTests (refuseAvx2);
            auto picture = start->createCopy();
            applyBloomPass (*picture, *mask, strength, inverse);
            EXPECT_TRUE (TestPictures::samePixels (*picture, *expected)) << (inverse ? "inverse" : "normal")
                                                                       << (refuseAvx2 ? " without AVX2" : "");
        }

        // The refusal outlasts each call, so it is lifted here to keep later tests from running
        // without AVX2.
        refuseAvx2HslForTests (false);
    }
}

