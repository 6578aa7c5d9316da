#include "layers/WatercolorComposite.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    /** Rows of random pixels with every alpha, mask and grey-alpha value in them, plus the
        extremes (0 and 255 in every channel) at the start.
    */
    struct RandomRows
    {
        static constexpr int width = 4096;
        std::vector<std::uint8_t> picture, alpha, edges;
        std::vector<std::uint32_t> grey, overlay;

        explicit RandomRows (unsigned seed)
            : picture (width * 4), alpha (width * 4), edges (width), grey (width), overlay (width)
        {
            std::mt19937 random (seed);
            auto byte = [&random] { return static_cast<std::uint8_t> (random() & 0xff); };

            for (int x = 0; x < width; ++x)
            {
                for (int c = 0; c < 4; ++c)
                {
                    picture[std::size_t (x * 4 + c)] = byte();
                    alpha[std::size_t (x * 4 + c)] = byte();
                }

                edges[std::size_t (x)] = byte();
                grey[std::size_t (x)] = static_cast<std::uint32_t> (random());
                overlay[std::size_t (x)] = static_cast<std::uint32_t> (random());
            }

            // Each combination twice running, so that it falls on both pixels of a pair.
            for (int x = 0; x < 32; ++x)
            {
                const int k = x >> 1;
                const std::uint8_t v = (k & 1) != 0 ? 255 : 0;
                std::fill_n (picture.begin() + x * 4, 4, (k & 2) != 0 ? 255 : 0);
                alpha[std::size_t (x * 4)] = (k & 4) != 0 ? 255 : 0;
                edges[std::size_t (x)] = v;
                grey[std::size_t (x)] = (k & 8) != 0 ? 0xffffffffu : 0u;
                overlay[std::size_t (x)] = (k & 4) != 0 ? 0xffffffffu : 0xff;
            }
        }

        /** Composites a copy of the picture row (its first `columns` pixels) with the kernel. */
        std::vector<std::uint8_t> composite (const WatercolorComposite::Params& params, WatercolorComposite::Kernel kernel,
                                             bool alphaFromOutput, int columns = width) const
        {
            std::vector<std::uint8_t> out = picture;
            WatercolorComposite::Row row;
            row.out = out.data();
            row.alphaSource = alphaFromOutput ? out.data() : alpha.data();
            row.grey = grey.data();
            row.overlay = overlay.data();
            row.edges = edges.data();
            row.width = columns;
            WatercolorComposite::run (params, row, kernel);
            return out;
        }

        /** The overlay row (then its grey) of the picture row as paper and the overlay row as
            tinted wash, or without a wash.
        */
        std::vector<std::uint32_t> makeOverlay (const BlendPixels::Desaturation& desaturation, bool withWash,
                                                WatercolorComposite::Kernel kernel, int columns = width) const
        {
            const BlendPixels::MultiplyWeights weights;
            std::vector<std::uint32_t> out (2 * width);
            WatercolorComposite::OverlayRow row;
            row.paper = picture.data();
            row.tintedWash = withWash ? overlay.data() : nullptr;
            row.weights = &weights;
            row.grey = &desaturation;
            row.overlay = out.data();
            row.overlayGrey = out.data() + width;
            row.width = columns;
            WatercolorComposite::makeOverlay (row, kernel);
            return out;
        }
    };
}

TEST (WatercolorComposite, EveryKernelGivesTheScalarBytes)
{
    using WatercolorComposite::Kernel;
    ASSERT_TRUE (WatercolorComposite::isAvailable (Kernel::scalar));
    EXPECT_TRUE (WatercolorComposite::isAvailable (WatercolorComposite::fastest()));

    const BlendPixels::MultiplyWeights weights;
    const float edgeStrengths[] = { 0.75f, 1.0f };
    // Strengths of the tint: none, the usual ones, and wild stored ones that push the float
    // sums outside 0..255 (and to infinity) before the clamp.
    const float overallStrengths[] = { 1.0f, 0.0f, 0.37f, -5.0f, 3.0f, 1.0e38f };

    unsigned seed = 1;

    for (const Kernel kernel : { Kernel::sse2, Kernel::x86_64_v3 })
    {
        if (! WatercolorComposite::isAvailable (kernel))
            continue;

        for (const float edgeStrength : edgeStrengths)
        {
            const BlendPixels::MaskMultiplyTable wetEdges (edgeStrength);

            for (const float strength : overallStrengths)
            {
                WatercolorComposite::Params params;
                params.tint = strength != 1.0f;
                params.tintAmount = (1.0f - strength) * 0.75f;
                params.weights = &weights;
                params.wetEdges = &wetEdges;

                for (const bool inPlace : { false, true })
                {
                    const RandomRows rows (seed++);
                    EXPECT_EQ (rows.composite (params, Kernel::scalar, inPlace), rows.composite (params, kernel, inPlace))
                        << "kernel " << static_cast<int> (kernel) << ", edge strength " << edgeStrength
                        << ", overall strength " << strength << (inPlace ? ", alpha from the output" : "");

                    // An odd width leaves a last pixel after the pairs of the widest kernel.
                    const int odd = RandomRows::width - 1;
                    EXPECT_EQ (rows.composite (params, Kernel::scalar, inPlace, odd), rows.composite (params, kernel, inPlace, odd))
                        << "kernel " << static_cast<int> (kernel) << ", odd width" << (inPlace ? ", alpha from the output" : "");
                }
            }
        }
    }
}

TEST (WatercolorComposite, EveryKernelMakesTheScalarOverlay)
{
    using WatercolorComposite::Kernel;
    // The render's grey, and weights whose sums leave 0..255 or are not numbers.
    const BlendPixels::Desaturation greys[] = { { 0.25f, 0.5f, 0.25f, 1.0f }, { 0.3f, 0.59f, 0.11f, 0.4f },
                                                { 2.0f, -1.5f, 0.75f, 1.7f }, { 1.0e38f, 1.0e38f, 0.0f, -0.5f } };
    const RandomRows rows (99);

    for (const Kernel kernel : { Kernel::sse2, Kernel::x86_64_v3 })
    {
        if (! WatercolorComposite::isAvailable (kernel))
            continue;

        for (const auto& grey : greys)
            for (const bool withWash : { false, true })
                for (const int columns : { RandomRows::width, RandomRows::width - 1 })
                    EXPECT_EQ (rows.makeOverlay (grey, withWash, Kernel::scalar, columns), rows.makeOverlay (grey, withWash, kernel, columns))
                        << "kernel " << static_cast<int> (kernel) << ", grey weights " << grey.redWeight
                        << (withWash ? ", with a wash" : "") << ", width " << columns;
    }
}
