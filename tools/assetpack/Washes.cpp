#include "Materials.h"

#include "Fields.h"

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace AssetGen
{
    namespace
    {
        /** A pigment: its masstone at full strength and how strongly it granulates (0 to 1). */
        struct Pigment
        {
            float r, g, b;
            float granulation;
        };

        // Transparent, smooth-flowing pigments for the soft wet-in-wet family.
        constexpr std::array<Pigment, 14> smoothPigments { {
            { 236, 196,  36, 0.05f },   // hansa yellow
            { 222, 148,  30, 0.05f },   // quinacridone gold
            { 214,  70,  46, 0.05f },   // scarlet
            { 216,  58, 112, 0.05f },   // permanent rose
            { 168,  38,  98, 0.05f },   // quinacridone magenta
            {  96,  52, 138, 0.08f },   // dioxazine violet
            {  22,  74, 150, 0.05f },   // phthalo blue
            {  30, 142, 176, 0.08f },   // manganese-free turquoise
            {  18, 122,  96, 0.05f },   // phthalo green
            {  98, 146,  42, 0.05f },   // sap green
            { 196, 122,  44, 0.10f },   // transparent orange oxide
            { 232, 112,  90, 0.05f },   // coral
            { 120, 170, 210, 0.05f },   // sky blue
            { 180, 150, 200, 0.05f },   // lilac
        } };

        // Mineral and earth pigments that settle into the paper.
        constexpr std::array<Pigment, 12> granulatingPigments { {
            {  46,  62, 156, 0.95f },   // ultramarine
            {  52, 128, 180, 0.80f },   // cerulean
            { 164,  78,  42, 0.70f },   // burnt sienna
            { 112,  78,  50, 0.75f },   // raw umber
            { 196, 150,  74, 0.60f },   // yellow ochre
            { 116, 138,  98, 0.85f },   // green earth
            { 176, 112, 118, 0.90f },   // potter's pink
            { 118,  84, 140, 0.85f },   // cobalt violet
            {  66,  74,  88, 0.90f },   // lunar grey
            {  54, 150, 140, 0.75f },   // cobalt teal
            { 142,  62,  54, 0.80f },   // caput mortuum
            {  78,  92,  60, 0.70f },   // olive earth
        } };

        struct Recipe
        {
            bool granulating = false;
            int pigmentCount = 2;
            std::array<Pigment, 4> pigments {};
            float mixSharpness = 6.0f;     // how cleanly the pigments keep to their own pools
            float density = 1.0f;         // overall strength
            float unevenness = 0.5f;      // large-scale variation of the density
            float poolEdge = 0.0f;        // dark rims where pools dried
            float granulation = 0.2f;
            float poolScale = 1.0f;
            std::uint32_t seed = 1;
        };

        Recipe makeRecipe (const juce::String& name)
        {
            Recipe recipe;
            recipe.seed = static_cast<std::uint32_t> (name.hashCode()) * 2654435761u + 17u;
            Rng rng (recipe.seed);
            recipe.granulating = name.startsWithIgnoreCase ("G");

            if (recipe.granulating)
            {
                recipe.pigmentCount = rng.integer (2, 3);
                for (int i = 0; i < recipe.pigmentCount; ++i)
                    recipe.pigments[static_cast<std::size_t> (i)] = granulatingPigments[static_cast<std::size_t> (rng.integer (0, static_cast<int> (granulatingPigments.size()) - 1))];
                recipe.mixSharpness = rng.range (7.0f, 12.0f);
                recipe.density = rng.range (0.7f, 0.95f);
                recipe.unevenness = rng.range (0.5f, 0.8f);
                recipe.poolEdge = rng.range (0.6f, 1.1f);
                recipe.granulation = rng.range (0.75f, 1.0f);
                recipe.poolScale = rng.range (0.7f, 1.1f);
            }
            else
            {
                recipe.pigmentCount = rng.integer (2, 4);
                for (int i = 0; i < recipe.pigmentCount; ++i)
                    recipe.pigments[static_cast<std::size_t> (i)] = smoothPigments[static_cast<std::size_t> (rng.integer (0, static_cast<int> (smoothPigments.size()) - 1))];
                recipe.mixSharpness = rng.range (3.0f, 6.0f);
                recipe.density = rng.range (0.6f, 0.85f);
                recipe.unevenness = rng.range (0.35f, 0.6f);
                recipe.poolEdge = rng.range (0.1f, 0.3f);
                recipe.granulation = rng.range (0.08f, 0.18f);
                recipe.poolScale = rng.range (1.1f, 1.6f);
            }

            // Avoid a pigment mixing only with itself.
            if (recipe.pigments[0].r == recipe.pigments[1].r && recipe.pigments[0].b == recipe.pigments[1].b)
            {
                const auto& list = recipe.granulating ? granulatingPigments.data() : smoothPigments.data();
                const int size = recipe.granulating ? static_cast<int> (granulatingPigments.size()) : static_cast<int> (smoothPigments.size());
                const auto* found = std::find_if (list, list + size, [&] (const Pigment& p) { return p.r == recipe.pigments[0].r && p.b == recipe.pigments[0].b; });
                recipe.pigments[1] = list[(static_cast<int> (found - list) + size / 2) % size];
            }

            return recipe;
        }

        float absorbance (float channel) { return -std::log (std::max (channel, 6.0f) / 255.0f); }
    }

    KwRef<KwImageRgbaBytes> makeWash (const juce::String& name, int width, int height)
    {
        const Recipe recipe = makeRecipe (name);
        const int n = recipe.pigmentCount;

        // The pools and the mixing are soft: work them out at a third of the size.
        const int lw = std::max (2, width / 3);
        const int lh = std::max (2, height / 3);
        const float lowScale = static_cast<float> (width) / static_cast<float> (lw);
        const float diagonal = std::sqrt (static_cast<float> (width * width + height * height));
        const float cell = diagonal * 0.22f * recipe.poolScale / lowScale;

        const FractalNoise warpX (cell * 1.3f, 3, 0.45f, recipe.seed + 1);
        const FractalNoise warpY (cell * 1.3f, 3, 0.45f, recipe.seed + 2);
        std::vector<FractalNoise> pigmentNoise;
        for (int i = 0; i < n; ++i)
            pigmentNoise.emplace_back (cell, 5, 0.52f, recipe.seed + 10 + static_cast<std::uint32_t> (i));
        const FractalNoise densityNoise (cell * 1.6f, 4, 0.55f, recipe.seed + 20);
        const FractalNoise poolNoise (cell * 0.9f, 4, 0.5f, recipe.seed + 21);
        const float warpAmount = cell * (recipe.granulating ? 0.9f : 1.4f);

        std::vector<Plane> share (static_cast<std::size_t> (n), Plane (lw, lh));
        Plane density (lw, lh);
        Plane pool (lw, lh);

        forRows (lh, [&] (int y)
        {
            for (int x = 0; x < lw; ++x)
            {
                const float fx = static_cast<float> (x), fy = static_cast<float> (y);
                const float wx = fx + warpAmount * (warpX.sample (fx, fy) - 0.5f);
                const float wy = fy + warpAmount * (warpY.sample (fx, fy) - 0.5f);

                // Wet-in-wet: each pigment claims the areas where its noise is highest, and the
                // claims blend softly where they meet.
                float weights[4] {};
                float total = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    weights[i] = std::exp (recipe.mixSharpness * (pigmentNoise[static_cast<std::size_t> (i)].sample (wx, wy) - 0.5f) * 2.0f);
                    total += weights[i];
                }
                for (int i = 0; i < n; ++i)
                    share[static_cast<std::size_t> (i)].row (y)[x] = weights[i] / total;

                density.row (y)[x] = 1.0f + recipe.unevenness * 4.0f * (densityNoise.sample (wx * 0.9f, wy * 0.9f) - 0.5f);
                pool.row (y)[x] = poolNoise.sample (wy, wx);
            }
        });

        // Where a pool dried its pigment crept to the rim: denser just inside the edge, paler
        // further in. The rim is the difference between the pool and its blurred self.
        Plane wet (lw, lh);
        const float edgeSoftness = recipe.granulating ? 0.025f : 0.08f;
        forRows (lh, [&] (int y)
        {
            for (int x = 0; x < lw; ++x)
                wet.row (y)[x] = smoothstep (0.5f - edgeSoftness, 0.5f + edgeSoftness, pool.row (y)[x]);
        });
        Plane wetBlurred = wet;
        boxBlur (wetBlurred, std::max (1, lw / 150), 3);

        forRows (lh, [&] (int y)
        {
            float* d = density.row (y);
            const float* w = wet.row (y);
            const float* b = wetBlurred.row (y);
            for (int x = 0; x < lw; ++x)
            {
                const float rim = std::max (0.0f, w[x] - b[x]);
                d[x] *= 1.0f + recipe.poolEdge * (2.5f * rim + 0.25f * (w[x] - 0.5f));
                d[x] = std::max (0.15f, d[x]) * recipe.density;
            }
        });

        std::vector<Plane> shareFull;
        for (const auto& s : share)
            shareFull.push_back (resized (s, width, height));
        const Plane densityFull = resized (density, width, height);

        // Granulation: particles settle in the paper's hollows (fine speckle) and clump together
        // (flocculation), in a pattern of their own that the paper does not repeat.
        Plane speckle (width, height);
        addWhiteNoise (speckle, recipe.seed + 30, 2.0f);
        boxBlur (speckle, 1, 1);
        const FractalNoise clumps (2.6f, 2, 0.6f, recipe.seed + 31);
        Plane patches (width, height, 0.5f);
        addCoarseNoise (patches, FractalNoise (40.0f, 3, 0.5f, recipe.seed + 32), 1.0f, 4);

        float absorb[4][3] {};
        float granulation[4] {};
        for (int i = 0; i < n; ++i)
        {
            const auto& p = recipe.pigments[static_cast<std::size_t> (i)];
            absorb[i][0] = absorbance (p.r);
            absorb[i][1] = absorbance (p.g);
            absorb[i][2] = absorbance (p.b);
            granulation[i] = 0.55f * p.granulation * recipe.granulation;
        }

        auto image = KwImageRgbaBytes::create (width, height);

        if (image == nullptr)
            return nullptr;

        forRows (height, [&] (int y)
        {
            std::uint8_t* out = image->getRowPointer (y);
            const float* s = speckle.row (y);
            const float* d = densityFull.row (y);

            for (int x = 0; x < width; ++x)
            {
                const float fx = static_cast<float> (x), fy = static_cast<float> (y);
                // Dark flocs of settled particles over a fine speckle, denser in some patches.
                const float patch = patches.row (y)[x];
                const float floc = smoothstep (0.5f - 0.15f * patch, 0.85f, clumps.sample (fx, fy));
                const float grain = 1.2f * floc - 0.3f + 0.45f * s[x];

                float dr = 0.0f, dg = 0.0f, db = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    const float c = shareFull[static_cast<std::size_t> (i)].row (y)[x] * (1.0f + granulation[i] * grain);
                    dr += c * absorb[i][0];
                    dg += c * absorb[i][1];
                    db += c * absorb[i][2];
                }

                const float k = std::max (0.0f, d[x]);
                PixelColour::store (out + x * 4, PixelColour::pack (255,
                    PixelColour::clampByteFromFloat (255.0f * std::exp (-dr * k) + 0.5f),
                    PixelColour::clampByteFromFloat (255.0f * std::exp (-dg * k) + 0.5f),
                    PixelColour::clampByteFromFloat (255.0f * std::exp (-db * k) + 0.5f)));
            }
        });

        return image;
    }
}
