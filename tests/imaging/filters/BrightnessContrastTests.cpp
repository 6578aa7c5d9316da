/*
 * Feeds a mask holding every byte value once through applyBrightnessContrast and checks single
 * points of the resulting curve, then checks writing into a second mask and the refusal of a mask
 * with other dimensions.
 */
#include "imaging/filters/BrightnessContrast.h"

#include <gtest/gtest.h>

namespace
{
    /** The curve's output for each of the values 0..255. */
    std::vector<int> curve (float brightness, float contrast)
    {
        // One row of 256 pixels, each holding its own column number, so after filtering the byte
        // at index v is the curve's output for v. The ramp is source and destination at once,
        // which also exercises the filter in place.
        KwImageAlphaByte ramp (256, 1);

        for (int v = 0; v < 256; ++v)
            ramp.getData()[v] = static_cast<std::uint8_t> (v);

        EXPECT_TRUE (applyBrightnessContrast (ramp, ramp, brightness, contrast));
        return std::vector<int> (ramp.getData(), ramp.getData() + 256);
    }
}

TEST (BrightnessContrast, PinnedCurveValues)
{
    struct Case { float brightness, contrast; int v, expected; };

    // Contrast 5 gives the same result as the limit 0.99: 0.5 x (254 / 255)^100 x 255 = 86.07,
    // truncated to 86.
    const Case cases[] = {
        { 0.0f, 0.0f, 77, 77 },            // neither applied
        { 0.5f, 0.0f, 0, 127 },            // int(0.5 x 255)
        { 0.5f, 0.0f, 255, 255 },
        { -0.5f, 0.0f, 200, 100 },
        { 0.0f, 0.86f, 0, 0 },
        { 0.0f, 0.86f, 255, 255 },
        { 0.0f, 0.86f, 127, 123 },         // 0.5 x (254 / 255)^(1 / 0.14) x 255, truncated
        { 0.0f, 0.86f, 128, 131 },         // 1 - 0.5 x (254 / 255)^(1 / 0.14)
        { 0.0f, 0.86f, 100, 22 },
        { 0.0f, 0.5f, 64, 32 },            // 0.5 x (128 / 255)^2 x 255
        { 0.0f, -0.5f, 64, 90 },           // 0.5 x (128 / 255)^0.5 x 255
        { 0.0f, 1.0f, 128, 168 },          // k = 1 becomes 0.99: exponent 100
        { 0.0f, 5.0f, 127, 86 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (curve (c.brightness, c.contrast)[static_cast<std::size_t> (c.v)], c.expected)
            << "b " << c.brightness << ", k " << c.contrast << ", v " << c.v;
}

TEST (BrightnessContrast, WritesFromAnotherMaskAndRefusesMismatches)
{
    // Both shapes hold six pixels, so the refusal below has to come from comparing width and
    // height, not the pixel count.
    KwImageAlphaByte source (3, 2), out (3, 2), other (2, 3);
    source.fill (200);
    ASSERT_TRUE (applyBrightnessContrast (out, source, -0.5f, 0.0f));
    EXPECT_EQ (out.getData()[5], 100);
    EXPECT_EQ (source.getData()[5], 200);
    EXPECT_FALSE (applyBrightnessContrast (other, source, 0.0f, 0.5f));
}
