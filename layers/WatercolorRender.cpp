#include "layers/WatercolorRender.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/filters/PaintAreaMask.h"
#include "imaging/pixels/RenderRandom.h"
#include "imaging/filters/Resample.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/ColourAdjustments.h"
#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/ParallelRows.h"
#include "layers/OctagonBrush.h"
#include "layers/WatercolorBloom.h"

#include <cstring>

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

namespace
{
    /** Loads the paper, wash and bloom of a width x height render into pictures where they are
        missing or of another size (see buildPaperOverlay).
        @returns false when a step fails
    */
    bool preparePictures (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
    {
        if (! hasSize (pictures.paper.get(), width, height))
        {
            pictures.paper = loadPaper (s.textureStyle, width, height);

            if (pictures.paper == nullptr)
                return false;

            if (! hasSize (pictures.paper.get(), width, height) && ! resize (*pictures.paper, width, height, resampleAutomatic))
            {
                pictures.paper.reset();
                return false;
            }
        }

        if (! hasSize (pictures.wash.get(), width, height))
        {
            pictures.wash.reset();

            if (s.washFile.isNotEmpty())
            {
                bool failed = false;
                auto wash = loadOptional<KwImageRgbaBytes> (WatercolorSettings::washesGroup, s.washFile, loadAssetPackRgbaImage, failed);

                if (failed || (wash != nullptr && ! resize (*wash, width, height, resampleAutomatic)))
                    return false;

                if (wash != nullptr)
                {
                    if (s.washFlippedHorizontal) wash->flip (true);
                    if (s.washFlippedVerticle)   wash->flip (false);
                    pictures.wash = std::move (wash);
                }
            }
        }

        if (! hasSize (pictures.bloom.get(), width, height))
        {
            pictures.bloom.reset();

            if (s.bloomFile.isNotEmpty())
            {
                bool failed = false;
                auto bloom = loadOptional<KwImageAlphaByte> (WatercolorSettings::bloomsGroup, s.bloomFile, loadAssetPackAlphaImage, failed);

                if (failed || (bloom != nullptr && ! resize (*bloom, width, height, resampleAutomatic)))
                    return false;

                if (bloom != nullptr)
                {
                    if (s.bloomFlippedHorizontal) flip (*bloom, true);
                    if (s.bloomFlippedVerticle)   flip (*bloom, false);
                    pictures.bloom = std::move (bloom);
                }
            }
        }

        return true;
    }

    /** Makes one pixel of the paper overlay: the paper pixel multiplied by the hue-shifted,
        tinted wash pixel (when there is a wash).
    */
    struct OverlayPixel
    {
        BlendPixels::HueShift hueShift;
        BlendPixels::MultiplyWeights weights;
        float washTint;

        explicit OverlayPixel (const WatercolorSettings& s)
            : hueShift (s.washHueShift), washTint (1.0f - s.washStrength * 0.85f) {}

        void make (std::uint8_t* out, const std::uint8_t* paper, const std::uint8_t* wash) const noexcept
        {
            std::memcpy (out, paper, 4);

            if (wash != nullptr)
            {
                std::uint8_t tinted[4];
                std::memcpy (tinted, wash, 4);
                hueShift.apply (tinted);
                PixelColour::store (tinted, PixelColour::blendPixelTowards (PixelColour::load (tinted), opaqueWhite, washTint));
                BlendPixels::multiply (out, out, tinted, weights);
            }
        }
    };
}

KwRef<KwImageRgbaBytes> buildPaperOverlay (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
{
    if (! preparePictures (s, pictures, width, height))
        return nullptr;

    auto overlay = KwImageRgbaBytes::create (width, height);
    if (overlay == nullptr)
        return nullptr;

    const OverlayPixel overlayPixel (s);
    const KwImageRgbaBytes* wash = pictures.wash.get();

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* out = overlay->getRowPointer (y);
            const std::uint8_t* paper = pictures.paper->getRowPointer (y);
            const std::uint8_t* washRow = wash != nullptr ? wash->getRowPointer (y) : nullptr;

            for (int x = 0; x < width; ++x)
                overlayPixel.make (out + x * 4, paper + x * 4, washRow != nullptr ? washRow + x * 4 : nullptr);
        }
    });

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

    // The colour step and the paint-area filter: the output comes back fully painted, and the
    // colour step runs only on the input pixels the filter's work copy reads.
    KwRef<KwImageAlphaByte> wetEdges;
    {
        auto brush = createOctagonBrush();
        RenderRandom random (job.seed);
        PaintAreaMaskParams params;
        params.wetEdgeDetail = s.wetEdgeDetail;
        params.wetEdgeStrength = s.wetEdgeStrength;
        params.paintAreaSize = s.paintAreaSize;
        params.renderScale = job.scale;
        params.fitToWorkBox = job.fitToWorkBox;

        if (! brush || ! buildPaintAreaMask (input, job.colourStep, output, wetEdges, *brush, params, random))
            return false;
    }

    if (! preparePictures (s, job.pictures, width, height))
        return false;

    // The rest runs one pixel at a time, with no full-size picture between the steps: the
    // input's alpha, the strength tint, the paper overlay (paper x tinted wash) with its grey
    // multiplied in, the overlay blend, the wet edges and the bloom.
    const bool tint = s.overallStrength != 1.0f;
    const float tintAmount = (1.0f - s.overallStrength) * 0.75f;
    const OverlayPixel overlayPixel (s);
    const BlendPixels::Desaturation grey { 0.25f, 0.5f, 0.25f, 1.0f };
    const BlendPixels::MultiplyWeights weights;
    const BlendPixels::MaskMultiplyTable wetEdgeTable (0.75f);
    const BloomPixel bloom (s.bloomStrength, s.bloomStyle == 1);
    const KwImageRgbaBytes& paper = *job.pictures.paper;
    const KwImageRgbaBytes* wash = job.pictures.wash.get();
    const KwImageAlphaByte* bloomMask = job.pictures.bloom.get();
    const KwImageAlphaByte& edges = *wetEdges;

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* out = output.getRowPointer (y);
            const std::uint8_t* inRow = input.getRowPointer (y);  // may be the output itself
            const std::uint8_t* __restrict paperRow = paper.getRowPointer (y);
            const std::uint8_t* __restrict washRow = wash != nullptr ? wash->getRowPointer (y) : nullptr;
            const std::uint8_t* __restrict edgeRow = edges.getRowPointer (y);
            const std::uint8_t* __restrict bloomRow = bloomMask != nullptr ? bloomMask->getRowPointer (y) : nullptr;

            for (int x = 0; x < width; ++x)
            {
                std::uint8_t* d = out + x * 4;
                d[0] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (inRow[x * 4]) / 255.0f * static_cast<float> (d[0])));

                if (tint)
                    PixelColour::store (d, PixelColour::blendPixelTowards (PixelColour::load (d), opaqueWhite, tintAmount));

                std::uint8_t overlay[4], greyPixel[4];
                overlayPixel.make (overlay, paperRow + x * 4, washRow != nullptr ? washRow + x * 4 : nullptr);
                PixelColour::store (greyPixel, grey.apply (PixelColour::load (overlay)));

                BlendPixels::multiply (d, d, greyPixel, weights);
                BlendPixels::overlay (d, d, overlay);
                BlendPixels::multiplyThroughMask (d, d, edgeRow[x], wetEdgeTable);

                if (bloomRow != nullptr)
                    bloom.apply (d, bloomRow[x]);
            }
        }
    });

    return true;
}
