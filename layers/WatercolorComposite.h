#pragma once

#include "imaging/pixels/BlendPixels.h"

#include <cstdint>

/** The last pass of the watercolour render over one row: for each pixel, the input's alpha, the
    strength tint, the paper overlay's grey multiplied in, the overlay blend and the wet edges
    (the per-pixel steps of BlendPixels, in that order). The bloom is left to the caller.

    Every variant gives the same bytes as the scalar one: its float steps are the scalar code's
    float operations in the same order (no contraction) and its integer steps are exact. The
    fastest the processor runs is chosen once.
*/
namespace WatercolorComposite
{
    /** The fixed tables and amounts of one render. All pointers are borrowed. */
    struct Params
    {
        bool tint = false;                                   ///< tint towards white by tintAmount
        float tintAmount = 0.0f;
        const BlendPixels::MultiplyWeights* weights = nullptr;  ///< of the grey multiplied in
        const BlendPixels::MaskMultiplyTable* wetEdges = nullptr;
    };

    /** One row's pixels. out and alphaSource may be the same row; the others are distinct. */
    struct Row
    {
        std::uint8_t* out = nullptr;                  ///< the painted row, composited in place
        const std::uint8_t* alphaSource = nullptr;    ///< the input row whose alpha multiplies out's
        const std::uint32_t* grey = nullptr;          ///< the paper overlay's grey, packed, per pixel
        const std::uint32_t* overlay = nullptr;       ///< the paper overlay, packed, per pixel
        const std::uint8_t* edges = nullptr;          ///< the wet-edge mask row
        int width = 0;
    };

    /** One row of the paper overlay and its grey. */
    struct OverlayRow
    {
        const std::uint8_t* paper = nullptr;          ///< the paper row
        const std::uint32_t* tintedWash = nullptr;    ///< the tinted wash, packed, per pixel, or null without a wash
        const BlendPixels::MultiplyWeights* weights = nullptr;
        const BlendPixels::Desaturation* grey = nullptr;
        std::uint32_t* overlay = nullptr;             ///< out: the paper multiplied by the tinted wash
        std::uint32_t* overlayGrey = nullptr;         ///< out: the overlay desaturated by grey
        int width = 0;
    };

    /** The ways to run a row: scalar and sse2 (one pixel at a time) run everywhere they are
        built; x86_64_v3 takes eight pixels at a time and x86_64_v4 (AVX-512) sixteen, one
        register per channel.
    */
    enum class Kernel { scalar, sse2, x86_64_v3, x86_64_v4 };

    /** True when this build has the kernel and this processor runs it. */
    bool isAvailable (Kernel kernel) noexcept;

    /** The fastest available kernel. */
    Kernel fastest() noexcept;

    /** Composites one row with the kernel (which must be available). Thread-safe. */
    void run (const Params& params, const Row& row, Kernel kernel) noexcept;

    /** Makes one row of the paper overlay and its grey with the kernel (which must be available). */
    void makeOverlay (const OverlayRow& row, Kernel kernel) noexcept;

    /** Makes one row of the paper overlay and its grey with the fastest kernel. */
    inline void makeOverlay (const OverlayRow& row) noexcept { makeOverlay (row, fastest()); }

    /** Composites one row with the fastest kernel. */
    inline void run (const Params& params, const Row& row) noexcept { run (params, row, fastest()); }
}
