#include "dormant/tools/ColourDabs.h"
#include "dormant/tools/DabQuotients.h"

#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
    using namespace PixelColour;

    /** One pixel blended as the stroke code always has: the replacing, over-nothing and
        over-opaque cases apart, otherwise plain integer division by the total.
    */
    std::uint32_t blendedPixel (std::uint32_t pixel, std::uint32_t colour, int dabValue, float pressure)
    {
        const int b = div255 (alpha (colour) * clampByteFromFloat ((float) dabValue * pressure));
        const int d = alpha (pixel);

        if (b == 0)
            return pixel;

        if (b == 255 || d == 0)
            return (colour & 0xffffff00u) | (std::uint32_t) b;

        const int c = d == 255 ? 255 - b : div255 ((255 - b) * d);
        const int total = b + c;
        auto mix = [&] (int p, int q) { return (c * p + b * q) / total; };
        return pack (total, mix (red (pixel), red (colour)), mix (green (pixel), green (colour)), mix (blue (pixel), blue (colour)));
    }

    /** The picture after one dab, pixel by pixel from the dab's values. */
    KwRef<KwImageRgbaBytes> expectedAfterDab (const KwImageRgbaBytes& before, const KwImageAlphaByte& dab,
                                              const KwStrokePoint& point, std::uint32_t colour)
    {
        auto expected = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (before));
        const int left = (int) (point.x - (float) dab.getWidth() * 0.5f);
        const int top = (int) (point.y - (float) dab.getHeight() * 0.5f);

        for (int y = 0; y < dab.getHeight(); ++y)
            for (int x = 0; x < dab.getWidth(); ++x)
                if (expected->contains (left + x, top + y))
                    expected->setPixel (blendedPixel (before.getPixel (left + x, top + y), colour, dab.getRowPointer (y)[x], point.pressure()),
                                        left + x, top + y);

        return expected;
    }

    int differingPixels (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b)
    {
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixel (x, y) != b.getPixel (x, y) ? 1 : 0;

        return count;
    }
}

TEST (DabQuotients, EveryRatioOfTheBlendTruncatesExactly)
{
    // Every total 1 .. 255 with every numerator up to 255 x total, whole ratios included.
    int wrong = 0;

    for (int t = 1; t <= 255; ++t)
    {
        const __m128 raised = DabQuotients::raisedReciprocals (_mm_set1_epi32 (t));

        for (int n = 0; n <= 255 * t; n += 4)
        {
            alignas (16) std::int32_t q[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (q), DabQuotients::quotients (_mm_setr_epi32 (n, n + 1, n + 2, n + 3), raised));

            for (int lane = 0; lane < 4 && n + lane <= 255 * t; ++lane)
                wrong += q[lane] != (n + lane) / t ? 1 : 0;
        }
    }

    EXPECT_EQ (wrong, 0);
}

TEST (ColourDabs, EverySourceAlphaOverEveryPixelAlphaAndChannel)
{
    // A hard full brush reaching past the picture's corners gives every pixel the dab value 255,
    // so source alpha = colour alpha; each row holds one pixel alpha, and every channel value
    // stands in one of its columns' channels.
    KwBrush brush (400, 0.0f, 1.0f);
    brush.buildDab();
    const int width = 86;
    KwImageRgbaBytes start (width, 256);

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < width; ++x)
            start.setPixel (pack (y, x, x + width, std::min (255, x + 2 * width)), x, y);

    int wrongColours = 0;

    for (int b = 1; b < 256; ++b)
    {
        const auto colour = pack (b, (b * 7) & 255, 255 - b, b ^ 0x5a);
        KwImageRgbaBytes picture (start);
        paintColourDab (picture, { 43.0f, 128.0f }, colour, brush);
        int wrong = 0;

        for (int y = 0; y < 256; ++y)
        {
            const auto* before = start.getRowPointer (y);
            const auto* after = picture.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                wrong += load (after + x * 4) != blendedPixel (load (before + x * 4), colour, 255, 1.0f) ? 1 : 0;
        }

        wrongColours += wrong != 0 ? 1 : 0;
    }

    EXPECT_EQ (wrongColours, 0);
}

TEST (ColourDabs, SoftDabsAtTheEdgesMatchThePixelFormula)
{
    // Pixels of every kind, opaque and transparent ones frequent, under dabs of odd and even
    // widths placed across each edge and corner, with pressures that truncate, overflow and
    // do not end.
    std::mt19937 random (35);
    KwImageRgbaBytes start (37, 23);

    for (int y = 0; y < start.getHeight(); ++y)
        for (int x = 0; x < start.getWidth(); ++x)
        {
            const auto bytes = (std::uint32_t) random();
            const int kind = (int) (bytes % 3);
            start.setPixel ((bytes & 0xffffff00u) | (kind == 0 ? 0u : kind == 1 ? 255u : (bytes >> 3) & 0xffu), x, y);
        }

    const struct { int size; float softness, opacity, scale; } brushes[] = {
        { 1, 0.0f, 1.0f, 1.0f }, { 2, 0.5f, 1.0f, 1.0f }, { 5, 1.0f, 0.8f, 1.0f }, { 7, 0.3f, 1.0f, 1.0f },
        { 13, 1.0f, 0.5f, 1.0f }, { 40, 0.5f, 1.0f, 1.0f }, { 20, 0.7f, 1.0f, 0.55f },
    };
    const float inf = std::numeric_limits<float>::infinity();
    const KwStrokePoint points[] = {
        { 0.0f, 0.0f }, { 36.9f, 22.6f }, { 18.3f, -1.0f, 0.37f, 0, 0, 0 }, { -2.5f, 11.0f, 0.999f, 0, 0, 0 },
        { 39.0f, 5.5f, 2.5f, 0, 0, 0 }, { 17.5f, 11.5f, 0.004f, 0, 0, 0 }, { 9.7f, 24.0f, inf, 0, 0, 0 },
    };
    int wrong = 0;

    for (const auto& b : brushes)
    {
        KwBrush brush (b.size, b.softness, b.opacity);
        brush.buildDab();

        for (const auto& point : points)
            for (const std::uint32_t colour : { pack (255, 0, 128, 255), pack (192, 128, 32, 255), pack (1, 255, 255, 0) })
            {
                KwImageRgbaBytes picture (start);
                paintColourDab (picture, point, colour, brush, b.scale);
                const int differing = differingPixels (picture, *expectedAfterDab (start, *brush.dabForScale (b.scale), point, colour));
                wrong += differing != 0 ? 1 : 0;
                EXPECT_EQ (differing, 0) << "size " << b.size << " at " << point.x << ", " << point.y << " pressure " << point.pressure();
            }
    }

    EXPECT_EQ (wrong, 0);
}
