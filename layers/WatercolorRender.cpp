#include "layers/WatercolorRender.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/filters/PaintAreaMask.h"
#include "imaging/pixels/RenderRandom.h"
#include "imaging/filters/Resample.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/ColourAdjustments.h"
#include "imaging/pixels/ColourRangeAdjustment.h"
#include "layers/OctagonBrush.h"
#include "layers/WatercolorBloom.h"

namespace
{
    constexpr int resampleBilinear = 1;
    constexpr int resampleAutomatic = 4;
    const std::uint32_t opaqueWhite = PixelColour::pack (255, 255, 255, 255);
    const std::uint32_t flatPaperColour = PixelColour::pack (255, 220, 220, 220);

    bool hasSize (const KwImageRgbaBytes* p, int w, int h) noexcept { return p != nullptr && p->getWidth() == w && p->getHeight() == h; }
    bool hasSize (const KwImageAlphaByte* p, int w, int h) noexcept  { return p != nullptr && p->getWidth() == w && p->getHeight() == h; }

    KwRef<KwImageRgbaBytes> loadPaper (int style, int width, int height)
    {
        if (style >= 0 && style < WatercolorSettings::flatPaperStyle)
        {
            const juce::String name = "paper-0" + juce::String (style + 1);
            auto paper = loadAssetPackRgbaImage (WatercolorSettings::texturesGroup, name);

            if (paper != nullptr && paper->isValid())
                return paper;
        }

        // The flat paper; also stands in for a pack paper that is missing.
        auto flat = KwImageRgbaBytes::create (width, height);
        if (flat != nullptr)
            flat->fill (flatPaperColour);
        return flat;
    }
}

void applyWatercolorColourStep (KwImageRgbaBytes& picture, float saturation)
{
    if (saturation > 0.0f)
        applySaturationAdjustment (picture, picture, saturation * 0.75f);
}

KwRef<KwImageRgbaBytes> buildPaperOverlay (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
{
    if (! hasSize (pictures.paper.get(), width, height))
    {
        pictures.paper = loadPaper (s.textureStyle, width, height);

        if (pictures.paper == nullptr)
            return nullptr;

        if (! hasSize (pictures.paper.get(), width, height))
            resize (*pictures.paper, width, height, resampleAutomatic);
    }

    auto overlay = pictures.paper->createCopy();
    if (overlay == nullptr)
        return nullptr;

    if (! hasSize (pictures.wash.get(), width, height))
    {
        pictures.wash.reset();

        if (s.washFile.isNotEmpty())
        {
            auto wash = loadAssetPackRgbaImage (WatercolorSettings::washesGroup, s.washFile);

            if (wash != nullptr && wash->isValid())
            {
                resize (*wash, width, height, resampleAutomatic);
                if (s.washFlippedHorizontal) wash->flip (true);
                if (s.washFlippedVerticle)   wash->flip (false);
                if (hasSize (wash.get(), width, height))
                    pictures.wash = std::move (wash);
            }
        }
    }

    if (pictures.wash != nullptr)
    {
        auto tinted = pictures.wash->createCopy();
        if (tinted == nullptr)
            return nullptr;

        shiftHueInto (*tinted, *tinted, s.washHueShift);
        tinted->tintTowards (opaqueWhite, 1.0f - s.washStrength * 0.85f);
        multiplyBlend (*overlay, *overlay, *tinted);
    }

    if (! hasSize (overlay.get(), width, height))
        resize (*overlay, width, height, resampleBilinear);

    if (! hasSize (pictures.bloom.get(), width, height))
    {
        pictures.bloom.reset();

        if (s.bloomFile.isNotEmpty())
        {
            auto bloom = loadAssetPackAlphaImage (WatercolorSettings::bloomsGroup, s.bloomFile);

            if (bloom != nullptr && bloom->isValid())
            {
                resize (*bloom, width, height, resampleAutomatic);
                if (s.bloomFlippedHorizontal) flip (*bloom, true);
                if (s.bloomFlippedVerticle)   flip (*bloom, false);
                if (hasSize (bloom.get(), width, height))
                    pictures.bloom = std::move (bloom);
            }
        }
    }

    return overlay;
}

bool renderWatercolor (const KwImageRgbaBytes& input, KwImageRgbaBytes& output, WatercolorRenderJob& job)
{
    const int width = input.getWidth();
    const int height = input.getHeight();

    if (! input.isValid())
        return false;

    if (! hasSize (&output, width, height) && ! output.reallocate (width, height))
        return false;

    const WatercolorSettings& s = job.settings;
    output.copyPixelsFrom (input);

    if (job.colourStep)
        job.colourStep (output);

    KwRef<KwImageAlphaByte> wetEdges;
    {
        auto brush = createOctagonBrush();
        RenderRandom random (job.seed);

        if (! brush
            || ! buildPaintAreaMask (output, wetEdges, *brush, s.wetEdgeDetail, s.wetEdgeStrength,
                                     s.paintAreaSize, job.scale, 0.0f, job.fitToWorkBox, random))
            return false;
    }

    output.multiplyAlphaBy (input);

    if (s.overallStrength != 1.0f)
        output.tintTowards (opaqueWhite, (1.0f - s.overallStrength) * 0.75f);

    if (auto overlay = buildPaperOverlay (s, job.pictures, width, height))
    {
        if (! hasSize (overlay.get(), width, height))
            resize (*overlay, width, height, resampleBilinear);

        {
            auto grey = KwImageRgbaBytes::create (width, height);
            if (grey == nullptr)
                return false;

            desaturateFrom (*grey, *overlay, 0.25f, 0.5f, 0.25f, 1.0f);
            multiplyBlend (output, output, *grey);
        }

        overlayBlend (output, output, *overlay);

        if (hasSize (wetEdges.get(), width, height))
            multiplyThroughMask (output, output, *wetEdges, 0.75f);
    }

    wetEdges.reset();

    if (job.pictures.bloom != nullptr && height > 0)
        applyBloomPass (output, *job.pictures.bloom, s.bloomStrength, s.bloomStyle == 1);

    return true;
}
