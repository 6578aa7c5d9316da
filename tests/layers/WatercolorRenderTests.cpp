#include "layers/WatercolorRender.h"

#include "imaging/filters/PaintAreaMask.h"
#include "imaging/filters/Resample.h"
#include "imaging/pixels/ColourAdjustments.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/ParallelRows.h"
#include "layers/OctagonBrush.h"
#include "layers/WatercolorBloom.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    const std::uint32_t opaqueWhite = PixelColour::pack (255, 255, 255, 255);

    /** A pack picture of the render's pictures at full size by the whole-picture steps: resized
        (automatic type), then flipped; the flat paper filled.
    */
    KwRef<KwImageRgbaBytes> fullSize (const KwImageRgbaBytes& pack, bool flat, int width, int height, bool flipH, bool flipV)
    {
        auto picture = KwImageRgbaBytes::create (width, height);

        if (flat)
        {
            picture->fill (pack.getPixel (0, 0));
            return picture;
        }

        picture = pack.createCopy();
        EXPECT_TRUE (resize (*picture, width, height, ResampleType::automatic));
        if (flipH) picture->flip (true);
        if (flipV) picture->flip (false);
        return picture;
    }

    KwRef<KwImageRgbaBytes> fullSizePaper (const WatercolorRenderJob& job, int width, int height)
    {
        return fullSize (*job.pictures.paper, job.pictures.flatPaper, width, height, false, false);
    }

    KwRef<KwImageRgbaBytes> fullSizeWash (const WatercolorRenderJob& job, int width, int height)
    {
        const WatercolorSettings& s = job.settings;
        return job.pictures.wash == nullptr ? nullptr
             : fullSize (*job.pictures.wash, false, width, height, s.washFlippedHorizontal, s.washFlippedVerticle);
    }

    /** The render step by step with the whole-picture operations, on the pictures a render left
        in pictures: the sequence the one-pass render must reproduce byte for byte.
    */
    KwRef<KwImageRgbaBytes> renderByWholeSteps (const KwImageRgbaBytes& input, const WatercolorRenderJob& job)
    {
        const WatercolorSettings& s = job.settings;
        const int width = input.getWidth(), height = input.getHeight();
        auto out = input.createCopy();

        if (job.colourStep && ! job.colourStep (*out))
            return nullptr;

        KwRef<KwImageAlphaByte> wetEdges;
        auto brush = createOctagonBrush();
        RenderRandom random (job.seed);

        if (! buildPaintAreaMask (*out, wetEdges, *brush, s.wetEdgeDetail, s.wetEdgeStrength, s.paintAreaSize,
                                  job.scale, 0.0f, job.fitToWorkBox, random))
            return nullptr;

        out->multiplyAlphaBy (input);

        if (s.overallStrength != 1.0f)
            out->tintTowards (opaqueWhite, (1.0f - s.overallStrength) * 0.75f);

        auto overlay = fullSizePaper (job, width, height);

        if (auto tinted = fullSizeWash (job, width, height))
        {
            shiftHueInto (*tinted, *tinted, s.washHueShift);
            tinted->tintTowards (opaqueWhite, 1.0f - s.washStrength * 0.85f);
            multiplyBlend (*overlay, *overlay, *tinted);
        }

        KwImageRgbaBytes grey (width, height);
        desaturateFrom (grey, *overlay, 0.25f, 0.5f, 0.25f, 1.0f);
        multiplyBlend (*out, *out, grey);
        overlayBlend (*out, *out, *overlay);
        multiplyThroughMask (*out, *out, *wetEdges, 0.75f);

        if (job.pictures.bloom != nullptr)
            applyBloomPass (*out, *job.pictures.bloom, s.bloomStrength, s.bloomStyle == 1);

        return out;
    }
}

TEST (WatercolorRender, OnePassEqualsTheWholePictureSteps)
{
    struct Case
    {
        const char* name;
        void (*change) (WatercolorSettings&);
        bool alsoWide;   ///< also rendered wider than the pack's pictures
    };

    const Case cases[] = {
        { "defaults",          [] (WatercolorSettings&) {}, true },
        { "weaker, tinted",    [] (WatercolorSettings& s) { s.overallStrength = 0.55f; s.saturation = 0.9f; }, false },
        { "wash shifted",      [] (WatercolorSettings& s) { s.washHueShift = 0.37f; s.washStrength = 0.8f;
                                                            s.washFlippedHorizontal = s.washFlippedVerticle = true; }, true },
        { "inverse bloom",     [] (WatercolorSettings& s) { s.bloomStyle = 1; s.bloomStrength = 1.0f; s.bloomFlippedVerticle = true; }, false },
        { "no wash, no bloom", [] (WatercolorSettings& s) { s.washFile = {}; s.bloomFile = {}; s.textureStyle = 3; }, false },
        { "flat paper",        [] (WatercolorSettings& s) { s.textureStyle = WatercolorSettings::flatPaperStyle; s.saturation = 0.0f; }, false },
    };

    // Narrower than the pack's paper (kept reduced to the render's size), and wider than it
    // (its rows enlarged as the last pass reads them).
    for (auto size : { std::make_pair (331, 217), std::make_pair (3100, 41) })
    {
        const int width = size.first, height = size.second;
        auto input = TestPictures::makePhotoLike (width, height, 8);

        for (int x = 0; x < width; x += 3)
            input->getRowPointer (40)[x * 4] = static_cast<std::uint8_t> (x & 0xff);   // some translucent pixels

        for (const auto& c : cases)
        {
            if (width > 331 && ! c.alsoWide)
                continue;

            WatercolorRenderJob job;
            c.change (job.settings);
            const float saturation = job.settings.saturation;
            job.colourStep = [saturation] (KwImageRgbaBytes& p) { return applyWatercolorColourStep (p, saturation); };
            job.scale = static_cast<float> (width) / 1024.0f;
            job.seed = 77;

            KwImageRgbaBytes output;
            ASSERT_TRUE (renderWatercolor (*input, output, job)) << c.name;
            ASSERT_NE (job.pictures.paper, nullptr) << c.name;

            const auto expected = renderByWholeSteps (*input, job);
            ASSERT_NE (expected, nullptr) << c.name;
            EXPECT_TRUE (TestPictures::samePixels (output, *expected)) << c.name << " " << width;

            // The overlay on its own is the paper times the tinted wash.
            auto overlay = buildPaperOverlay (job.settings, job.pictures, width, height);
            ASSERT_NE (overlay, nullptr) << c.name;
            auto byHand = fullSizePaper (job, width, height);

            if (auto tinted = fullSizeWash (job, width, height))
            {
                shiftHueInto (*tinted, *tinted, job.settings.washHueShift);
                tinted->tintTowards (opaqueWhite, 1.0f - job.settings.washStrength * 0.85f);
                multiplyBlend (*byHand, *byHand, *tinted);
            }

            EXPECT_TRUE (TestPictures::samePixels (*overlay, *byHand)) << c.name << " " << width;
        }
    }
}

// Pictures a render kept (reduced for a small render, at the pack's size for a wide one), and
// the pack's pictures (paper, wash, bloom) loaded, or loaded and made ready, before the render,
// serve a render of any size as fresh ones do; a narrower render reduces a copy and leaves the
// loaded pictures as they were.
TEST (WatercolorRender, KeptPicturesServeRendersOfAnotherSize)
{
    WatercolorRenderJob kept;
    kept.settings.washFlippedHorizontal = true;
    kept.settings.bloomFlippedVerticle = true;
    kept.seed = 3;

    for (auto size : { std::make_pair (331, 217), std::make_pair (3100, 41), std::make_pair (331, 217) })
    {
        auto input = TestPictures::makePhotoLike (size.first, size.second, 2);
        WatercolorRenderJob fresh;
        fresh.settings = kept.settings;
        fresh.seed = kept.seed;
        kept.scale = fresh.scale = static_cast<float> (size.first) / 1024.0f;

        WatercolorRenderJob loaded = fresh;
        ASSERT_TRUE (loadWatercolorPackPictures (loaded.settings, loaded.pictures));
        ASSERT_NE (loaded.pictures.paper, nullptr);
        const auto paperBefore = loaded.pictures.paper->createCopy();
        const auto paper = loaded.pictures.paper, wash = loaded.pictures.wash;
        ASSERT_NE (loaded.pictures.bloom, nullptr);
        EXPECT_TRUE (loaded.pictures.bloomAtPackSize);

        KwImageRgbaBytes withKept, withFresh, withLoaded;
        ASSERT_TRUE (renderWatercolor (*input, withKept, kept));
        ASSERT_TRUE (renderWatercolor (*input, withFresh, fresh));
        ASSERT_TRUE (renderWatercolor (*input, withLoaded, loaded));
        EXPECT_TRUE (TestPictures::samePixels (withKept, withFresh)) << size.first << "x" << size.second;
        EXPECT_TRUE (TestPictures::samePixels (withLoaded, withFresh)) << size.first << "x" << size.second;

        // Loaded and made ready ahead for the render's size, or for another one the render
        // then prepares again for.
        for (const bool sameSize : { true, false })
        {
            WatercolorRenderJob ahead = fresh;
            ASSERT_TRUE (loadWatercolorPackPictures (ahead.settings, ahead.pictures));
            const int width = sameSize ? size.first : 200, height = sameSize ? size.second : 100;
            ASSERT_TRUE (prepareWatercolorPictures (ahead.settings, ahead.pictures, width, height));
            KwImageRgbaBytes withAhead;
            ASSERT_TRUE (renderWatercolor (*input, withAhead, ahead));
            EXPECT_TRUE (TestPictures::samePixels (withAhead, withFresh)) << width << "x" << height;
        }
        EXPECT_TRUE (TestPictures::samePixels (*paper, *paperBefore));
        EXPECT_EQ (loaded.pictures.paper == paper, loaded.pictures.flatPaper || size.first >= paper->getWidth());

        if (wash != nullptr)
        {
            EXPECT_EQ (loaded.pictures.wash == wash, size.first >= wash->getWidth());
        }
    }
}

// With a listener the last pass runs in blocks of rows top to bottom and reports each; the
// bytes are those of the pass in one go, on any number of bands.
TEST (WatercolorRender, RowsReportedInBlocksKeepTheBytesOnAnyBandCount)
{
    auto input = TestPictures::makePhotoLike (97, 600, 4);
    WatercolorPictures kept;   // the pack's pictures, loaded once

    auto render = [&] (bool listen, int bands, std::vector<int>* reports)
    {
        ParallelRows::setMaxBands (bands);
        WatercolorRenderJob job;
        job.pictures = kept;
        job.settings.washHueShift = 0.2f;
        job.settings.washFlippedVerticle = true;
        job.scale = 600.0f / 1024.0f;
        job.seed = 5;

        KwImageRgbaBytes output;

        if (listen)
            job.rowsFinished = [&] (const KwImageRgbaBytes& painted, int rows)
            {
                EXPECT_EQ (&painted, &output);
                reports->push_back (rows);
            };

        EXPECT_TRUE (renderWatercolor (*input, output, job));
        ParallelRows::setMaxBands (0);
        kept = job.pictures;
        return output.createCopy();
    };

    const auto once = render (false, 0, nullptr);

    for (int bands : { 1, 3, 0 })
    {
        std::vector<int> reports;
        const auto blocked = render (true, bands, &reports);
        EXPECT_TRUE (TestPictures::samePixels (*blocked, *once)) << bands << " bands";
        ASSERT_GE (reports.size(), 2u);
        EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
        EXPECT_EQ (reports.back(), 600);
    }
}

TEST (WatercolorRender, OpaqueOnlyWhenEveryAlphaIs255)
{
    // One pixel short of opaque anywhere (first, last, mid-row, in a tail past a vector's width).
    EXPECT_TRUE (isOpaquePicture (*TestPictures::makeSolid (257, 93, PixelColour::pack (255, 1, 2, 3))));

    for (const auto& [x, y] : { std::make_pair (0, 0), std::make_pair (256, 92), std::make_pair (100, 50), std::make_pair (255, 0) })
    {
        auto picture = TestPictures::makeSolid (257, 93, PixelColour::pack (255, 1, 2, 3));
        picture->getRowPointer (y)[x * 4] = 254;
        EXPECT_FALSE (isOpaquePicture (*picture)) << x << "," << y;
    }
}
