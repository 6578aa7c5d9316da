/*
 * Builds the round or tip-shaped byte mask a brush stamps with, and resamples it for other canvas
 * scales. buildDab fills the full-size dab from size, softness, opacity and tip; dabForScale
 * builds it when absent and hands out either that dab or one cached resample. valueAt reads only
 * the cached resample, so its result depends on an earlier dabForScale call.
 */
#include "imaging/brushes/KwBrush.h"

#include "imaging/filters/Resample.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** int(v) for a dab dimension: NaN and values below 1 give 1, values above the cap the cap. */
    int dabSide (float v) noexcept
    {
        // Negated so that NaN lands here; both limits are tested before the cast because
        // converting an out-of-range float to int is undefined.
        if (! (v >= 1.0f))
            return 1;

        return v >= static_cast<float> (KwBrush::maxSize) ? KwBrush::maxSize : static_cast<int> (v);
    }

    /** int(v) clamped into 0 .. last (NaN gives 0). */
    int clampedIndex (float v, int last) noexcept
    {
        if (! (v > 0.0f))
            return 0;

        return v >= static_cast<float> (last) ? last : static_cast<int> (v);
    }
}

KwBrush::KwBrush (int sizeToUse, float softnessToUse, float opacityToUse) noexcept
    : size (static_cast<float> (std::clamp (sizeToUse, 0, maxSize))),
      softness (softnessToUse),
      opacity (opacityToUse)
{
}

void KwBrush::buildDab()
{
    const bool hasTip = tip != nullptr;

    if (hasTip && ! tip->isValid())
        return;

    const int w = dabSide (size + 0.99f);
    const int h = hasTip ? dabSide (static_cast<float> (w) * static_cast<float> (tip->getHeight()) / static_cast<float> (tip->getWidth()))
                         : w;

    auto fresh = KwImageAlphaByte::create (w, h);

    if (fresh == nullptr)
        return;

    const float cx = static_cast<float> (w) * 0.5f;
    const float cy = static_cast<float> (h) * 0.5f;
    // The falloff stays a circle of this radius even when a tip makes the dab taller than wide, so
    // rows beyond it come out 0.
    const float outer = size * 0.5f;
    const float inner = outer - outer * softness;

    float stepX = 0.0f, stepY = 0.0f;

    if (hasTip)
    {
        // Maps the first pixel to the first and the last to the last: a 101 pixel tip on a 51
        // pixel dab steps by 2. A one-pixel side would divide by 0; its substitute step is only
        // multiplied by index 0.
        const auto divisor = [] (int n) { return n - 1 == 0 ? 0.0001f : static_cast<float> (n - 1); };
        stepX = static_cast<float> (tip->getWidth() - 1) / divisor (w);
        stepY = static_cast<float> (tip->getHeight() - 1) / divisor (h);
    }

    for (int i = 0; i < h; ++i)
    {
        std::uint8_t* __restrict row = fresh->getRowPointer (i);
        const float dy = static_cast<float> (i) - cy;
        const std::uint8_t* tipRow = hasTip ? tip->getRowPointer (clampedIndex (static_cast<float> (i) * stepY, tip->getHeight() - 1)) : nullptr;

        for (int j = 0; j < w; ++j)
        {
            const float dx = static_cast<float> (j) - cx;
            const float d = std::sqrt (dx * dx + dy * dy);
            float falloff = 0.0f;

            if (d < inner)
            {
                falloff = opacity;
            }
            else if (d < outer)
            {
                // The divisor is above 0 here, since d lies between the two radii; with softness 0
                // they are equal and this branch is not reached. For size 50, softness 0.5 and
                // opacity 1, d = 18.75 gives t = 0.5, a falloff of 0.5 and a byte of 127.
                const float t = (outer - d) / (outer - inner);
                falloff = (3.0f - 2.0f * t) * t * t * opacity;
            }

            const float value = hasTip ? static_cast<float> (tipRow[clampedIndex (static_cast<float> (j) * stepX, tip->getWidth() - 1)]) * falloff
                                       : falloff * 255.0f;
            row[j] = static_cast<std::uint8_t> (clampedIndex (value, 255));
        }
    }

    dab = std::move (fresh);
}

KwImageAlphaByte* KwBrush::dabForScale (float scale)
{
    if (dab == nullptr)
        buildDab();

    if (dab == nullptr)
        return nullptr;

    const int w = dabSide (static_cast<float> (dab->getWidth()) * scale);
    const int h = dabSide (static_cast<float> (dab->getHeight()) * scale);

    if (w == dab->getWidth() && h == dab->getHeight())
        return dab.get();

    if (scaledDab != nullptr && scaledDab->getWidth() == w && scaledDab->getHeight() == h)
        return scaledDab.get();

    // The old resample goes first, so if the allocation fails valueAt gives 0 until a later call
    // succeeds.
    scaledDab.reset();
    auto fresh = KwImageAlphaByte::create (w, h);

    if (fresh == nullptr)
        return nullptr;

    // The rectangles run from first to last pixel index, so a side of 50 spans 0 to 49 and a
    // one-pixel side spans nothing.
    const auto edge = [] (int side) { return side < 2 ? 0.0f : static_cast<float> (side - 1); };
    resampleRect (*fresh, *dab,
                  { 0.0f, 0.0f, edge (dab->getWidth()), edge (dab->getHeight()) },
                  { 0.0f, 0.0f, edge (w), edge (h) }, ResampleType::bilinear);
    scaledDab = std::move (fresh);
    return scaledDab.get();
}

std::uint8_t KwBrush::valueAt (float x, float y) const noexcept
{
    if (scaledDab == nullptr || ! (x >= 0.0f) || ! (y >= 0.0f))
        return 0;

    if (x >= static_cast<float> (scaledDab->getWidth()) || y >= static_cast<float> (scaledDab->getHeight()))
        return 0;

    return scaledDab->getValue (static_cast<int> (x), static_cast<int> (y));
}
