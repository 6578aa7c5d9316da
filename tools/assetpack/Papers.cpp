/*
 * Draws sheets of paper procedurally, one recipe per style, and returns each as an opaque RGBA
 * image. A recipe stacks bumps, noise and felt into a height plane, shade turns that height into
 * light, and colourise multiplies the light by a paper tone and a slow cloud plane. Fibres and
 * chain lines can also go straight into the light, where they change brightness without relief.
 * makePaper picks the recipe by number, and makeScrapbookPaper multiplies a finished sheet by a
 * dye. A null reference means an unknown number or an image that could not be created.
 */
#include "Materials.h"

#include "Fields.h"

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <cmath>

namespace AssetGen
{
    namespace
    {
        // Channels are on the 0 to 255 scale of the output bytes but stay floats, so light and
        // cloud can scale them before the conversion to bytes.
        struct PaperTone
        {
            float r, g, b;
        };

        /** Height of round cellular bumps: 1 at the middle of a cell, falling toward its rim. */
        Plane bumps (int w, int h, float cell, std::uint32_t seed)
        {
            Plane plane (w, h);
            fillCellular (plane, cell, seed);

            forRows (h, [&] (int y)
            {
                float* row = plane.row (y);
                for (int x = 0; x < w; ++x)
                {
                    // Cell values above 1 are cut first, so the height stops at 0 there instead of
                    // going negative: 0.5 gives 0.75, while 1.3 becomes 1 and gives 0.
                    const float d = std::min (row[x], 1.0f);
                    row[x] = 1.0f - d * d;
                }
            });

            return plane;
        }

        /** Fine felt: blurred per-pixel noise, the micro-texture every paper has. */
        void addFelt (Plane& height, std::uint32_t seed, float amount)
        {
            // The noise gets a plane of its own so that the blur softens only the felt and leaves
            // the height already built up untouched.
            Plane felt (height.width, height.height);
            addWhiteNoise (felt, seed, 1.0f);
            boxBlur (felt, 1, 1);

            for (std::size_t i = 0; i < felt.values.size(); ++i)
                height.values[i] += felt.values[i] * amount;
        }

        /** Long thin curved fibres drawn as soft lines; each fibre slightly lighter or darker. */
        void addFibres (Plane& plane, int count, float meanLength, float strength, float width, std::uint64_t seed)
        {
            Rng rng (seed);
            const FractalNoise bend (180.0f, 2, 0.5f, static_cast<std::uint32_t> (seed));

            for (int f = 0; f < count; ++f)
            {
                // Starting up to 50 pixels outside the plane lets fibres cross the edges too,
                // instead of leaving the border thinner than the middle.
                float x = rng.range (-50.0f, static_cast<float> (plane.width) + 50.0f);
                float y = rng.range (-50.0f, static_cast<float> (plane.height) + 50.0f);
                float angle = rng.range (0.0f, 6.2831853f);
                const float length = meanLength * rng.range (0.3f, 1.7f);
                // A draw below 0.6 makes a lighter fibre, any other a darker one at 0.7 of the
                // strength. With strength 0.035 the peak lies between 0.014 and 0.035, or between
                // -0.0098 and -0.0245.
                const float value = strength * (rng.unit() < 0.6f ? 1.0f : -0.7f) * rng.range (0.4f, 1.0f);
                const float radius = width * rng.range (0.6f, 1.4f);
                const float curl = rng.range (-0.004f, 0.004f);

                // Steps of 0.7 pixel keep neighbouring discs overlapping: the thinnest radius the
                // recipes ask for is 0.8 * 0.6 = 0.48, which is 0.96 across.
                for (float t = 0.0f; t < length; t += 0.7f)
                {
                    // The curl is constant for one fibre and bends it steadily one way, while the
                    // noise depends on the position, so fibres passing the same spot are nudged
                    // alike.
                    angle += curl + 0.02f * (bend.sample (x, y) - 0.5f);
                    x += std::cos (angle) * 0.7f;
                    y += std::sin (angle) * 0.7f;
                    // Half a sine wave over the length: 0 at the start, 1 in the middle and close
                    // to 0 at the end, so the tips taper off.
                    const float fade = std::sin (3.14159265f * t / length);

                    const int x0 = static_cast<int> (std::floor (x - radius));
                    const int y0 = static_cast<int> (std::floor (y - radius));
                    const int x1 = static_cast<int> (std::ceil (x + radius));
                    const int y1 = static_cast<int> (std::ceil (y + radius));

                    // Clipping the disc's box to the plane makes the parts of a fibre outside it
                    // draw nothing; an empty range simply skips the loop.
                    for (int py = std::max (0, y0); py <= std::min (plane.height - 1, y1); ++py)
                        for (int px = std::max (0, x0); px <= std::min (plane.width - 1, x1); ++px)
                        {
                            const float dx = static_cast<float> (px) - x;
                            const float dy = static_cast<float> (py) - y;
                            const float d = std::sqrt (dx * dx + dy * dy) / radius;

                            if (d < 1.0f)
                            {
                                // The comparison is with whatever the plane already holds, so
                                // callers draw fibres into a plane of their own and add it to the
                                // height or light with mix.
                                float& v = plane.row (py)[px];
                                const float target = value * fade * (1.0f - d * d);
                                // Fibres overlap: keep the strongest rather than piling up.
                                if (std::abs (target) > std::abs (v))
                                    v = target;
                            }
                        }
                }
            }
        }

        /** Paper colour from light (1 = the tone itself) and a slow cloudiness. */
        KwRef<KwImageRgbaBytes> colourise (const Plane& light, const Plane* cloud, PaperTone tone)
        {
            auto image = KwImageRgbaBytes::create (light.width, light.height);

            // This check must come before the rows are filled, since they write straight into the
            // image's memory.
            if (image == nullptr)
                return nullptr;

            forRows (light.height, [&] (int y)
            {
                const float* l = light.row (y);
                const float* c = cloud != nullptr ? cloud->row (y) : nullptr;
                std::uint8_t* out = image->getRowPointer (y);

                for (int x = 0; x < light.width; ++x)
                {
                    const float cl = c != nullptr ? c[x] : 0.0f;
                    // The cloud is a relative change that also shifts the hue: at 0.03 the sheet
                    // is 3% lighter, red gains about another 1% and blue loses 0.6%, which warms
                    // it. Negative values cool it.
                    const float v = l[x] * (1.0f + cl);
                    // Shadows in paper are a little cooler than its lit tops.
                    const float r = tone.r * v * (1.0f + 0.35f * cl);
                    const float g = tone.g * v;
                    // The last term adds blue as the light falls: with tone 236, no cloud and
                    // light 0.5 the result is 118 + 3 = 121. Above light 1 it takes a little away.
                    const float b = tone.b * v * (1.0f - 0.2f * cl) + (1.0f - v) * 6.0f;
                    PixelColour::store (out + x * 4, PixelColour::pack (255, PixelColour::clampByteFromFloat (r + 0.5f),
                                                                        PixelColour::clampByteFromFloat (g + 0.5f),
                                                                        PixelColour::clampByteFromFloat (b + 0.5f)));
                }
            });

            return image;
        }

        // The result multiplies the light in colourise, so the amount has to stay small; the
        // recipes use 0.025 to 0.06.
        Plane cloudiness (int w, int h, float cell, float amount, std::uint32_t seed)
        {
            Plane cloud (w, h);
            addCoarseNoise (cloud, FractalNoise (cell, 5, 0.55f, seed), amount, 8);
            return cloud;
        }

        // Nothing is rescaled, so each layer adds to the total height. The loop follows the size
        // of into, so from must hold at least as many values; the recipes make both from the same
        // width and height.
        void mix (Plane& into, const Plane& from, float amount)
        {
            for (std::size_t i = 0; i < into.values.size(); ++i)
                into.values[i] += from.values[i] * amount;
        }

        // Cold-pressed: a regular medium grain of rounded bumps over a gentle undulation.
        KwRef<KwImageRgbaBytes> coldPressed (int w, int h)
        {
            Plane height = bumps (w, h, 11.0f, 101);
            mix (height, bumps (w, h, 5.5f, 102), 0.35f);
            addCoarseNoise (height, FractalNoise (48.0f, 4, 0.5f, 103), 0.9f, 2);
            addFelt (height, 104, 0.25f);
            // The blur comes after the last layer, so bumps, noise and felt are softened together
            // before shade sees the height.
            boxBlur (height, 1, 1);
            const Plane light = shade (height, 0.42f);
            const Plane cloud = cloudiness (w, h, 400.0f, 0.03f, 105);
            return colourise (light, &cloud, { 247.0f, 244.0f, 236.0f });
        }

        // Rough: large irregular tooth with deep valleys and a visible grain inside the bumps.
        KwRef<KwImageRgbaBytes> rough (int w, int h)
        {
            Plane height = bumps (w, h, 26.0f, 201);
            // Each finer layer has about half the cell size and less than half the weight of the
            // one before (26 at 1, 12 at 0.45, 6 at 0.2), so the large tooth stays dominant.
            mix (height, bumps (w, h, 12.0f, 202), 0.45f);
            mix (height, bumps (w, h, 6.0f, 203), 0.2f);
            addCoarseNoise (height, FractalNoise (90.0f, 4, 0.55f, 204), 1.2f, 3);
            addFelt (height, 205, 0.3f);
            boxBlur (height, 1, 1);
            Plane light = shade (height, 0.5f);
            const Plane cloud = cloudiness (w, h, 500.0f, 0.035f, 206);
            return colourise (light, &cloud, { 246.0f, 243.0f, 233.0f });
        }

        // Hot-pressed: smooth, a faint felt and the odd fibre, the surface mostly flat and bright.
        KwRef<KwImageRgbaBytes> hotPressed (int w, int h)
        {
            Plane height (w, h);
            addFelt (height, 301, 0.5f);
            addNoise (height, FractalNoise (20.0f, 3, 0.5f, 302), 0.4f);
            boxBlur (height, 1, 1);
            Plane light = shade (height, 0.35f);
            Plane fibres (w, h);
            // The count follows the area to keep the density equal at any size: 1500 x 1200 pixels
            // give 200 fibres, and fewer than 9000 pixels give none.
            addFibres (fibres, w * h / 9000, 60.0f, 0.035f, 0.8f, 303);
            // These fibres go into the light after shading, so they show as faint tonal marks and
            // not as raised threads.
            mix (light, fibres, 1.0f);
            const Plane cloud = cloudiness (w, h, 300.0f, 0.025f, 304);
            return colourise (light, &cloud, { 250.0f, 248.0f, 243.0f });
        }

        // Laid: close horizontal laid lines crossed by sparse chain lines, over a light grain.
        KwRef<KwImageRgbaBytes> laid (int w, int h)
        {
            Plane height (w, h);
            // The slow wobble of the lines and their varying depth, as smooth planes.
            Plane wobble (w, h);
            addCoarseNoise (wobble, FractalNoise (160.0f, 3, 0.5f, 401), 1.0f, 8);
            // The base of 0.5 makes the depth factor below, 0.5 + strength, exactly 1 wherever the
            // noise adds nothing.
            Plane strength (w, h, 0.5f);
            addCoarseNoise (strength, FractalNoise (70.0f, 3, 0.5f, 402), 1.0f, 4);
            constexpr float laidPitch = 8.0f;
            constexpr float chainPitch = 150.0f;

            forRows (h, [&] (int y)
            {
                float* row = height.row (y);
                const float* wob = wobble.row (y);
                const float* str = strength.row (y);
                for (int x = 0; x < w; ++x)
                {
                    // One line every 8 rows. A wobble of 0.5 moves the pattern by 3 rows, so the
                    // lines wander without changing their average spacing.
                    const float phase = (static_cast<float> (y) + 6.0f * wob[x]) / laidPitch;
                    // Maps the cosine to 0 to 1: without wobble, row 0 gives 1, row 4 gives 0 and
                    // row 8 gives 1 again.
                    const float line = 0.5f + 0.5f * std::cos (6.2831853f * phase);
                    row[x] = 0.3f * line * (0.5f + str[x]);
                }
            });

            addNoise (height, FractalNoise (30.0f, 4, 0.5f, 403), 0.8f);
            addFelt (height, 404, 0.3f);
            boxBlur (height, 1, 1);
            Plane light = shade (height, 0.3f);

            // Chain lines: the paper is thinner over the wires, so slightly darker in reflection.
            Plane drift (w, h);
            addCoarseNoise (drift, FractalNoise (300.0f, 2, 0.5f, 405), 10.0f, 8);
            forRows (h, [&] (int y)
            {
                float* row = light.row (y);
                const float* dr = drift.row (y);
                for (int x = 0; x < w; ++x)
                {
                    const float fx = static_cast<float> (x) + dr[x];
                    // Signed distance to the nearest chain line: without drift the lines lie at x
                    // = 35, 185, 335 and so on. The added 40 also keeps the argument positive
                    // while the drift stays above -40; fmod keeps the sign of its first argument,
                    // which would misplace lines at the left edge.
                    const float m = std::fmod (fx + 40.0f, chainPitch) - chainPitch * 0.5f;
                    // A soft bell with a spread of 4 pixels: 1 on the line, about 0.61 at 4 pixels
                    // and about 0.01 at 12.
                    const float chain = std::exp (-(m * m) / (2.0f * 4.0f * 4.0f));
                    row[x] -= 0.03f * chain;
                }
            });

            const Plane cloud = cloudiness (w, h, 350.0f, 0.03f, 406);
            return colourise (light, &cloud, { 247.0f, 243.0f, 230.0f });
        }

        // Fibrous: handmade paper full of long fibres over a soft, cloudy felt.
        KwRef<KwImageRgbaBytes> fibrous (int w, int h)
        {
            Plane height = bumps (w, h, 9.0f, 501);
            addCoarseNoise (height, FractalNoise (60.0f, 4, 0.55f, 502), 0.8f, 2);
            addFelt (height, 503, 0.3f);
            Plane fibres (w, h);
            addFibres (fibres, w * h / 2500, 150.0f, 1.0f, 1.0f, 504);
            // Mixed in before shading, unlike the tint fibres below, so these fibres are lit as
            // part of the relief.
            mix (height, fibres, 0.9f);
            boxBlur (height, 1, 1);
            Plane light = shade (height, 0.3f);
            Plane tint (w, h);
            // Different seed and count from the raised fibres, so the tonal ones follow paths of
            // their own.
            addFibres (tint, w * h / 5000, 90.0f, 0.05f, 1.0f, 505);
            mix (light, tint, 1.0f);
            const Plane cloud = cloudiness (w, h, 140.0f, 0.06f, 506);
            return colourise (light, &cloud, { 246.0f, 242.0f, 231.0f });
        }

        // Heavy tooth: very coarse, deep and irregular tooth, like heavy rough paper.
        KwRef<KwImageRgbaBytes> heavyTooth (int w, int h)
        {
            Plane coarse (w, h);
            fillCellular (coarse, 34.0f, 601);
            Plane height (w, h);

            // The square root climbs fast from the low values: 0.04 gives 0.2, 0.25 gives 0.5, and
            // 1 or more gives 1. The raw cells are used because bumps would turn them the other
            // way up, high in the middle.
            forRows (h, [&] (int y)
            {
                const float* c = coarse.row (y);
                float* row = height.row (y);
                // Ridged: sharp-ish crests between the cells, broad hollows inside them.
                for (int x = 0; x < w; ++x)
                    row[x] = std::sqrt (std::min (c[x], 1.0f));
            });

            mix (height, bumps (w, h, 14.0f, 602), 0.5f);
            mix (height, bumps (w, h, 7.0f, 603), 0.25f);
            addCoarseNoise (height, FractalNoise (120.0f, 4, 0.55f, 604), 1.4f, 4);
            addFelt (height, 605, 0.35f);
            boxBlur (height, 1, 2);
            Plane light = shade (height, 0.62f);
            const Plane cloud = cloudiness (w, h, 450.0f, 0.04f, 606);
            return colourise (light, &cloud, { 245.0f, 241.0f, 231.0f });
        }
    }

    KwRef<KwImageRgbaBytes> makeScrapbookPaper (int index, int width, int height)
    {
        // The style is a makePaper number, so renumbering the styles there changes these papers
        // too.
        struct Dye { int style; int r, g, b; };
        static constexpr Dye dyes[] = {
            { 0, 255, 255, 255 },   // white
            { 1, 255, 246, 224 },   // cream
            { 4, 206, 170, 126 },   // kraft
            { 3, 192, 210, 180 },   // sage
            { 2, 186, 208, 230 },   // sky
            { 5, 242, 202, 200 },   // blush
            { 0, 168, 174, 182 },   // slate
            { 1,  84,  84,  90 },   // charcoal
        };

        // Checked before the table is read; with eight dyes the valid indices are 0 to 7.
        if (index < 0 || index >= (int) std::size (dyes))
            return nullptr;

        const auto dye = dyes[index];
        auto paper = makePaper (dye.style, width, height);

        if (paper == nullptr)
            return nullptr;

        // The paper's grain survives as light and shade of the dye.
        forRows (height, [&] (int y)
        {
            std::uint8_t* row = paper->getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                const auto c = PixelColour::load (row + x * 4);
                // Integer division rounds down, and a dye can only darken: paper red 247 under
                // kraft 206 gives 50882 / 255 = 199, while 255 leaves the channel as it was.
                PixelColour::store (row + x * 4, PixelColour::pack (255, PixelColour::red (c) * dye.r / 255,
                                                                    PixelColour::green (c) * dye.g / 255,
                                                                    PixelColour::blue (c) * dye.b / 255));
            }
        });

        return paper;
    }

    KwRef<KwImageRgbaBytes> makePaper (int style, int width, int height)
    {
        switch (style)
        {
            case 0:  return coldPressed (width, height);
            case 1:  return rough (width, height);
            case 2:  return hotPressed (width, height);
            case 3:  return laid (width, height);
            case 4:  return fibrous (width, height);
            case 5:  return heavyTooth (width, height);
            default: return nullptr;
        }
    }
}
