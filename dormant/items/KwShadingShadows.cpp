/*
 * Darkens a picture with the shadows a height map casts under each light. findRegions pairs the
 * map area with the picture area it covers, and shadowMarchStep turns a light's angles into a step
 * across the map. For each light, castShadows builds a ray from that step, marchRows marks the
 * shadowed map pixels in a mask, and the mask is resized to the picture area and blended in the
 * light's shadow colour. The quantised relief is built once, before the lights, and is only read
 * by the row bands.
 */
#include "dormant/items/KwShading.h"

#include "dormant/items/ShadowMarch.h"
#include "imaging/filters/Resample.h"
#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
    /** The map region and the picture region it shades, inclusive. */
    struct Regions
    {
        // Both ends are inclusive, so a width is x1 - x0 + 1; the -1 defaults make an unset region
        // 0 wide.
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        int px0 = 0, py0 = 0, px1 = -1, py1 = -1;
    };

    Regions findRegions (int w, int h, int pw, int ph, const KwFloatRect* region)
    {
        Regions r;

        if (region == nullptr || region->isEmpty())
        {
            r.x1 = w - 1;
            r.y1 = h - 1;
            r.px1 = pw - 1;
            r.py1 = ph - 1;
            return r;
        }

        // Each end is limited to an existing map pixel, since marchRows indexes map rows with
        // these values unchecked.
        r.x0 = std::clamp (RectCoords::truncToInt (region->left), 0, w - 1);
        r.x1 = std::clamp (RectCoords::truncToInt (region->right), 0, w - 1);
        r.y0 = std::clamp (RectCoords::truncToInt (region->top), 0, h - 1);
        r.y1 = std::clamp (RectCoords::truncToInt (region->bottom), 0, h - 1);

        // One factor a side, so a picture of another aspect than its map stays inside.
        const float kx = static_cast<float> (pw) / static_cast<float> (w);
        const float ky = static_cast<float> (ph) / static_cast<float> (h);
        // With a 512 pixel wide map and a 1024 pixel wide picture kx is 2, so map columns 10..20
        // shade picture columns 20..40: an 11 wide mask is later resized to 21.
        r.px0 = std::clamp (RectCoords::truncToInt (static_cast<float> (r.x0) * kx), 0, pw - 1);
        r.px1 = std::clamp (RectCoords::truncToInt (static_cast<float> (r.x1) * kx), 0, pw - 1);
        r.py0 = std::clamp (RectCoords::truncToInt (static_cast<float> (r.y0) * ky), 0, ph - 1);
        r.py1 = std::clamp (RectCoords::truncToInt (static_cast<float> (r.y1) * ky), 0, ph - 1);
        return r;
    }

    /** Fills the shadow mask of one light: 255 where the ray from the map pixel is shadowed. */
    void marchRows (const ShadowMarch::Ray& ray, const KwFloatMap& heights, const ShadowMarch::Relief& relief,
                    const Regions& r, KwImageAlphaByte& mask, int firstRow, int endRow)
    {
        // firstRow and endRow count from the top of the mask, endRow excluded; adding y0 gives the
        // map row.
        for (int y = r.y0 + firstRow; y < r.y0 + endRow; ++y)
        {
            const float* row = heights.getRowPointer (y);
            std::uint8_t* out = mask.getRowPointer (y - r.y0);

            // Only shadowed pixels are written, so the mask has to hold 0 on entry for the lit
            // ones.
            for (int x = r.x0; x <= r.x1; ++x)
                if (ShadowMarch::isShadowed (ray, relief, row[x], x, y))
                    out[x - r.x0] = 255;
        }
    }
}

KwShading::Step KwShading::shadowMarchStep (int lightIndex, float scale) const noexcept
{
    const KwLight* light = getLight (lightIndex);

    if (light == nullptr)
        return {};

    constexpr double pi = 3.141592;
    // The lower modifier counts as at least 0.35. With modifiers 0.2 and 1.0 and elevation 0.5, lo
    // is 0.35, e is 0.675 and t is tan (29.25 degrees), about 0.56.
    const double lo = std::max (static_cast<double> (light->lightElevationLowerModifier), 0.35);
    const double e = (static_cast<double> (light->lightElevationUpperModifier) - lo) * static_cast<double> (light->elevation) + lo;
    // The lower the light, the longer the step: e = 1 is straight above and gives 0, e = 0.5 gives
    // 1. The cap of 10 takes effect below e of about 0.063, where the tangent runs towards
    // infinity.
    const double t = std::min (std::tan ((1.0 - e) * pi * 0.5), 10.0);
    const double a = 2.0 * pi * static_cast<double> (light->azimuth);
    // Azimuth is a fraction of a full turn: 0 steps along +x, 0.25 along +y.
    return { static_cast<float> (std::cos (a) * t * static_cast<double> (scale)),
             static_cast<float> (std::sin (a) * t * static_cast<double> (scale)) };
}

// Compares in whole 255ths, truncated: 0.5 and 0.51 become 127 and 130, so a tolerance of 0.01,
// which becomes 2, does not match them.
bool shadowHeightsMatch (float a, float b, float tolerance) noexcept
{
    using ShadowMarch::quantise;
    return std::abs (quantise (a) - quantise (b)) <= quantise (tolerance);
}

void KwShading::castShadows (KwImageRgbaBytes& picture, const KwFloatMap& heights, const KwFloatMap& baseHeights,
                             float strength, const KwFloatRect* region) const
{
    if (! picture.isValid() || ! heights.isValid() || lights.empty())
        return;

    const int w = heights.getWidth(), h = heights.getHeight();

    // Relief walks both maps with the width and height of the first, so a smaller base map would
    // be read past its end.
    if (baseHeights.getWidth() != w || baseHeights.getHeight() != h)
        return;

    const Regions r = findRegions (w, h, picture.getWidth(), picture.getHeight(), region);
    const int maskWidth = r.x1 - r.x0 + 1, maskHeight = r.y1 - r.y0 + 1;
    const int regionWidth = r.px1 - r.px0 + 1, regionHeight = r.py1 - r.py0 + 1;

    // Steps grow with the map: unit is 1 for a longer side of 1024 and 2 for 2048.
    const float unit = static_cast<float> (std::max (w, h)) / 1024.0f;
    const auto range = valueRange (heights);
    const float lowest = range.x, highest = range.y;
    const float spread = std::abs (highest - lowest);

    // A flat map would give a climb of 0, by which the march divides. The negated test also stops
    // a NaN spread.
    if (! (spread > 0.0f) || ! std::isfinite (spread))
        return;

    std::unique_ptr<ShadowMarch::Relief> relief;

    try
    {
        // The relief takes two ints a pixel plus its tile ranges; when that memory is not
        // available the picture is left without shadows instead of the exception leaving this
        // method.
        relief = std::make_unique<ShadowMarch::Relief> (heights, baseHeights);
    }
    catch (const std::bad_alloc&)
    {
        return;
    }

    for (int i = 0; i < getNumLights(); ++i)
    {
        const KwLight& light = *lights[static_cast<std::size_t> (i)];
        const Step step = shadowMarchStep (i, spread * 0.021568628f * strength * unit);
        const float length = std::sqrt (step.dx * step.dx + step.dy * step.dy);

        // Straight above, the ray never leaves its pixel: there is no shadow to find.
        if (! (length > 0.0f) || ! std::isfinite (length))
            continue;

        ShadowMarch::Ray ray;
        ray.dx = step.dx;
        ray.dy = step.dy;
        // The ray rises by 1/255 of the map's height range at each step, so 255 steps span the
        // range.
        ray.climb = spread / 255.0f;

        // Steps shorter than a pixel would test the same pixel repeatedly. They are stretched to
        // one pixel and the climb by the same factor, which keeps the slope: length 0.25 makes the
        // climb four times as large.
        if (length < 1.0f)
        {
            ray.dx /= length;
            ray.dy /= length;
            ray.climb = spread / 255.0f / length;
        }

        // Tolerances are in quantised levels and follow the climb. For spread 0.75 and a step of
        // at least one pixel, t2 x 255 is 1.5: contact counts within 1 level, and only when the
        // ray is more than 4 levels from its starting heights.
        const float t2 = 2.0f * ray.climb;
        ray.tolerance = RectCoords::truncToInt (t2 * 255.0f);
        ray.farTolerance = RectCoords::truncToInt (t2 * 3.0f * 255.0f);
        ray.highest = highest;
        ray.quantisedLowest = ShadowMarch::quantise (lowest);
        ray.maxSteps = maxMarchSteps;

        KwImageAlphaByte mask (maskWidth, maskHeight);

        if (! mask.isValid())
            continue;

        ParallelRows::run (maskHeight, [&] (int, int y0, int y1)
        {
            marchRows (ray, heights, *relief, r, mask, y0, y1);
        });

        // Bilinear resizing turns the 0 and 255 of the mask into values between them at shadow
        // edges. A failed resize skips this light only.
        if ((regionWidth != maskWidth || regionHeight != maskHeight) && ! resize (mask, regionWidth, regionHeight, ResampleType::bilinear))
            continue;

        const int shadowAlpha = PixelColour::clampByteFromFloat (light.shadowStrength * 255.0f);
        std::uint8_t shadow[4];
        PixelColour::store (shadow, light.shadowColor);
        // Must follow the store, so that the first byte carries the shadow strength and not the
        // alpha of the colour.
        shadow[0] = static_cast<std::uint8_t> (shadowAlpha);

        int alphaOf[256];

        // Mask value to blend alpha, truncated: with shadowAlpha 128, 255 gives 128, 128 gives 64
        // and 1 gives 0, which is not blended.
        for (int m = 0; m < 256; ++m)
            alphaOf[m] = static_cast<int> (static_cast<float> (m) / 255.0f * static_cast<float> (shadowAlpha));

        ParallelRows::run (regionHeight, [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                const std::uint8_t* m = mask.getRowPointer (y);
                // The mask starts at the region's corner and the picture does not, hence the py0
                // and px0 offsets, at 4 bytes a pixel.
                std::uint8_t* out = picture.getRowPointer (r.py0 + y) + r.px0 * 4;

                for (int x = 0; x < regionWidth; ++x)
                    if (const int a = alphaOf[m[x]]; a > 0)
                        BlendPixels::blendPixel (out + x * 4, shadow, a);
            }
        });
    }
}
