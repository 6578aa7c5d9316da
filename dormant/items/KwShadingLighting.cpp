/*
 * Lights pixels of a picture over a height map. A LightingPlan first gathers the shading's lights,
 * the surface settings and some lookup values; shade then runs each pixel through the picture
 * layers, the ambient and directional sums and the spot mix. lightSurface builds one plan, shares
 * it read-only between row bands and derives each normal from neighbouring heights, while
 * shadePixel builds a plan for a single pixel. The shading's working values, such as the picture
 * size, must be set before either call, because the plan copies them when it is built.
 */
#include "dormant/items/KwShading.h"

#include "dormant/items/ReliefWarp.h"
#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PowBySquaring.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr float pi = 3.14159265f;
    // About the square root of 2: the distance from the centre to a corner when half the width and
    // half the height both count as 1.
    constexpr float discRadius = 1.4142133f;

    /** A light's colour as the lighting reads it: (alpha, red, green, blue) / 255 x strength. */
    struct LightColour
    {
        float w = 0, r = 0, g = 0, b = 0;

        explicit LightColour (const KwLight& light) noexcept
        {
            // Alpha 255 and red 128 at strength 0.5 give w = 0.5 and r of about 0.25; a strength
            // above 1 gives parts above 1.
            const float k = light.lightStrength / 255.0f;
            w = static_cast<float> (PixelColour::alpha (light.lightColor)) * k;
            r = static_cast<float> (PixelColour::red (light.lightColor)) * k;
            g = static_cast<float> (PixelColour::green (light.lightColor)) * k;
            b = static_cast<float> (PixelColour::blue (light.lightColor)) * k;
        }
    };

    struct Directional
    {
        float dx, dy, dz;
        LightColour colour;
    };

    struct Spot
    {
        float cx, cy;       // centre in picture pixels
        float reach;        // E
        LightColour colour;
    };

    /** Everything the per-pixel lighting reads, prepared once per call. */
    struct LightingPlan
    {
        // Lights are split by type here so that the pixel loop has no type test.
        std::vector<Directional> directional;
        std::vector<Spot> spots;
        float ambient[4] {};
        float gain = 1;
        float caustic = 0;
        bool useTint = false;
        std::uint8_t tint[4] {};
        // Both pointers are borrowed, so the source and the surface must outlive the plan.
        const KwImageRgbaBytes* source = nullptr;
        const KwShadingSurface* surface = nullptr;
        float specularScale = 0;     // specular factor x 2 x specular strength
        float shininess = 1;
        int wholeShininess = -1;     // the shininess when it is a whole number up to 64
        float reflectionScaleX = 0, reflectionScaleY = 0;     // reflection picture size / source size
        float fraction[256];         // byte / 255

        /** c to the power of the shininess (by squaring for a whole shininess). */
        float power (float c) const noexcept
        {
            return wholeShininess >= 0 ? powBySquaring (c, wholeShininess) : std::pow (c, shininess);
        }

        LightingPlan (const KwShading& shading, const KwImageRgbaBytes* sourceToUse, const KwShadingSurface& s)
            : gain (shading.gain), caustic (shading.caustic), useTint (shading.useTint),
              source (sourceToUse != nullptr && sourceToUse->isValid() ? sourceToUse : nullptr), surface (&s),
              specularScale (s.specularFactor * 2.0f * s.specularStrength), shininess (s.shininess)
        {
            std::copy (shading.ambientFactors, shading.ambientFactors + 4, ambient);

            // A shininess of 20 takes the squaring path; 20.5, a negative value or one above 64
            // leaves -1 and goes through std::pow.
            if (shininess >= 0.0f && shininess <= 64.0f && shininess == std::floor (shininess))
                wholeShininess = static_cast<int> (shininess);

            for (int v = 0; v < 256; ++v)
                fraction[v] = static_cast<float> (v) / 255.0f;

            // Without a source the scales stay 0, which is why applyPictures skips the reflection
            // in that case. A source 400 wide with a reflection picture 200 wide gives 0.5, so x =
            // 100 looks up column 50.
            if (source != nullptr && s.reflectionPicture != nullptr)
            {
                reflectionScaleX = static_cast<float> (s.reflectionPicture->getWidth()) / static_cast<float> (source->getWidth());
                reflectionScaleY = static_cast<float> (s.reflectionPicture->getHeight()) / static_cast<float> (source->getHeight());
            }
            PixelColour::store (tint, shading.tint);

            const float pw = shading.pictureWidth, ph = shading.pictureHeight;

            for (int i = 0; i < shading.getNumLights(); ++i)
            {
                const KwLight& light = *shading.getLight (i);

                // Lights of a type other than 0 or 1 add nothing.
                if (light.lightType == 0)
                {
                    directional.push_back ({ light.direction.x, light.direction.y, light.direction.z, LightColour (light) });
                }
                else if (light.lightType == 1)
                {
                    // Elevation 1 puts the spot at the picture's centre and elevation 0 on the
                    // circle through the corners. In a 200 x 100 picture, azimuth 0.125 at
                    // elevation 0 gives u = v = 1, the corner (200, 100).
                    const float c = std::cos (light.elevation * pi * 0.5f) * discRadius;
                    const float u = std::clamp (std::cos (light.azimuth * 2.0f * pi) * c, -discRadius, discRadius);
                    const float v = std::clamp (std::sin (light.azimuth * 2.0f * pi) * c, -discRadius, discRadius);
                    // The reach comes from pictureWidth and pictureHeight; if both are still 0,
                    // spotCoverage returns 0 everywhere and the spot has no effect.
                    spots.push_back ({ u * (pw * 0.5f) + pw * 0.5f, v * (ph * 0.5f) + ph * 0.5f,
                                       std::max (pw, ph) * light.featherDistance, LightColour (light) });
                }
            }
        }
    };

    /** The spot's coverage at distance d: 1 within half its reach, smooth to 0 at the reach. */
    inline float spotCoverage (float d, float reach) noexcept
    {
        // A reach of 0 covers nothing, not even the centre.
        if (! (reach > 0.0f) || d > reach)
            return 0.0f;

        const float half = reach / 2.0f;

        if (d <= half)
            return 1.0f;

        // s runs from 0 at half the reach to 1 at the reach, and the cubic joins both ends without
        // a visible edge. With reach 100 and d = 75, s is 0.5 and the coverage 0.5.
        const float s = (d - half) / half;
        return 1.0f - (3.0f - 2.0f * s) * s * s;
    }

    // Alpha in local[0] is left alone. The callers pass weights that add up to 1: 100 mixed with a
    // sample of 200 at strength 0.25 gives 75 + 50 = 125.
    inline void mixRgb (std::uint8_t* local, std::uint32_t sample, float keep, float take) noexcept
    {
        local[1] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (local[1]) * keep + static_cast<float> (PixelColour::red (sample)) * take));
        local[2] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (local[2]) * keep + static_cast<float> (PixelColour::green (sample)) * take));
        local[3] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (local[3]) * keep + static_cast<float> (PixelColour::blue (sample)) * take));
    }

    /** The pictures' part of the lighting: tint, refraction, reflection and sheen over local. */
    inline void applyPictures (const LightingPlan& plan, std::uint8_t* local, const KwShading::Normal& n, float z, float x, float y) noexcept
    {
        // Each layer works on the result of the one before, so the order of the steps is part of
        // the look.
        const KwShadingSurface& s = *plan.surface;

        if (plan.useTint && plan.tint[0] != 0)
            BlendPixels::blendPixel (local, plan.tint, plan.tint[0]);

        if (s.refractionStrength > 0.0f && plan.source != nullptr)
        {
            const float r = s.refractionStrength;
            // The lookup shifts against the normal, further where the height is larger: z = 0.5,
            // n.x = 0.2 and r = 40 read 4 pixels to the left. A normal straight up reads the
            // pixel's own position.
            std::uint32_t sample = plan.source->sampleBilinear (x - z * n.x * r, y - z * n.y * r);

            if (plan.useTint)
                sample = PixelColour::compositePixelOver (sample, PixelColour::load (plan.tint));

            if (const int a = PixelColour::alpha (sample); a != 0)
            {
                std::uint8_t bytes[4];
                PixelColour::store (bytes, sample);
                BlendPixels::blendPixel (local, bytes, a);
            }
        }

        if (s.reflectionStrength != 0.0f && s.reflectionPicture != nullptr && s.reflectionPicture->isValid() && plan.source != nullptr)
        {
            const float dw = static_cast<float> (s.reflectionPicture->getWidth());
            const float dh = static_cast<float> (s.reflectionPicture->getHeight());
            const float lx = plan.reflectionScaleX * x;
            const float ly = plan.reflectionScaleY * y;
            // The normal pulls the lookup from the scaled position towards an edge, reaching it at
            // 1 or -1. With dw = 200 and lx = 50, n.x = 0.5 gives 125 and n.x = -0.5 gives 25.
            const float gx = n.x * (n.x >= 0.0f ? dw - lx : lx) + lx;
            const float gy = n.y * (n.y >= 0.0f ? dh - ly : ly) + ly;
            const float j = s.reflectionStrength;
            mixRgb (local, s.reflectionPicture->sampleBilinear (gx, gy), 1.0f - j, j);
        }

        if (s.sheenStrength != 0.0f && s.sheenPicture != nullptr && s.sheenPicture->isValid())
        {
            const float ew = static_cast<float> (s.sheenPicture->getWidth());
            const float eh = static_cast<float> (s.sheenPicture->getHeight());
            // The sheen lookup uses picture coordinates unscaled and moves at most a quarter of
            // the way to the edge: ew = 400, x = 100 and n.x = 0.4 give 0.1 x 300 + 100 = 130.
            const float gx = n.x * 0.25f * (n.x >= 0.0f ? ew - x : x) + x;
            const float gy = n.y * 0.25f * (n.y >= 0.0f ? eh - y : y) + y;
            const float k = s.sheenStrength;
            mixRgb (local, s.sheenPicture->sampleBilinear (gx, gy), 1.0f - k, k);
        }
    }

    /** One pixel of the lighting (KwShading::shadePixel) with a prepared plan. */
    inline std::uint32_t shade (const LightingPlan& plan, std::uint32_t pixel, const KwShading::Normal& n,
                                float blend, float z, float x, float y) noexcept
    {
        std::uint8_t local[4];
        PixelColour::store (local, pixel);
        applyPictures (plan, local, n, z, x, y);

        // These are read after applyPictures, so the lights act on the tinted and mixed colour,
        // not on the incoming pixel.
        const float a = plan.fraction[local[0]];
        const float rc = plan.fraction[local[1]];
        const float gc = plan.fraction[local[2]];
        const float bc = plan.fraction[local[3]];

        // l, m, o and t gather alpha, red, green and blue through the rest of the function, as
        // fractions that may pass 1 until they are packed.
        float l = a * plan.ambient[0], m = rc * plan.ambient[1], o = gc * plan.ambient[2], t = bc * plan.ambient[3];

        for (const auto& light : plan.directional)
        {
            const LightColour& k = light.colour;
            // With unit vectors this is the cosine between normal and light; at 0 or below the
            // surface faces away and gets neither diffuse nor specular light.
            const float c = n.x * light.dx + n.y * light.dy + n.z * light.dz;

            if (c > 0.0f)
            {
                l += k.w * a * c;
                m += k.r * rc * c;
                o += k.g * gc * c;
                t += k.b * bc * c;

                // Unlike the diffuse part, this is not multiplied by the surface colour, so a
                // highlight shows even on black.
                const float specular = plan.power (c) * plan.specularScale;
                l += k.w * specular;
                m += k.r * specular;
                o += k.g * specular;
                t += k.b * specular;
            }

            if (plan.caustic > 0.0f)
            {
                // The y term is subtracted, so this answers to the light mirrored top to bottom
                // and has its own facing test. For a light and normal both (0, 0.6, 0.8), c is 1
                // but e is 0.64 - 0.36 = 0.28.
                const float e = light.dx * n.x - light.dy * n.y + light.dz * n.z;

                if (e > 0.0f)
                {
                    // The limit to 0 cuts off e below about 0.01 and keeps the base of the
                    // std::pow below from going negative, which with a fractional exponent would
                    // give NaN.
                    const float e1 = std::max (std::sqrt (e) * 0.16f + e * 0.84000003f - 0.024f, 0.0f) * plan.caustic;
                    // Only the light's alpha part is used, so the caustic does not take on the
                    // light's colour.
                    const float g = k.w * 0.6667f;
                    l += g * a * e1;
                    m += g * rc * e1;
                    o += g * gc * e1;
                    t += g * bc * e1;

                    // The high power keeps this uncoloured addition to the brightest areas: e1 =
                    // 0.5 gives about 0.023 x g, e1 = 0.976 about 0.9 x g.
                    const float e2 = std::pow (e1, 5.503717f) * 2.346f * 0.44000006f * g;
                    l += e2;
                    m += e2;
                    o += e2;
                    t += e2;
                }
            }
        }

        float sw = 0, sr = 0, sg = 0, sb = 0;

        for (const auto& spot : plan.spots)
        {
            const float dx = x - spot.cx, dy = y - spot.cy;
            const float f = spotCoverage (std::sqrt (dx * dx + dy * dy), spot.reach);
            sw += f * spot.colour.w;
            sr += f * spot.colour.r;
            sg += f * spot.colour.g;
            sb += f * spot.colour.b;
        }

        // The gain scales the ambient and directional sums only; the spots are mixed in afterwards
        // at their own strength.
        l *= plan.gain;
        m *= plan.gain;
        o *= plan.gain;
        t *= plan.gain;

        if (sw > 0.0f)
        {
            // The spots are laid over the sum by weight. With l = 0.5, sw = 0.5, sr = 0.8 and m =
            // 0.2, l becomes 0.75 and m becomes (0.4 + 0.25 x 0.2) / 0.75 = 0.6. The colour lines
            // need the new l, so it is updated first.
            l = (1.0f - l) * sw + l;

            // The mix divides by the new weight; at 0 the colour is left as it was.
            if (l != 0.0f)
            {
                m = (sw * sr + (l - sw) * m) / l;
                o = (sw * sg + (l - sw) * o) / l;
                t = (sw * sb + (l - sw) * t) / l;
            }
        }

        const std::uint32_t lit = PixelColour::pack (PixelColour::clampByteFromFloat (std::max (l + a, 0.0f) * 255.0f),
                                                     PixelColour::clampByteFromFloat (std::max (m, 0.0f) * 255.0f),
                                                     PixelColour::clampByteFromFloat (std::max (o, 0.0f) * 255.0f),
                                                     PixelColour::clampByteFromFloat (std::max (t, 0.0f) * 255.0f));
        // Moving all the way gives the lit colour itself.
        return blend == 1.0f ? lit : PixelColour::blendPixelTowards (pixel, lit, blend);
    }

    /** The heights a lighting row reads: the map limited to its size, minus the paper. */
    struct HeightRows
    {
        const KwFloatMap& map;
        const KwShadingSurface& surface;
        bool paper;
        int columnFrom, columnTo;     // inclusive
        float pw, ph;

        // out is indexed by picture column, so it needs room up to columnTo, and entries before
        // columnFrom are not written.
        void fill (float* out, int y) const noexcept
        {
            // A map smaller than the picture repeats its last row and column: with 100 columns,
            // picture columns 100 and up read column 99. y must not be negative.
            const float* row = map.getRowPointer (std::min (y, map.getHeight() - 1));
            const int lastColumn = map.getWidth() - 1;

            for (int x = columnFrom; x <= columnTo; ++x)
                out[x] = row[std::min (x, lastColumn)];

            // The paper is read at the picture position, not the limited map position, so its
            // texture carries on where the map repeats.
            if (paper)
                for (int x = columnFrom; x <= columnTo; ++x)
                    out[x] -= surface.paperHeight (static_cast<float> (x), static_cast<float> (y), pw, ph);
        }
    };
}

std::uint32_t KwShading::shadePixel (const KwImageRgbaBytes* source, std::uint32_t pixel, const Normal& normal,
                                     const KwShadingSurface& surface, float blend, float height, float x, float y) const
{
    // The plan, with its 256-entry table and light lists, is rebuilt on each call, so lighting
    // many pixels is cheaper through lightSurface.
    const LightingPlan plan (*this, source, surface);
    return shade (plan, pixel, normal, blend, height, x, y);
}

void KwShading::lightSurface (const KwImageRgbaBytes* source, KwImageRgbaBytes& target, const KwImageAlphaByte* mask,
                              const KwFloatMap& heights, const KwShadingSurface& surface, float strength,
                              const KwFloatRect& rect) const
{
    if (! target.isValid() || ! heights.isValid())
        return;

    const int tw = target.getWidth(), th = target.getHeight();
    int left = 0, top = 0, right = 0, bottom = 0;

    // right and bottom are inclusive, hence the + 1 in the row count and the <= in the column
    // loop.
    if (! RectCoords::insidePicture (rect, tw, th, left, top, right, bottom))
        return;

    // The refraction reads the source around each pixel; lighting it in place would read pixels
    // other bands have already lit.
    KwRef<KwImageRgbaBytes> copy;

    if (source == &target)
    {
        copy = target.createCopy();

        if (copy == nullptr)
            return;

        // The plan keeps a raw pointer, so copy is declared outside this block to hold the pixels
        // until the function returns.
        source = copy.get();
    }

    // This must come after the switch to the copy, or the plan would read the picture being
    // written.
    const LightingPlan plan (*this, source, surface);
    const bool paper = surface.paperTexture != nullptr && surface.paperTexture->isValid() && surface.paperStrength != 0.0f;
    // One extra column on each side feeds the horizontal difference at the rectangle's edges,
    // limited to the picture.
    const HeightRows heightRows { heights, surface, paper, std::max (left - 1, 0), std::min (right + 1, tw - 1),
                                  static_cast<float> (tw), static_cast<float> (th) };
    const float depth = reliefDepth * 0.5f;

    ParallelRows::run (bottom - top + 1, [&] (int, int firstRow, int endRow)
    {
        // Each band has its own three rows, so bands share no writable heights.
        std::vector<float> buffers (static_cast<std::size_t> (tw) * 3);
        float* previous = buffers.data();
        float* current = previous + tw;
        float* next = current + tw;

        const int y0 = top + firstRow;
        // A band fills the row above its first one itself, even when that row belongs to another
        // band, so its normals do not depend on where the bands split.
        heightRows.fill (previous, std::max (y0 - 1, 0));
        heightRows.fill (current, y0);

        for (int y = y0; y < top + endRow; ++y)
        {
            heightRows.fill (next, std::min (y + 1, th - 1));
            std::uint8_t* row = target.getRowPointer (y);

            for (int x = left; x <= right; ++x)
            {
                const int mm = mask != nullptr ? mask->getValue (x, y) : 255;

                if (mm == 0)
                    continue;

                // Each component is positive where the height falls towards larger x or y, so the
                // normal leans downhill. At the picture's border the pixel's own height stands in
                // for the missing neighbour. Differences (0.5, 0) with depth 0.5 normalise to
                // about (0.707, 0, 0.707).
                Normal n { current[std::max (x - 1, 0)] - current[std::min (x + 1, tw - 1)], previous[x] - next[x], depth };
                const float length = std::sqrt (n.x * n.x + n.y * n.y + n.z * n.z);

                // The length is 0 on flat ground when reliefDepth is 0; dividing would then give
                // NaN.
                if (length > 0.0f)
                {
                    n.x /= length;
                    n.y /= length;
                    n.z /= length;
                }

                std::uint32_t base = PixelColour::load (row + x * 4);

                // The mask thins the tint through its alpha, held in the low byte: alpha 200 at
                // mask 128 becomes 25600 / 255 = 100.
                if (useTint)
                    base = (tint & 0xffffff00u) | static_cast<std::uint32_t> (PixelColour::alpha (tint) * mm / 255);

                // The mask counts here as well, through the blend factor; full mask and strength 1
                // give exactly 1, for which shade returns the lit colour directly.
                std::uint32_t result = shade (plan, base, n, static_cast<float> (mm) / 255.0f * strength, current[x],
                                              static_cast<float> (x), static_cast<float> (y));

                if (! illuminateAsTranslucent)
                    result = (result & 0xffffff00u) | (base & 0xffu);

                PixelColour::store (row + x * 4, result);
            }

            // The rows move up by one and the oldest buffer becomes next, to be overwritten in the
            // following pass, so each further row costs a single fill.
            std::swap (previous, current);
            std::swap (current, next);
        }
    });
}
