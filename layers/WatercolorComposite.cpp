/*
 * Finishes painted pixels row by row and prepares the paper overlay rows that step blends in, each
 * through a plain per-pixel loop or a vector routine. The scalar loops spell out the steps one
 * pixel at a time and serve as the fallback when no vector branch is compiled in or chosen.
 * Processor checks feed isAvailable, fastest picks the widest kernel from it, and run and
 * makeOverlay branch on the kernel they are handed without checking it again. No state is shared
 * between rows beyond the cached processor answers.
 */
#include "layers/WatercolorComposite.h"

#include "layers/WatercolorCompositeSimd.h"

namespace
{
    const std::uint32_t opaqueWhite = PixelColour::pack (255, 255, 255, 255);

    void compositeRowScalar (const WatercolorComposite::Params& p, const WatercolorComposite::Row& row) noexcept
    {
        for (int x = 0; x < row.width; ++x)
        {
            std::uint8_t* d = row.out + x * 4;
            // Must come first, since the later blends read this alpha. The product is truncated:
            // source alpha 128 on 200 gives 100.39, stored as 100, while source alpha 255 leaves
            // d's alpha as it was.
            d[0] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (row.alphaSource[x * 4]) / 255.0f * static_cast<float> (d[0])));

            if (p.tint)
                PixelColour::store (d, PixelColour::blendPixelTowards (PixelColour::load (d), opaqueWhite, p.tintAmount));

            std::uint8_t grey[4], overlay[4];
            PixelColour::store (grey, row.grey[x]);
            PixelColour::store (overlay, row.overlay[x]);
            BlendPixels::multiply (d, d, grey, *p.weights);
            BlendPixels::overlay (d, d, overlay);
            // The pixel is multiplied by itself, so this has to see the result of both blends
            // above.
            BlendPixels::multiplyThroughMask (d, d, row.edges[x], *p.wetEdges);
        }
    }

    void makeOverlayScalar (const WatercolorComposite::OverlayRow& row) noexcept
    {
        for (int x = 0; x < row.width; ++x)
        {
            std::uint8_t overlay[4];
            // Works on a copy because paper is read-only; without a wash this copy is the overlay
            // unchanged.
            std::memcpy (overlay, row.paper + x * 4, 4);

            if (row.tintedWash != nullptr)
            {
                std::uint8_t tinted[4];
                PixelColour::store (tinted, row.tintedWash[x]);
                BlendPixels::multiply (overlay, overlay, tinted, *row.weights);
            }

            row.overlay[x] = PixelColour::load (overlay);
            // The grey is taken from the finished overlay, after the wash has been multiplied in.
            row.overlayGrey[x] = row.grey->apply (row.overlay[x]);
        }
    }

    bool runsX86_64_v3() noexcept
    {
       #if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("x86-64-v3") != 0;
       #else
        return false;
       #endif
    }

    bool runsX86_64_v4() noexcept
    {
       #if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("x86-64-v4") != 0;
       #else
        return false;
       #endif
    }
}

namespace WatercolorComposite
{
    bool isAvailable (Kernel kernel) noexcept
    {
        switch (kernel)
        {
            case Kernel::scalar:    return true;
           #if defined(__SSE2__)
            case Kernel::sse2:      return true;
           #else
            case Kernel::sse2:      return false;
           #endif
            // The function-local static asks the processor on first use only, and its
            // initialisation is thread-safe.
            case Kernel::x86_64_v3: { static const bool runs = runsX86_64_v3(); return runs; }
            case Kernel::x86_64_v4: { static const bool runs = runsX86_64_v4(); return runs; }
        }

        // Reached only by a value outside the enumerators, such as one made by a cast.
        return false;
    }

    Kernel fastest() noexcept
    {
        // Tested from widest to narrowest, so the first hit wins; scalar is left only for builds
        // without SSE2.
        static const Kernel best = isAvailable (Kernel::x86_64_v4) ? Kernel::x86_64_v4
                                 : isAvailable (Kernel::x86_64_v3) ? Kernel::x86_64_v3
                                 : isAvailable (Kernel::sse2)      ? Kernel::sse2
                                                                   : Kernel::scalar;
        return best;
    }

    void run (const Params& params, const Row& row, Kernel kernel) noexcept
    {
       #if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
        // An unavailable kernel passed here would execute instructions the processor lacks.
        if (kernel == Kernel::x86_64_v4)
            return runX86_64_v4 (params, row);
        if (kernel == Kernel::x86_64_v3)
            return runX86_64_v3 (params, row);
       #endif
       #if defined(__SSE2__)
        // Also catches the wider kernels in builds where the branches above are compiled out.
        if (kernel != Kernel::scalar)
            return compositeRowSimd (params, row);
       #endif
        compositeRowScalar (params, row);
    }

    void makeOverlay (const OverlayRow& row, Kernel kernel) noexcept
    {
       #if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
        if (kernel == Kernel::x86_64_v4)
            return makeOverlayX86_64_v4 (row);
        if (kernel == Kernel::x86_64_v3)
            return makeOverlayX86_64_v3 (row);
       #endif
       #if defined(__SSE2__)
        if (kernel != Kernel::scalar)
            return makeOverlaySimd (row);
       #endif
        makeOverlayScalar (row);
    }
}
