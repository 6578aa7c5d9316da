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
    constexpr int resampleAutomatic = 4;
    const std::uint32_t opaqueWhite = PixelColour::pack (255, 255, 255, 255);
    const std::uint32_t flatPaperColour = PixelColour::pack (255, 220, 220, 220);

    bool hasSize (const KwImageRgbaBytes* p, int w, int h) noexcept { return p != nullptr && p->getWidth() == w && p->getHeight() == h; }
    bool hasSize (const KwImageAlphaByte* p, int w, int h) noexcept  { return p != nullptr && p->getWidth() == w && p->getHeight() == h; }

    /** True when the pack lists the entry (by stored or short name). */
    bool packHasEntry (const juce::String& group, const juce::String& name)
    {
        return listAssetPackEntries (group, false).contains (name) || listAssetPackEntries (group, true).contains (name);
    }

    /** A pack picture the render may do without: null with failed false when the pack has no
        such entry; null with failed true when the entry is there but cannot be loaded (memory
        refused, damaged entry).
    */
    template <class Picture, class Load>
    KwRef<Picture> loadOptional (const juce::String& group, const juce::String& name, Load load, bool& failed)
    {
        auto picture = load (group, name);

        if (picture != nullptr && picture->isValid())
            return picture;

        failed = packHasEntry (group, name);
        return nullptr;
    }

    /** The paper of the style: the pack's paper, or the flat paper for the flat style or a pack
        without that paper. Null when memory runs out or the pack's paper cannot be loaded.
    */
    KwRef<KwImageRgbaBytes> loadPaper (int style, int width, int height)
    {
        if (style >= 0 && style < WatercolorSettings::flatPaperStyle)
        {
            bool failed = false;
            auto paper = loadOptional<KwImageRgbaBytes> (WatercolorSettings::texturesGroup, "paper-0" + juce::String (style + 1),
                                                         loadAssetPackRgbaImage, failed);
            if (paper != nullptr || failed)
                return paper;
        }

        auto flat = KwImageRgbaBytes::create (width, height);
        if (flat != nullptr)
            flat->fill (flatPaperColour);
        return flat;
    }
}

bool applyWatercolorColourStep (KwImageRgbaBytes& picture, float saturation)
{
    return saturation <= 0.0f || applySaturationAdjustment (picture, picture, saturation * 0.75f);
}

KwRef<KwImageRgbaBytes> buildPaperOverlay (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
{
    if (! hasSize (pictures.paper.get(), width, height))
    {
        pictures.paper = loadPaper (s.textureStyle, width, height);

        if (pictures.paper == nullptr)
            return nullptr;

        if (! hasSize (pictures.paper.get(), width, height) && ! resize (*pictures.paper, width, height, resampleAutomatic))
        {
            pictures.paper.reset();
            return nullptr;
        }
    }

    auto overlay = pictures.paper->createCopy();
    if (overlay == nullptr)
        return nullptr;

    if (! hasSize (pictures.wash.get(), width, height))
    {
        pictures.wash.reset();

        if (s.washFile.isNotEmpty())
        {
            bool failed = false;
            auto wash = loadOptional<KwImageRgbaBytes> (WatercolorSettings::washesGroup, s.washFile, loadAssetPackRgbaImage, failed);

            if (failed || (wash != nullptr && ! resize (*wash, width, height, resampleAutomatic)))
                return nullptr;

            if (wash != nullptr)
            {
                if (s.washFlippedHorizontal) wash->flip (true);
                if (s.washFlippedVerticle)   wash->flip (false);
                pictures.wash = std::move (wash);
            }
        }
    }

    if (pictures.wash != nullptr)
    {
        auto tinted = pictures.wash->createCopy();

        if (tinted == nullptr || ! shiftHueInto (*tinted, *tinted, s.washHueShift))
            return nullptr;

        tinted->tintTowards (opaqueWhite, 1.0f - s.washStrength * 0.85f);

        if (! multiplyBlend (*overlay, *overlay, *tinted))
            return nullptr;
    }

    if (! hasSize (pictures.bloom.get(), width, height))
    {
        pictures.bloom.reset();

        if (s.bloomFile.isNotEmpty())
        {
            bool failed = false;
            auto bloom = loadOptional<KwImageAlphaByte> (WatercolorSettings::bloomsGroup, s.bloomFile, loadAssetPackAlphaImage, failed);

            if (failed || (bloom != nullptr && ! resize (*bloom, width, height, resampleAutomatic)))
                return nullptr;

            if (bloom != nullptr)
            {
                if (s.bloomFlippedHorizontal) flip (*bloom, true);
                if (s.bloomFlippedVerticle)   flip (*bloom, false);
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

    if (job.colourStep && ! job.colourStep (output))
        return false;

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

    {
        auto overlay = buildPaperOverlay (s, job.pictures, width, height);

        if (overlay == nullptr)
            return false;

        {
            auto grey = KwImageRgbaBytes::create (width, height);

            if (grey == nullptr
                || ! desaturateFrom (*grey, *overlay, 0.25f, 0.5f, 0.25f, 1.0f)
                || ! multiplyBlend (output, output, *grey))
                return false;
        }

        if (! overlayBlend (output, output, *overlay)
            || ! multiplyThroughMask (output, output, *wetEdges, 0.75f))
            return false;
    }

    wetEdges.reset();

    if (job.pictures.bloom != nullptr && height > 0)
        applyBloomPass (output, *job.pictures.bloom, s.bloomStrength, s.bloomStyle == 1);

    return true;
}
