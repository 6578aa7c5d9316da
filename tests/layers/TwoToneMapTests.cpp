/*
 * Checks the two-colour map, which changes a picture in place, against fixed results and against
 * itself: one band against several, and the vector path against the one-pixel path. Since the map
 * overwrites its input, each comparison works on separate copies taken beforehand. The random
 * colour helper is tested for its channel range and for its alpha.
 */
#include "layers/TwoToneMap.h"

#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using PixelColour::pack;

namespace
{
    const std::uint32_t mainColour = pack (255, 200, 125, 25);
    const std::uint32_t secondColour = pack (255, 255, 245, 82);
}

TEST (TwoToneMap, FormulaTable)
{
    // The expected alpha is the pixel's own, though both map colours are opaque. The two middle
    // greys sit where the ramps meet: their results differ by at most 2 in a channel, and both lie
    // close to the average of the two colours, about 227, 185, 53.
    struct Case { std::uint32_t in, expected; const char* what; };
    const Case cases[] =
    {
        { pack (100, 0, 0, 0),       pack (100, 0, 0, 0),       "black keeps its alpha" },
        { pack (100, 255, 255, 255), pack (100, 255, 255, 255), "white stays white" },
        { pack (100, 127, 127, 127), pack (100, 226, 183, 52),  "127 grey: dark ramp, near the main colour" },
        { pack (100, 128, 128, 128), pack (100, 227, 185, 53),  "128 grey: light ramp, near the main colour" },
        { pack (255, 200, 30, 90),   pack (255, 184, 141, 38),  "a colour" },
        { pack (0, 10, 250, 3),      pack (0, 142, 96, 22),     "transparent pixel keeps alpha 0" },
    };

    for (const auto& c : cases)
    {
        KwRef<KwImageRgbaBytes> picture = TestPictures::makeFromPixels (1, 1, { c.in });
        applyTwoToneMap (*picture, mainColour, secondColour);
        EXPECT_EQ (picture->getPixel (0, 0), c.expected) << c.what;
    }
}

TEST (TwoToneMap, SameBytesForAnyBandCount)
{
    auto one = TestPictures::makePhotoLike (97, 61, 4);
    // Copied before either call, or the second picture would be mapped twice. Its 61 rows do not
    // divide evenly by 7, so the bands cannot all have the same height.
    auto many = one->createCopy();
    applyTwoToneMap (*one, mainColour, secondColour, 1);
    applyTwoToneMap (*many, mainColour, secondColour, 7);
    EXPECT_TRUE (TestPictures::samePixels (*one, *many));
}

TEST (TwoToneMap, RandomColourHuesAndAlpha)
{
    // Saturation 84/255 and lightness 150/255 give channels 115 and 185 at the primary hues.
    EXPECT_EQ (randomTwoToneColour (0.0f, pack (7, 1, 2, 3)), pack (7, 185, 115, 115));
    // The channels lie 105 * 84 / 255, about 34.6, either side of 150, which rounds to 115 and
    // 185. Alpha comes from the colour passed in; its red, green and blue do not matter.
    EXPECT_EQ (randomTwoToneColour (0.5f, pack (255, 0, 0, 0)), pack (255, 115, 185, 185));

    for (int i = 0; i < 360; ++i)
    {
        const std::uint32_t c = randomTwoToneColour (static_cast<float> (i) / 360.0f, 0xffu);
        for (int v : { PixelColour::red (c), PixelColour::green (c), PixelColour::blue (c) })
        {
            ASSERT_GE (v, 115) << i;
            ASSERT_LE (v, 185) << i;
        }
    }
}

TEST (TwoToneMap, EightAtATimeMatchesOnePixelAtATimeForEveryColour)
{
    // Every red, green, blue triple once (rows of 4099, so each row ends in a short tail), with
    // alphas that vary, mapped by the vector path (where the processor has it) and by the
    // one-pixel path, for colour pairs with opaque, transparent, black and white ends.
    constexpr int width = 4099, count = 1 << 24, height = (count + width - 1) / width;
    auto every = KwImageRgbaBytes::create (width, height);
    ASSERT_NE (every, nullptr);

    for (int i = 0; i < width * height; ++i)
    {
        const int c = i % count;
        PixelColour::store (every->getRowPointer (i / width) + (i % width) * 4,
                            pack ((c * 7 + (c >> 16)) & 255, c >> 16, (c >> 8) & 255, c & 255));
    }

    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {
        { mainColour, secondColour }, { pack (255, 0, 0, 0), pack (255, 255, 255, 255) },
        { pack (0, 255, 255, 255), pack (0, 0, 0, 0) }, { pack (128, 17, 240, 99), pack (3, 250, 1, 130) },
    };

    for (const auto& [first, second] : pairs)
    {
        auto wide = every->createCopy();
        auto narrow = every->createCopy();
        applyTwoToneMap (*wide, first, second);
        // The switch is not tied to a picture, so it must be set back after the narrow run;
        // otherwise the next pair's wide run would take the one-pixel path too and the comparison
        // would prove nothing.
        twoToneMapRefuseAvx2ForTests (true);
        applyTwoToneMap (*narrow, first, second);
        twoToneMapRefuseAvx2ForTests (false);
        EXPECT_TRUE (TestPictures::samePixels (*wide, *narrow)) << std::hex << first << " " << second;
    }
}
