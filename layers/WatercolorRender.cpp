#include "layers/WatercolorRender.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/filters/PaintAreaMask.h"
#include "imaging/pixels/RenderRandom.h"
#include "imaging/filters/Resample.h"
#include "imaging/filters/ResampledRows.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/ColourAdjustments.h"
#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"
#include "layers/OctagonBrush.h"
#include "layers/WatercolorBloom.h"
#include "layers/WatercolorComposite.h"
#include "layers/WashTint.h"

#include <atomic>
#include <cstring>
#include <future>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace
{
    constexpr int resampleAutomatic = 4;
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

    /** Loads the paper of the style into pictures: the pack's paper, or the flat paper's one
        pixel for the flat style or a pack without that paper. Leaves the paper null when memory
        runs out or the pack's paper cannot be loaded.
    */
    void loadPaper (int style, WatercolorPictures& pictures)
    {
        pictures.flatPaper = false;

        if (style >= 0 && style < WatercolorSettings::flatPaperStyle)
        {
            bool failed = false;
            pictures.paper = loadOptional<KwImageRgbaBytes> (WatercolorSettings::texturesGroup, "paper-0" + juce::String (style + 1),
                                                             loadAssetPackRgbaImage, failed);
            if (pictures.paper != nullptr || failed)
                return;
        }

        pictures.paper = KwImageRgbaBytes::create (1, 1);
        pictures.flatPaper = pictures.paper != nullptr;

        if (pictures.flatPaper)
            pictures.paper->fill (flatPaperColour);
    }
}

bool applyWatercolorColourStep (KwImageRgbaBytes& picture, float saturation)
{
    return saturation <= 0.0f || applySaturationAdjustment (picture, picture, saturation * 0.75f);
}

namespace
{
    /** True when the render reads a pack picture at the pack's size, resampling its rows as it
        goes (ResampledRows): a render at least as wide (enlarged), or one of more pixels than the
        picture (a long, narrow picture), whose reduced copy would cost more than the picture.
        A narrower render of fewer pixels reads a reduced copy.
    */
    bool readsAtPackSize (const KwImageRgbaBytes& picture, int width, int height) noexcept
    {
        return width >= picture.getWidth()
            || std::int64_t (width) * height > std::int64_t (picture.getWidth()) * picture.getHeight();
    }

    /** True when a kept paper or wash serves a width x height render: it has that size, or it is
        the pack's own picture and the render reads it at that size.
    */
    bool servesRender (const KwImageRgbaBytes* picture, bool atPackSize, int width, int height) noexcept
    {
        return picture != nullptr && (hasSize (picture, width, height) || (atPackSize && readsAtPackSize (*picture, width, height)));
    }

    /** A pack picture just loaded, made ready for a width x height render: reduced to that size
        when the render reads a reduced copy (and atPackSize cleared), else left at the pack's size.
        @returns false when the reduction fails
    */
    bool fitForRender (KwImageRgbaBytes& picture, bool& atPackSize, int width, int height)
    {
        atPackSize = true;

        if (readsAtPackSize (picture, width, height) || hasSize (&picture, width, height))
            return true;

        atPackSize = false;
        return resize (picture, width, height, resampleAutomatic);
    }

    /** A kept pack picture made ready for a narrower width x height render: reduced into a new
        picture, as fitForRender reduces a fresh one (the kept picture may be read elsewhere, so
        it is never changed). Does nothing when there is no such picture.
        @returns false when the reduction fails
    */
    bool reduceKept (KwRef<KwImageRgbaBytes>& picture, bool& atPackSize, int width, int height)
    {
        if (picture == nullptr || ! atPackSize || readsAtPackSize (*picture, width, height))
            return true;

        auto reduced = KwImageRgbaBytes::create (width, height);

        if (reduced == nullptr)
            return false;

        if (! resampleRect (*reduced, *picture, picture->getFullRect(), reduced->getFullRect(), ResampleType::areaAverage))
            return false;

        picture = std::move (reduced);
        atPackSize = false;
        return true;
    }

    /** True when a kept paper or wash can be made to serve a width x height render without
        loading it again: it serves, or it is the pack's picture and the render is narrower.
    */
    bool reducible (const KwImageRgbaBytes* picture, bool atPackSize, int width, int height) noexcept
    {
        return servesRender (picture, atPackSize, width, height) || (picture != nullptr && atPackSize);
    }

    /** Loads the paper and wash where they are missing or cannot serve a width x height render,
        and reduces a kept pack picture for a narrower render.
        @returns false when a step fails
    */
    bool preparePaper (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
    {
        const bool keptFlatPaper = pictures.flatPaper && pictures.paper != nullptr;

        if (! keptFlatPaper && reducible (pictures.paper.get(), pictures.paperAtPackSize, width, height))
        {
            if (! reduceKept (pictures.paper, pictures.paperAtPackSize, width, height))
                return false;
        }
        else if (! keptFlatPaper)
        {
            loadPaper (s.textureStyle, pictures);

            if (pictures.paper == nullptr)
                return false;

            if (! pictures.flatPaper && ! fitForRender (*pictures.paper, pictures.paperAtPackSize, width, height))
            {
                pictures.paper.reset();
                return false;
            }
        }

        return true;
    }

    /** The wash's half of preparePaperAndWash: touches only the wash and its flag. */
    bool prepareWash (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
    {
        if (reducible (pictures.wash.get(), pictures.washAtPackSize, width, height))
            return reduceKept (pictures.wash, pictures.washAtPackSize, width, height);

        pictures.wash.reset();

        if (s.washFile.isNotEmpty())
        {
            bool failed = false;
            pictures.wash = loadOptional<KwImageRgbaBytes> (WatercolorSettings::washesGroup, s.washFile, loadAssetPackRgbaImage, failed);

            if (failed || (pictures.wash != nullptr && ! fitForRender (*pictures.wash, pictures.washAtPackSize, width, height)))
            {
                pictures.wash.reset();
                return false;
            }
        }

        return true;
    }

    bool preparePaperAndWash (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
    {
        return preparePaper (s, pictures, width, height) && prepareWash (s, pictures, width, height);
    }

    /** Makes paper and wash ready for a width x height render (see preparePaperAndWash) and
        loads the bloom where it is missing or of another size (see buildPaperOverlay).
        @returns false when a step fails
    */
    /** Loads the bloom of the settings at the pack's size, unflipped, or leaves it null when
        there is none. @returns false when a listed entry cannot be loaded
    */
    bool loadBloom (const WatercolorSettings& s, KwRef<KwImageAlphaByte>& bloom)
    {
        bloom.reset();

        if (s.bloomFile.isEmpty())
            return true;

        bool failed = false;
        bloom = loadOptional<KwImageAlphaByte> (WatercolorSettings::bloomsGroup, s.bloomFile, loadAssetPackAlphaImage, failed);
        return ! failed;
    }

    /** A bloom at the pack's size made ready for a width x height render: resized, then flipped
        as set. @returns false when the resize fails
    */
    bool fitBloom (const WatercolorSettings& s, KwImageAlphaByte& bloom, int width, int height)
    {
        if (! resize (bloom, width, height, resampleAutomatic))
            return false;

        if (s.bloomFlippedHorizontal) flip (bloom, true);
        if (s.bloomFlippedVerticle)   flip (bloom, false);
        return true;
    }

    bool preparePictures (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
    {
        if (! preparePaperAndWash (s, pictures, width, height))
            return false;

        // A bloom loaded ahead (loadWatercolorPackPictures) is fitted in place.
        if (pictures.bloomAtPackSize)
        {
            pictures.bloomAtPackSize = false;

            if (pictures.bloom != nullptr && ! fitBloom (s, *pictures.bloom, width, height))
            {
                pictures.bloom.reset();
                return false;
            }

            return true;
        }

        if (! hasSize (pictures.bloom.get(), width, height))
        {
            KwRef<KwImageAlphaByte> bloom;

            if (! loadBloom (s, bloom) || (bloom != nullptr && ! fitBloom (s, *bloom, width, height)))
            {
                pictures.bloom.reset();
                return false;
            }

            pictures.bloom = std::move (bloom);
        }

        return true;
    }

    /** Makes the paper overlay one pixel at a time: the paper pixel multiplied by the
        hue-shifted, tinted wash pixel (when there is a wash). The wash is tinted a row at a time.
    */
    struct OverlayPixel
    {
        WashTint washTint;
        BlendPixels::MultiplyWeights weights;

        explicit OverlayPixel (const WatercolorSettings& s)
            : washTint (s.washHueShift, 1.0f - s.washStrength * 0.85f) {}

        /** The paper pixel multiplied by an already tinted wash pixel (when there is a wash). */
        void combine (std::uint8_t* out, const std::uint8_t* paper, const std::uint8_t* tinted) const noexcept
        {
            std::memcpy (out, paper, 4);

            if (tinted != nullptr)
                BlendPixels::multiply (out, out, tinted, weights);
        }
    };

    /** The paper and wash rows of a width x height render, resampled from the pack's pictures
        as the render reads them, a run of at most span() columns at a time; one object per
        pass, a Cursor per band.
    */
    class PaperRows
    {
    public:
        PaperRows (const WatercolorSettings& s, const WatercolorPictures& pictures, int width, int height)
        {
            if (pictures.flatPaper)
                flatRow.assign (static_cast<std::size_t> (span (width)), flatPaperColour);
            else
                paper.emplace (*pictures.paper, width, height, false, false);

            if (pictures.wash != nullptr && s.washFile.isNotEmpty())
                wash.emplace (*pictures.wash, width, height, s.washFlippedHorizontal, s.washFlippedVerticle);
        }

        /** The most columns a pass over a picture of this width works on at once: the scratch
            rows of a band and the cursors' tables hold this many. */
        static int span (int width) noexcept { return std::min (width, ResampledRows::maxSegment); }

        /** One band's scratch rows. */
        struct Cursor
        {
            explicit Cursor (const PaperRows& rows)
            {
                if (rows.paper) paper.emplace (*rows.paper);
                if (rows.wash)  wash.emplace (*rows.wash);
            }

            std::optional<ResampledRows::Cursor> paper, wash;
        };

        /** Pixels first to first + count - 1 (count at most span()) of paper row y. */
        const std::uint8_t* paperRow (int y, int first, int count, Cursor& c) const
        {
            return paper ? paper->segment (y, first, count, *c.paper) : reinterpret_cast<const std::uint8_t*> (flatRow.data());
        }

        /** The same pixels of wash row y, or null without a wash. */
        const std::uint8_t* washRow (int y, int first, int count, Cursor& c) const
        {
            return wash ? wash->segment (y, first, count, *c.wash) : nullptr;
        }

    private:
        std::optional<ResampledRows> paper, wash;
        std::vector<std::uint32_t> flatRow;
    };
}

bool loadWatercolorPackPictures (const WatercolorSettings& s, WatercolorPictures& pictures)
{
    // A render this wide keeps the pack's pictures at their own size. Each picture decodes on
    // one core, so the wash and the bloom load on threads of their own while the paper loads
    // here (without a thread, each loads in turn). The three touch separate members.
    constexpr int wide = std::numeric_limits<int>::max();
    const auto policy = std::launch::async | std::launch::deferred;
    KwRef<KwImageAlphaByte> bloom;

    auto wash = std::async (policy, [&] { return prepareWash (s, pictures, wide, wide); });
    auto bloomLoaded = std::async (policy, [&] { return loadBloom (s, bloom); });
    const bool paperReady = preparePaper (s, pictures, wide, wide);
    const bool washReady = wash.get();

    if (! bloomLoaded.get() || ! paperReady || ! washReady)
        return false;

    pictures.bloom = std::move (bloom);
    pictures.bloomAtPackSize = true;
    return true;
}

bool prepareWatercolorPictures (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
{
    return width > 0 && height > 0 && preparePictures (s, pictures, width, height);
}

KwRef<KwImageRgbaBytes> buildPaperOverlay (const WatercolorSettings& s, WatercolorPictures& pictures, int width, int height)
{
    if (! preparePictures (s, pictures, width, height))
        return nullptr;

    auto overlay = KwImageRgbaBytes::create (width, height);
    if (overlay == nullptr)
        return nullptr;

    const OverlayPixel overlayPixel (s);
    const PaperRows rows (s, pictures, width, height);

    const int span = PaperRows::span (width);
    const bool painted = ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        PaperRows::Cursor cursor (rows);
        std::vector<std::uint32_t> tintedRow (static_cast<std::size_t> (span));
        const auto* tinted = reinterpret_cast<const std::uint8_t*> (tintedRow.data());

        for (int x0 = 0; x0 < width; x0 += span)
        {
            const int n = std::min (span, width - x0);

            for (int y = y0; y < y1; ++y)
            {
                std::uint8_t* out = overlay->getRowPointer (y) + x0 * 4;
                const std::uint8_t* paper = rows.paperRow (y, x0, n, cursor);
                const std::uint8_t* washRow = rows.washRow (y, x0, n, cursor);

                if (washRow != nullptr)
                    overlayPixel.washTint.tintRow (washRow, tintedRow.data(), n);

                for (int x = 0; x < n; ++x)
                    overlayPixel.combine (out + x * 4, paper + x * 4, washRow != nullptr ? tinted + x * 4 : nullptr);
            }
        }
    });

    return painted ? overlay : nullptr;
}

bool isOpaquePicture (const KwImageRgbaBytes& picture) noexcept
{
    // Rows in bands; a band stops once any band has met a pixel that is not opaque.
    const int width = picture.getWidth();
    std::atomic<bool> opaque { true };

    ParallelRows::run (picture.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1 && opaque.load (std::memory_order_relaxed); ++y)
            if (! PixelColour::isOpaqueRow (picture.getRowPointer (y), width))
                opaque.store (false, std::memory_order_relaxed);
    });

    return opaque.load();
}

namespace
{
    /** renderWatercolor's steps; a failed allocation of their own throws std::bad_alloc. */
    bool paintWatercolor (const KwImageRgbaBytes& input, KwImageRgbaBytes& output, WatercolorRenderJob& job)
    {
        const int width = input.getWidth();
        const int height = input.getHeight();

        if (! input.isValid())
            return false;

        if (! hasSize (&output, width, height) && ! output.reallocate (width, height))
            return false;

        const WatercolorSettings& s = job.settings;

        // A job that holds none of the pack's pictures yet (a new style, a batch job) loads its paper,
        // wash and bloom on a thread of their own while the paint-area mask is built: each picture
        // decodes on one core, and the mask keeps every core busy meanwhile. Only the job's pictures
        // are touched there. Pictures already held are made ready here, after the mask.
        const auto policy = job.pictures.paper == nullptr ? std::launch::async | std::launch::deferred : std::launch::deferred;
        auto picturesReady = std::async (policy, [&s, &job, width, height] { return preparePictures (s, job.pictures, width, height); });

        // The colour step and the paint-area filter: the output comes back fully painted, and the
        // colour step runs only on the input pixels the filter's work copy reads.
        KwRef<KwImageAlphaByte> wetEdges;
        {
            const auto brush = sharedOctagonBrush();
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

        if (! picturesReady.get())
            return false;

        // The rest runs one row at a time, with no full-size picture between the steps: the tinted
        // wash, the paper overlay (paper x tinted wash) and its grey for the row, then the input's alpha, the
        // strength tint, the grey multiplied in, the overlay blend and the wet edges
        // (WatercolorComposite), then the bloom.
        const OverlayPixel overlayPixel (s);
        const BlendPixels::Desaturation grey { 0.25f, 0.5f, 0.25f, 1.0f };
        const BlendPixels::MultiplyWeights weights;
        const BlendPixels::MaskMultiplyTable wetEdgeTable (0.75f);
        WatercolorComposite::Params composite;
        composite.tint = s.overallStrength != 1.0f;
        composite.tintAmount = (1.0f - s.overallStrength) * 0.75f;
        composite.weights = &weights;
        composite.wetEdges = &wetEdgeTable;
        const BloomPixel bloom (s.bloomStrength, s.bloomStyle == 1);
        const PaperRows paperRows (s, job.pictures, width, height);
        const KwImageAlphaByte* bloomMask = job.pictures.bloom.get();
        const KwImageAlphaByte& edges = *wetEdges;

        // With a listener on its own thread (an encoder) the blocks leave it one core, from four up.
        const int cores = ParallelRows::defaultBandCount();
        const int bands = job.rowsFinished && cores >= 4 ? cores - 1 : cores;

        // A wide picture is painted a run of columns at a time, every row of the band for one
        // run before the next, so the scratch rows and the paper's tables hold one run. A narrow
        // one is painted several rows at a time, as one run of pixels (the pictures' rows follow
        // one another in memory, and each step works pixel by pixel), so a picture one pixel
        // wide pays each step's cost per call once a run instead of once a pixel.
        const int span = PaperRows::span (width);
        const int rowsAtOnce = std::max (1, ResampledRows::maxSegment / width);

        auto paintRows = [&] (int firstRow, int endRow)
        {
            return ParallelRows::run (endRow - firstRow, [&] (int, int r0, int r1)
            {
                PaperRows::Cursor cursor (paperRows);
                const auto n = static_cast<std::size_t> (rowsAtOnce > 1 ? rowsAtOnce * width : span);
                std::vector<std::uint32_t> tintedRow (n), greyRow (n), overlayRow (n);
                std::vector<std::uint32_t> paperRun (rowsAtOnce > 1 ? n : 0), washRun (rowsAtOnce > 1 ? n : 0);

                WatercolorComposite::OverlayRow overlay;
                overlay.weights = &weights;
                overlay.grey = &grey;
                overlay.overlay = overlayRow.data();
                overlay.overlayGrey = greyRow.data();

                WatercolorComposite::Row row;
                row.grey = greyRow.data();
                row.overlay = overlayRow.data();

                // The paper and wash of rows y to y + rows - 1 (columns x0 to x0 + count - 1 of
                // one row, or whole rows one after another).
                auto paperAndWash = [&] (int y, int rows, int x0, int count, const std::uint8_t*& paper, const std::uint8_t*& wash)
                {
                    if (rows == 1)
                    {
                        paper = paperRows.paperRow (y, x0, count, cursor);
                        wash = paperRows.washRow (y, x0, count, cursor);
                        return;
                    }

                    const auto rowBytes = static_cast<std::size_t> (width) * 4;
                    auto* paperTo = reinterpret_cast<std::uint8_t*> (paperRun.data());
                    auto* washTo = reinterpret_cast<std::uint8_t*> (washRun.data());
                    wash = nullptr;

                    for (int i = 0; i < rows; ++i)
                    {
                        std::memcpy (paperTo + rowBytes * static_cast<std::size_t> (i), paperRows.paperRow (y + i, 0, width, cursor), rowBytes);

                        if (const std::uint8_t* w = paperRows.washRow (y + i, 0, width, cursor))
                        {
                            std::memcpy (washTo + rowBytes * static_cast<std::size_t> (i), w, rowBytes);
                            wash = washTo;
                        }
                    }

                    paper = paperTo;
                };

                for (int x0 = 0; x0 < width; x0 += span)
                {
                    const int columns = std::min (span, width - x0);

                    for (int y = firstRow + r0; y < firstRow + r1;)
                    {
                        const int rows = std::min (rowsAtOnce, firstRow + r1 - y);
                        const int count = rows == 1 ? columns : rows * width;
                        overlay.width = count;
                        row.width = count;

                        const std::uint8_t* washRow = nullptr;
                        paperAndWash (y, rows, x0, columns, overlay.paper, washRow);
                        overlay.tintedWash = nullptr;

                        if (washRow != nullptr)
                        {
                            overlayPixel.washTint.tintRow (washRow, tintedRow.data(), count);
                            overlay.tintedWash = tintedRow.data();
                        }

                        WatercolorComposite::makeOverlay (overlay);

                        row.out = output.getRowPointer (y) + x0 * 4;
                        row.alphaSource = input.getRowPointer (y) + x0 * 4;  // may be the output itself
                        row.edges = edges.getRowPointer (y) + x0;
                        WatercolorComposite::run (composite, row);

                        if (bloomMask != nullptr)
                            bloom.applyToRow (row.out, bloomMask->getRowPointer (y) + x0, count);

                        y += rows;
                    }
                }
            }, bands);
        };

        if (! job.rowsFinished)
            return paintRows (0, height);

        // Blocks of rows, each run over every band, so a listener (an encoder on another thread)
        // works on finished rows while the next block is painted.
        // A block is 256 rows, or as many rows as make 32,768 pixels for a picture narrower than
        // 128: a column would otherwise start a pass over every band for a few pixels a band.
        const int rowsPerBlock = std::max (256, (1 << 15) / width);

        for (int y0 = 0; y0 < height; y0 += rowsPerBlock)
        {
            const int y1 = std::min (height, y0 + rowsPerBlock);

            if (! paintRows (y0, y1))
                return false;

            job.rowsFinished (output, y1);
        }

        return true;
    }
}

bool renderWatercolor (const KwImageRgbaBytes& input, KwImageRgbaBytes& output, WatercolorRenderJob& job)
{
    // The steps' own working memory (the paper rows, the blend tables) throws when it runs out;
    // the render then fails as when a step refuses, with the failure counted.
    try
    {
        return paintWatercolor (input, output, job);
    }
    catch (const std::bad_alloc&)
    {
        PixelLimits::noteFailedAllocation();
        return false;
    }
}
