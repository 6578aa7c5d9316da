/*
 * Renders Watercolor and its subclass TwoTone on small generated pictures and checks the pixels,
 * the cached paper, wash and bloom pictures, and the behaviour when memory is refused. A fixed
 * render seed, set before rendering, makes two renders comparable byte for byte. Most tests drive
 * a layer directly through a LayerRenderContext; the last two put it above a photo in a
 * LayerManager. Settings changes drop the cached picture they affect, and a failed render must
 * leave the layer dirty with no output, so that the next request starts again.
 */
#include "layers/TwoTone.h"
#include "layers/Watercolor.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{

    // Returns a deep copy because the output cache belongs to the layer, and a later render or
    // discardCaches may replace it. A render that leaves no output gives a null reference.
    KwRef<KwImageRgbaBytes> renderOnce (Watercolor& layer, KwImageRgbaBytes& input)
    {
        LayerRenderContext context;
        context.input = &input;
        context.base = &input;
        // The scale is the longer side over 1024, so a 160 x 110 picture renders at 0.15625.
        context.scale = static_cast<float> (std::max (input.getWidth(), input.getHeight())) / 1024.0f;
        layer.render (context);
        auto* out = layer.getOutputCache();
        return out != nullptr ? KwRef<KwImageRgbaBytes> (out->createCopy()) : KwRef<KwImageRgbaBytes>();
    }

    // Only fully opaque input pixels are compared; any output alpha is accepted elsewhere. The
    // output must be at least as large as the input, since the loops run over the input's size.
    bool opaqueWhereInputIs (const KwImageRgbaBytes& out, const KwImageRgbaBytes& in)
    {
        for (int y = 0; y < in.getHeight(); ++y)
            for (int x = 0; x < in.getWidth(); ++x)
                if (PixelColour::alpha (in.getPixel (x, y)) == 255 && PixelColour::alpha (out.getPixel (x, y)) != 255)
                    return false;
        return true;
    }

    // The band limit is static state shared by the whole process. Resetting it in the destructor
    // lifts it even when a failed ASSERT leaves the test early.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };
}

TEST (Watercolor, WholeRenderIsOpaquePaintedAndRepeatable)
{
    auto input = TestPictures::makePhotoLike (160, 110, 5);

    for (int effect = 0; effect < 2; ++effect)
    {
        std::unique_ptr<Watercolor> layer = effect == 0 ? std::make_unique<Watercolor>() : std::make_unique<TwoTone>();
        layer->setRenderSeed (99);

        KwRef<KwImageRgbaBytes> many = renderOnce (*layer, *input);
        ASSERT_NE (many, nullptr);
        EXPECT_EQ (many->getWidth(), 160);
        EXPECT_EQ (many->getHeight(), 110);
        EXPECT_TRUE (opaqueWhereInputIs (*many, *input));
        EXPECT_FALSE (TestPictures::samePixels (*many, *input));

        // Without this the second render could reuse pictures from the first and prove less. The
        // seed is not set again: a render has to start from the same random state each time.
        layer->discardCaches();
        KwRef<KwImageRgbaBytes> one;
        {
            // With a single band the rows are no longer split up, so equal bytes show that the
            // result does not depend on how the work is divided.
            BandLimit single (1);
            one = renderOnce (*layer, *input);
        }
        ASSERT_NE (one, nullptr);
        EXPECT_TRUE (TestPictures::samePixels (*one, *many)) << "effect " << effect;
    }
}

TEST (Watercolor, MissingOrOutOfRangePaperFallsBackToFlatPaper)
{
    auto input = TestPictures::makePhotoLike (64, 48, 2);

    // "6" is the flat style itself, "17" is clamped down to 6 and "-4" up to 0, which is a pack
    // paper and turns flat only when the pack has none.
    for (const char* stored : { "6", "17", "-4" })
    {
        KwPropertySet preset;
        preset.setStringValue ("textureStyle", stored);
        Watercolor layer;
        layer.loadSettings (preset, {});
        layer.setRenderSeed (1);

        EXPECT_GE (layer.getSettings().textureStyle, 0);
        EXPECT_LE (layer.getSettings().textureStyle, 6);
        ASSERT_NE (renderOnce (layer, *input), nullptr) << stored;
        // The cached pictures are filled by the render, so they are read only after it.
        const WatercolorPictures pictures = layer.getCachedPictures();
        ASSERT_NE (pictures.paper, nullptr);

        // The flat style, or a pack without that paper: the flat paper's one grey pixel.
        if (layer.getSettings().textureStyle == 6 || listAssetPackEntries (WatercolorSettings::texturesGroup, false).isEmpty())
        {
            EXPECT_TRUE (pictures.flatPaper) << stored;
            EXPECT_EQ (pictures.paper->getPixel (0, 0), PixelColour::pack (255, 220, 220, 220));
        }
    }
}

TEST (Watercolor, FlatPaperAtAnySizeWithoutThePack)
{
    WatercolorSettings s;
    s.textureStyle = 6;
    s.washFile = {};
    s.bloomFile = {};

    // One size is a single pixel and the other far taller than wide: the overlay must take the
    // requested size, whatever the size of the paper picture behind it.
    for (auto size : { std::make_pair (1, 1), std::make_pair (7, 300) })
    {
        WatercolorPictures pictures;
        auto overlay = buildPaperOverlay (s, pictures, size.first, size.second);
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getWidth(), size.first);
        EXPECT_EQ (overlay->getHeight(), size.second);
        EXPECT_EQ (overlay->getPixel (0, 0), PixelColour::pack (255, 220, 220, 220));
        EXPECT_EQ (pictures.wash, nullptr);
        EXPECT_EQ (pictures.bloom, nullptr);
    }
}

TEST (Watercolor, RenderKeepsItsPicturesWhenTheLayerDropsThem)
{
    auto input = TestPictures::makePhotoLike (64, 48, 8);
    Watercolor layer;
    layer.setRenderSeed (3);
    ASSERT_NE (renderOnce (layer, *input), nullptr);

    // A render's snapshot holds its own references: dropping the layer's caches leaves them alive.
    WatercolorPictures snapshot = layer.getCachedPictures();
    ASSERT_NE (snapshot.paper, nullptr);
    layer.dropPaper();
    layer.dropWash();
    layer.dropBloom();
    EXPECT_EQ (layer.getCachedPictures().paper, nullptr);
    // The one remaining reference is the snapshot's own, so the layer has let go of the paper and
    // no finished render still holds it.
    EXPECT_EQ (snapshot.paper->getReferenceCount(), 1);
    EXPECT_TRUE (snapshot.paper->isValid());
}

TEST (Watercolor, FlipButtonsToggleAndDropTheirPicture)
{
    auto input = TestPictures::makePhotoLike (32, 32, 1);
    Watercolor layer;
    layer.setRenderSeed (1);
    ASSERT_NE (renderOnce (layer, *input), nullptr);

    layer.controlChanged ("flipWashHorizontalButton", {});
    EXPECT_TRUE (layer.getSettings().washFlippedHorizontal);
    // A flip invalidates only the picture it mirrors: the wash goes and the paper stays cached for
    // the next render.
    EXPECT_EQ (layer.getCachedPictures().wash, nullptr);
    EXPECT_NE (layer.getCachedPictures().paper, nullptr);
    layer.controlChanged ("flipWashHorizontalButton", {});
    EXPECT_FALSE (layer.getSettings().washFlippedHorizontal);

    // The paper style drops the paper even when its index stays.
    layer.controlChanged ("paperTextureSegmentController", layer.getSettings().textureStyle);
    EXPECT_EQ (layer.getCachedPictures().paper, nullptr);

    layer.controlChanged ("flipBloomVerticleButton", {});
    EXPECT_TRUE (layer.getSettings().bloomFlippedVerticle);
    EXPECT_EQ (layer.getCachedPictures().bloom, nullptr);

    // Reset restores the other settings but keeps the flips, as
    // WatercolorSettings::resetToDefaults does.
    layer.resetToDefaults();
    EXPECT_TRUE (layer.getSettings().bloomFlippedVerticle);
}

TEST (Watercolor, ColourStepsTable)
{
    using PixelColour::pack;
    const std::uint32_t grey = pack (255, 90, 90, 90);
    const std::uint32_t colour = pack (255, 200, 100, 80);

    // Saturation 0 leaves the picture alone; a grey stays grey at any saturation.
    Watercolor layer;
    WatercolorSettings s;
    s.saturation = 0.0f;
    layer.setSettings (s);
    // The grey pixel is at x 0 and the coloured one at x 1. The step works in place, and as
    // saturation 0 changes nothing, the same picture serves for the second pass.
    auto picture = TestPictures::makeFromPixels (2, 1, { grey, colour });
    layer.applyColorStep (*picture);
    EXPECT_EQ (picture->getPixel (1, 0), colour);

    s.saturation = 1.0f;
    layer.setSettings (s);
    layer.applyColorStep (*picture);
    EXPECT_EQ (picture->getPixel (0, 0), grey);
    const auto c = picture->getPixel (1, 0);
    EXPECT_GT (PixelColour::red (c) - PixelColour::blue (c), 200 - 80);   // more saturated

    // The two-tone step maps black to black and white to white (with its own alpha).
    TwoTone twoTone;
    auto ends = TestPictures::makeFromPixels (2, 1, { pack (100, 0, 0, 0), pack (100, 255, 255, 255) });
    twoTone.applyColorStep (*ends);
    EXPECT_EQ (ends->getPixel (0, 0), pack (100, 0, 0, 0));
    EXPECT_EQ (ends->getPixel (1, 0), pack (100, 255, 255, 255));
}

TEST (TwoTone, SettingsRoundTripAndWatercolorStyleZeroesColours)
{
    TwoTone layer;
    // The second colour has alpha 128, so the round trip also shows that alpha is stored.
    TwoToneColours c { PixelColour::pack (255, 3, 200, 77), PixelColour::pack (128, 250, 0, 9) };
    layer.setColours (c);

    KwPropertySet saved;
    layer.saveSettings (saved, {});
    TwoTone other;
    other.loadSettings (saved, {});
    EXPECT_EQ (other.getColours().mainColour, c.mainColour);
    EXPECT_EQ (other.getColours().secondaryColour, c.secondaryColour);

    // A plain watercolor preset has no colour keys. Loading it must clear the colours of the
    // earlier load, not keep them.
    KwPropertySet watercolorStyle;
    Watercolor().saveSettings (watercolorStyle, {});
    other.loadSettings (watercolorStyle, {});
    EXPECT_EQ (other.getColours().mainColour, 0u);
    EXPECT_EQ (other.getColours().secondaryColour, 0u);

    other.resetToDefaults();
    EXPECT_EQ (other.getColours().mainColour, TwoToneColours::defaults().mainColour);
}

TEST (TwoTone, RandomColoursButtonChangesBothColours)
{
    TwoTone layer;
    const TwoToneColours before = layer.getColours();
    bool changed = false;
    // A random colour can happen to equal the starting one, so up to five presses are allowed.
    // Both colours must differ from the start after the same press.
    for (int i = 0; i < 5 && ! changed; ++i)
    {
        layer.randomiseColoursFromButton();
        changed = layer.getColours().mainColour != before.mainColour && layer.getColours().secondaryColour != before.secondaryColour;
    }
    EXPECT_TRUE (changed);
    EXPECT_EQ (PixelColour::alpha (layer.getColours().mainColour), 255);
}

TEST (Watercolor, ARefusedAllocationAtAnyStepFailsTheRenderAndHandsBackNothing)
{
    auto input = TestPictures::makePhotoLike (96, 64, 4);
    LayerRenderContext context;
    context.input = input.get();
    context.base = input.get();
    context.scale = 0.5f;
    context.presetThumbnail = true;   // the work copy at the picture's size keeps each render small

    for (int effect = 0; effect < 2; ++effect)
    {
        auto makeLayer = [effect]
        {
            std::unique_ptr<Watercolor> layer = effect == 0 ? std::make_unique<Watercolor>() : std::make_unique<TwoTone>();
            layer->setRenderSeed (5);
            return layer;
        };

        auto reference = makeLayer();
        // This raw pointer holds no reference of its own, so the reference layer has to stay alive
        // for the comparisons in the loop.
        auto* painted = reference->getOutput (context);
        ASSERT_NE (painted, nullptr);

        // Refuse the first allocation, then the second, ... until a render no longer reaches
        // the refusal: every step that allocates has then failed once.
        int steps = 0;
        for (;; ++steps)
        {
            // A fresh layer for each round starts with empty caches; a reused one would allocate
            // less and shift which step gets refused.
            auto layer = makeLayer();
            KwImageRgbaBytes* out = nullptr;
            bool refused = false;
            {
                // Lets the given number of allocations through and refuses the next one: with
                // steps at 3, three succeed and the fourth fails.
                const PixelLimits::ScopedRefusal refusal (1, steps);
                out = layer->getOutput (context);
                // Read while the refusal is still in scope. Zero pending means the render reached
                // it; one left over means it finished with fewer allocations.
                refused = PixelLimits::pendingRefusals() == 0;
            }

            // If a render makes N allocations, rounds 0 to N - 1 each fail at a different one and
            // round N ends here, so steps then equals N.
            if (! refused)
            {
                ASSERT_NE (out, nullptr);
                EXPECT_TRUE (TestPictures::samePixels (*out, *painted));
                break;
            }

            EXPECT_EQ (out, nullptr) << "allocation " << steps;
            // A half-painted picture must not stay in the cache, and the layer has to stay dirty
            // or the next request would not render.
            EXPECT_EQ (layer->getOutputCache(), nullptr) << "allocation " << steps;
            EXPECT_TRUE (layer->isDirty()) << "allocation " << steps;

            // The next request renders again, in full.
            auto* again = layer->getOutput (context);
            ASSERT_NE (again, nullptr) << "allocation " << steps;
            // Equal bytes also show that the failed attempt left no changed random state or partly
            // built picture behind.
            EXPECT_TRUE (TestPictures::samePixels (*again, *painted)) << "allocation " << steps;
            EXPECT_FALSE (layer->isDirty());
        }

        // Output, flat or pack paper, wash, bloom, brush, work copies, masks, overlay, grey...
        EXPECT_GE (steps, 10) << "effect " << effect;
    }
}

TEST (Watercolor, AStackWhoseEffectFailsRendersNoPicture)
{
    LayerManager stack;
    auto photo = std::make_unique<StaticImageLayer>();
    photo->setPicture (TestPictures::makePhotoLike (40, 30, 2));
    stack.appendLayer (std::move (photo));
    auto* effect = stack.appendLayer (std::make_unique<Watercolor>());

    for (bool takeResult : { false, true })
    {
        // The previous round ends with a successful render, so the effect must be marked dirty to
        // allocate, and fail, again.
        effect->markDirty();
        {
            const PixelLimits::ScopedRefusal refusal (1, 3);
            // The stack returns nothing at all, not the unpainted photo, so a caller can tell
            // failure from a result.
            EXPECT_EQ (stack.renderLayers (nullptr, false, takeResult), nullptr);
        }
        EXPECT_TRUE (effect->isDirty());
        EXPECT_NE (stack.renderLayers (nullptr, false, takeResult), nullptr);
    }
}

// A stack allowed to paint over its photo gives the bytes of a separate output, in the photo's
// own picture when it is opaque; a photo with transparent pixels, or a region render, keeps its
// pixels.
TEST (Watercolor, AStackAllowedToPaintOverItsPhotoGivesTheSameBytesInThePhotosPicture)
{
    for (const bool opaque : { true, false })
    {
        auto picture = TestPictures::makePhotoLike (150, 97, 8);

        // Alpha is in the low byte, so this makes one pixel half transparent and keeps its colour.
        // A single such pixel is enough to rule out painting over the photo.
        if (! opaque)
            picture->setPixel ((picture->getPixel (3, 4) & 0xffffff00u) | 128u, 3, 4);

        const auto original = KwRef<KwImageRgbaBytes> (picture->createCopy());
        KwRef<KwImageRgbaBytes> results[2];

        for (const bool paintOver : { false, true })
        {
            // Each stack gets its own copy, because painting over the photo would otherwise change
            // the input of the next round.
            auto photoPicture = KwRef<KwImageRgbaBytes> (original->createCopy());
            LayerManager stack;
            auto photo = std::make_unique<StaticImageLayer>();
            photo->setPicture (photoPicture);
            stack.appendLayer (std::move (photo));
            auto* effect = static_cast<Watercolor*> (stack.appendLayer (std::make_unique<Watercolor>()));
            effect->setRenderSeed (17);
            stack.setPhotoMayBePaintedOver (paintOver);

            // A region render never paints over the photo.
            const KwFloatRect region (10, 10, 40, 30);
            ASSERT_NE (stack.renderLayers (&region, false, false), nullptr);
            EXPECT_TRUE (TestPictures::samePixels (*photoPicture, *original));

            // The full render must not be answered from what the region render left behind.
            effect->markDirty();
            results[paintOver ? 1 : 0] = stack.renderLayers (nullptr, false, true);
            ASSERT_NE (results[paintOver ? 1 : 0], nullptr);
            // Comparing addresses, not pixels, tells whether the result is the photo's own
            // picture.
            const bool paintedOver = results[paintOver ? 1 : 0].get() == photoPicture.get();
            EXPECT_EQ (paintedOver, paintOver && opaque) << "opaque " << opaque << ", allowed " << paintOver;
            // The photo's bytes change exactly when it was painted over, which of the four
            // combinations is only the opaque and allowed one.
            EXPECT_EQ (TestPictures::samePixels (*photoPicture, *original), ! paintedOver);
        }

        // Painting in place must not read back pixels it has already overwritten; if it did, the
        // two results would differ.
        EXPECT_TRUE (TestPictures::samePixels (*results[0], *results[1])) << "opaque " << opaque;
    }
}
