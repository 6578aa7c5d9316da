#include "layers/WatercolorComposite.h"

#include <gtest/gtest.h>

#include <iterator>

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

    for (const Kernel kernel : { Kernel::sse2, Kernel::x86_64_v3, Kernel::x86_64_v4 })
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

    for (const Kernel kernel : { Kernel::sse2, Kernel::x86_64_v3, Kernel::x86_64_v4 })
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

namespace
{
    /** The inputs of one composite and one overlay row, filled by the tests below. */
    struct RowInputs
    {
        std::vector<std::uint8_t> picture, alpha, edges;
        std::vector<std::uint32_t> grey, overlay;

        explicit RowInputs (int width)
            : picture (std::size_t (width) * 4), alpha (picture.size(), 255), edges (std::size_t (width)),
              grey (std::size_t (width)), overlay (std::size_t (width))
        {
        }

        int width() const { return static_cast<int> (edges.size()); }

        /** The composited picture row, from `first` for `columns` pixels. */
        std::vector<std::uint8_t> composite (const WatercolorComposite::Params& params, WatercolorComposite::Kernel kernel,
                                             bool alphaFromOutput, int first, int columns) const
        {
            std::vector<std::uint8_t> out = picture;
            WatercolorComposite::Row row;
            row.out = out.data() + first * 4;
            row.alphaSource = (alphaFromOutput ? out.data() : alpha.data()) + first * 4;
            row.grey = grey.data() + first;
            row.overlay = overlay.data() + first;
            row.edges = edges.data() + first;
            row.width = columns;
            WatercolorComposite::run (params, row, kernel);
            return out;
        }

        /** The overlay row then its grey, of the picture row as paper and the overlay row as wash. */
        std::vector<std::uint32_t> makeOverlay (const BlendPixels::Desaturation& desaturation, bool withWash,
                                                WatercolorComposite::Kernel kernel, int first, int columns) const
        {
            const BlendPixels::MultiplyWeights weights;
            std::vector<std::uint32_t> out (2 * edges.size() + 2, 0x5a5a5a5au);
            WatercolorComposite::OverlayRow row;
            row.paper = picture.data() + first * 4;
            row.tintedWash = withWash ? overlay.data() + first : nullptr;
            row.weights = &weights;
            row.grey = &desaturation;
            row.overlay = out.data() + first;
            row.overlayGrey = out.data() + edges.size() + 1 + first;
            row.width = columns;
            WatercolorComposite::makeOverlay (row, kernel);
            return out;
        }
    };

    std::uint32_t packed (int a, int r, int g, int b)
    {
        return static_cast<std::uint32_t> (a) | static_cast<std::uint32_t> (r) << 8
             | static_cast<std::uint32_t> (g) << 16 | static_cast<std::uint32_t> (b) << 24;
    }

    /** Every kernel but the scalar one that this processor runs. */
    std::vector<WatercolorComposite::Kernel> vectorKernels()
    {
        std::vector<WatercolorComposite::Kernel> kernels;

        for (const auto kernel : { WatercolorComposite::Kernel::sse2, WatercolorComposite::Kernel::x86_64_v3, WatercolorComposite::Kernel::x86_64_v4 })
            if (WatercolorComposite::isAvailable (kernel))
                kernels.push_back (kernel);

        return kernels;
    }

    /** Composite settings: the render's (tint on or off) and wet-edge strengths 0.75 and 1 (at 1
        the darkest mask values replace the colours instead of mixing them).
    */
    struct CompositeSettings
    {
        BlendPixels::MultiplyWeights weights;
        BlendPixels::MaskMultiplyTable partial { 0.75f }, full { 1.0f };

        std::vector<WatercolorComposite::Params> all() const
        {
            std::vector<WatercolorComposite::Params> params;

            for (const auto* wetEdges : { &partial, &full })
                for (const float tintAmount : { 0.0f, 0.2f, -3.75f })
                {
                    WatercolorComposite::Params p;
                    p.tint = tintAmount != 0.0f;
                    p.tintAmount = tintAmount;
                    p.weights = &weights;
                    p.wetEdges = wetEdges;
                    params.push_back (p);
                }

            return params;
        }
    };
}

// One row of 65536 pixels holding every pair (i, j) of byte values: the picture's channels and
// the overlay's meet in every combination (alpha times alpha, so every drawn alpha with every
// picture alpha), every mask value meets every alpha, and the wash meets every paper value.
// With a grey of alpha 0 and no tint the overlay sees the picture's own pixels.
TEST (WatercolorComposite, EveryKernelGivesTheScalarBytesForEveryPairOfBytes)
{
    RowInputs rows (65536);

    for (int x = 0; x < 65536; ++x)
    {
        const int i = x & 255, j = x >> 8;
        PixelColour::store (rows.picture.data() + x * 4, packed (i, i, j, (i + j) & 255));
        rows.overlay[std::size_t (x)] = packed (j, j, i, 255 - i);
        rows.edges[std::size_t (x)] = static_cast<std::uint8_t> (j);
        rows.alpha[std::size_t (x) * 4] = static_cast<std::uint8_t> ((x * 7) % 3 == 0 ? 255 : j);
        rows.grey[std::size_t (x)] = (x % 5) == 0 ? packed (i, j, 255 - j, 128) : packed (0, 255, 255, 255);
    }

    const CompositeSettings settings;
    const BlendPixels::Desaturation desaturation { 0.25f, 0.5f, 0.25f, 1.0f };

    for (const auto kernel : vectorKernels())
    {
        for (const auto& params : settings.all())
            for (const bool inPlace : { false, true })
                EXPECT_EQ (rows.composite (params, WatercolorComposite::Kernel::scalar, inPlace, 0, 65536),
                           rows.composite (params, kernel, inPlace, 0, 65536))
                    << "kernel " << static_cast<int> (kernel) << ", tint " << params.tintAmount
                    << (inPlace ? ", alpha from the output" : "");

        for (const bool withWash : { false, true })
            EXPECT_EQ (rows.makeOverlay (desaturation, withWash, WatercolorComposite::Kernel::scalar, 0, 65536),
                       rows.makeOverlay (desaturation, withWash, kernel, 0, 65536))
                << "kernel " << static_cast<int> (kernel) << (withWash ? ", with a wash" : "");
    }
}

// Short rows (1 to 40 pixels, from every start within a vector) so that the tails after the
// vectors and rows with no whole vector are covered, filled with values drawn from the edges of
// the steps: 0, 255, around 128 (where the overlay changes formula) and uniform.
TEST (WatercolorComposite, EveryKernelGivesTheScalarBytesOnShortRowsOfEdgeValues)
{
    const CompositeSettings settings;
    const BlendPixels::Desaturation desaturations[] = { { 0.25f, 0.5f, 0.25f, 1.0f }, { 2.0f, -1.5f, 0.75f, 1.7f } };
    std::mt19937 random (53);
    const int edgeValues[] = { 0, 1, 2, 126, 127, 128, 129, 130, 253, 254, 255 };

    auto byte = [&] (int kind)
    {
        switch (kind)
        {
            case 0:  return edgeValues[random() % std::size (edgeValues)];
            case 1:  return 120 + static_cast<int> (random() % 17);
            default: return static_cast<int> (random() & 255);
        }
    };

    for (int round = 0; round < 40; ++round)
    {
        RowInputs rows (64);
        const int kind = round % 3;

        for (int x = 0; x < 64; ++x)
        {
            PixelColour::store (rows.picture.data() + x * 4, packed (byte (kind), byte (kind), byte (kind), byte (kind)));
            rows.alpha[std::size_t (x) * 4] = static_cast<std::uint8_t> (byte (kind));
            rows.overlay[std::size_t (x)] = packed (byte (kind), byte (kind), byte (kind), byte (kind));
            rows.grey[std::size_t (x)] = packed (byte (kind), byte (kind), byte (kind), byte (kind));
            rows.edges[std::size_t (x)] = static_cast<std::uint8_t> (byte (kind));
        }

        for (const auto kernel : vectorKernels())
            for (int columns = 1; columns <= 40; ++columns)
            {
                const int first = (round + columns) % 8;

                for (const auto& params : settings.all())
                    for (const bool inPlace : { false, true })
                        ASSERT_EQ (rows.composite (params, WatercolorComposite::Kernel::scalar, inPlace, first, columns),
                                   rows.composite (params, kernel, inPlace, first, columns))
                            << "kernel " << static_cast<int> (kernel) << ", round " << round << ", " << columns
                            << " pixels from " << first << ", tint " << params.tintAmount << (inPlace ? ", alpha from the output" : "");

                for (const auto& desaturation : desaturations)
                    for (const bool withWash : { false, true })
                        ASSERT_EQ (rows.makeOverlay (desaturation, withWash, WatercolorComposite::Kernel::scalar, first, columns),
                                   rows.makeOverlay (desaturation, withWash, kernel, first, columns))
                            << "kernel " << static_cast<int> (kernel) << ", round " << round << ", " << columns << " pixels from " << first;
            }
    }
}
