/*
 * Times relief rendering, shadow casting, surface lighting, relief warping and superpixel
 * segmentation on generated pictures. A fixed set of creases supplies the relief: one benchmark
 * renders it repeatedly, while shadows, lighting and warping build it once before their loops and
 * only read it. The segmentation needs no relief and reports its storage as well as its time.
 * Registration happens in a lambda that runs during static initialisation, which allows names to
 * be assembled from the sizes.
 */
#include "dormant/items/CreaseRelief.h"
#include "dormant/items/KwShading.h"
#include "dormant/items/ReliefWarp.h"
#include "dormant/segmentation/SEEDSRevisedMeanPixels.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    /** Eight creases over a w x h picture: two of each type 0, 1 (with bumps and unevenness), 2
        and 9, placed by fractions of the picture so that every size gets the same relief.
    */
    struct Creases
    {
        // Parallel lists: entry i of data describes the crease along entry i of segments, so both
        // must grow together.
        std::vector<KwSegment> segments;
        std::vector<KwCreaseData> data;

        Creases (int w, int h)
        {
            const float fw = static_cast<float> (w), fh = static_cast<float> (h);
            // Start x, start y, end x and end y as fractions of the width and height. At 1501 x
            // 1001 the first crease runs from about (150, 200) to (1276, 250).
            const float ends[8][4] = {
                { 0.10f, 0.20f, 0.85f, 0.25f }, { 0.30f, 0.05f, 0.35f, 0.95f }, { 0.05f, 0.70f, 0.60f, 0.45f }, { 0.55f, 0.90f, 0.95f, 0.60f },
                { 0.20f, 0.40f, 0.45f, 0.55f }, { 0.70f, 0.10f, 0.65f, 0.50f }, { 0.15f, 0.90f, 0.40f, 0.80f }, { 0.80f, 0.30f, 0.90f, 0.95f },
            };
            const int types[8] = { 0, 1, 2, 9, 0, 1, 2, 9 };

            for (int i = 0; i < 8; ++i)
            {
                segments.push_back ({ { ends[i][0] * fw, ends[i][1] * fh }, { ends[i][2] * fw, ends[i][3] * fh } });
                KwCreaseData c;
                c.mCreaseType = types[i];
                c.mDepth = 0.6f;
                // Types 2 and 9 get a width that scales with the picture, 40 at 1501 pixels across
                // and about 160 at 6000. Types 0 and 1 get a fixed 0.35, whatever the size.
                c.mWidth = types[i] >= 2 ? 40.0f * fw / 1501.0f : 0.35f;
                // Because the types repeat every four entries, types 0 and 2 get 0 here and types
                // 1 and 9 get 1.
                c.mWayup = i % 2;
                c.mFrequency = 30.0f;
                c.mSeed = i + 1;
                c.mBumps = types[i] < 2 ? 0.5f : 0.0f;
                c.mUneven = types[i] < 2 ? 0.4f : 0.0f;
                data.push_back (c);
            }
        }

        // Both maps are zeroed first, so a reused map gives the same result as a new one; the
        // clearing is therefore part of the measured time. The bounds end at the last column and
        // row, 1500 and 1000 for a 1501 x 1001 map.
        void render (KwFloatMap& main, KwFloatMap& second) const
        {
            std::fill (main.getData(), main.getData() + main.getWidth() * main.getHeight(), 0.0f);
            std::fill (second.getData(), second.getData() + second.getWidth() * second.getHeight(), 0.0f);
            renderCreaseRelief (main, &second, segments, data, nullptr,
                                { 0.0f, 0.0f, static_cast<float> (main.getWidth() - 1), static_cast<float> (main.getHeight() - 1) });
        }
    };

    /** A picture's relief maps, made once per benchmark. */
    struct Relief
    {
        KwFloatMap main, second;

        Relief (int w, int h) : main (w, h), second (w, h)
        {
            Creases (w, h).render (main, second);
        }
    };

    void creaseRelief (benchmark::State& state, int w, int h)
    {
        const Creases creases (w, h);
        KwFloatMap main (w, h), second (w, h);

        for (auto _ : state)
        {
            creases.render (main, second);
            benchmark::DoNotOptimize (main.getData());
            benchmark::ClobberMemory();
        }
    }

    void castShadows (benchmark::State& state, int w, int h)
    {
        const Relief relief (w, h);
        auto picture = TestPictures::makePhotoLike (w, h);
        KwShading shading;
        // The shading takes ownership of each light.
        shading.addLight (std::make_unique<KwLight> (0.1f, 0.5f, 0xffffffffu));
        shading.addLight (std::make_unique<KwLight> (0.6f, 0.3f, 0xffffffffu));

        for (auto _ : state)
        {
            // The picture is not restored between iterations, so whatever one call writes is what
            // the next one starts from.
            shading.castShadows (*picture, relief.main, relief.second, 1.0f, nullptr);
            benchmark::DoNotOptimize (picture->getPixels());
            benchmark::ClobberMemory();
        }
    }

    void lightSurface (benchmark::State& state, int w, int h)
    {
        const Relief relief (w, h);
        const auto source = TestPictures::makePhotoLike (w, h);
        const auto reflection = TestPictures::makePhotoLike (512, 512, 9);
        auto target = TestPictures::makePhotoLike (w, h, 3);
        KwImageAlphaByte paper (256, 256);

        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                paper.getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 13 + y * 7 + (x * y) % 31) & 255);

        KwShading shading;
        shading.pictureWidth = static_cast<float> (w);
        shading.pictureHeight = static_cast<float> (h);
        shading.caustic = 0.3f;
        // addLight returns a reference to the light it was given, so fields outside the
        // constructor can be set after ownership has moved.
        shading.addLight (std::make_unique<KwLight> (-0.375f, 0.5f, 0xffffffffu)).lightStrength = 0.6f;
        shading.addLight (std::make_unique<KwLight> (0.125f, 0.3f, 0xffc0a080u)).lightStrength = 0.4f;
        auto& spot = shading.addLight (std::make_unique<KwLight> (0.25f, 0.7f, 0xff80c0ffu));
        spot.lightType = 1;
        spot.featherDistance = 0.3f;

        // Holds plain pointers to the paper and the reflection, which are declared earlier and so
        // stay alive for the whole loop.
        KwShadingSurface surface;
        surface.paperTexture = &paper;
        surface.paperStrength = 0.7f;
        surface.tiled = true;
        surface.reflectionPicture = reflection.get();
        surface.reflectionStrength = 0.2f;
        surface.shininess = 8.0f;
        surface.specularFactor = 0.5f;
        surface.specularStrength = 0.3f;

        for (auto _ : state)
        {
            shading.lightSurface (source.get(), *target, nullptr, relief.main, surface, 1.0f, target->getFullRect());
            benchmark::DoNotOptimize (target->getPixels());
            benchmark::ClobberMemory();
        }
    }

    void reliefWarp (benchmark::State& state, int w, int h)
    {
        const Relief relief (w, h);
        const auto source = TestPictures::makePhotoLike (w, h);
        // A separate target keeps the source unchanged, so every iteration warps the same pixels.
        auto target = TestPictures::makeSolid (w, h, 0u);
        KwShadingSurface surface;
        surface.reliefWarpStrength = 1.5f;

        for (auto _ : state)
        {
            renderReliefWarp (*source, *target, relief.main, surface, { w * 0.5f, h * 0.5f }, target->getFullRect());
            benchmark::DoNotOptimize (target->getPixels());
            benchmark::ClobberMemory();
        }
    }

    // Works for any segmenter that can be built from a picture and SEEDSRevised::Parameters, so
    // both variants run with identical settings.
    template <class Segmenter>
    void superpixels (benchmark::State& state, int w, int h)
    {
        const auto picture = TestPictures::makePhotoLike (w, h);
        SEEDSRevised::Parameters p;
        p.levels = 4;
        p.minimumBlockWidth = p.minimumBlockHeight = 4;
        p.bins = 5;
        p.spatialWeight = 0.25f;
        std::int64_t bytes = 0;

        for (auto _ : state)
        {
            // A new segmenter per iteration puts construction and initialisation inside the
            // measured time and keeps labels from an earlier run out of the next.
            Segmenter seeds (*picture, p);
            seeds.initialize();
            seeds.iterate (2);
            // Read while the segmenter still exists; the value from the last iteration becomes the
            // counter, in units of 1024 * 1024 bytes.
            bytes = seeds.storageBytes();
            benchmark::DoNotOptimize (seeds.getLabels());
        }

        state.counters["MB"] = static_cast<double> (bytes) / (1024.0 * 1024.0);
    }

    // The value itself carries no information: initialising it is what makes the lambda run,
    // before main begins.
    const bool registered = []
    {
        for (const auto& size : { std::pair<int, int> { 1501, 1001 }, { 6000, 4000 } })
        {
            const auto suffix = "/" + std::to_string (size.first) + "x" + std::to_string (size.second);
            benchmark::RegisterBenchmark (("BM_CreaseRelief" + suffix).c_str(), creaseRelief, size.first, size.second)->Unit (benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark (("BM_CastShadows" + suffix).c_str(), castShadows, size.first, size.second)->Unit (benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark (("BM_LightSurface" + suffix).c_str(), lightSurface, size.first, size.second)->Unit (benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark (("BM_ReliefWarp" + suffix).c_str(), reliefWarp, size.first, size.second)->Unit (benchmark::kMillisecond)->UseRealTime();
        }

        benchmark::RegisterBenchmark ("BM_Superpixels/1501x1001", superpixels<SEEDSRevised>, 1501, 1001)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_Superpixels/1501x1001/MeanPixels", superpixels<SEEDSRevisedMeanPixels>, 1501, 1001)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
