#include "imaging/filters/PaintAreaMask.h"

#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/filters/Resample.h"
#include "imaging/filters/Scatter.h"
#include "imaging/filters/WetEdgeMap.h"

#include <algorithm>

namespace
{
    constexpr float workBoxSide = 1500.0f;

    /** Draws every pixel over opaque grey 127, so that no transparent pixel enters the histograms. */
    void flattenOntoGrey (KwImageRgbaBytes& image)
    {
        const std::uint32_t grey = PixelColour::pack (255, 127, 127, 127);
        const int width = image.getWidth();

        ParallelRows::run (image.getHeight(), [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                std::uint8_t* __restrict p = image.getRowPointer (y);

                for (int x = 0; x < width; ++x, p += 4)
                    PixelColour::store (p, PixelColour::compositePixelOver (grey, PixelColour::load (p)));
            }
        });
    }

    KwFloatRect wholeRect (int width, int height)
    {
        return { 0.0f, 0.0f, static_cast<float> (width - 1), static_cast<float> (height - 1) };
    }
}

PaintAreaWorkSize paintAreaWorkSize (int pw, int ph, bool fitToWorkBox)
{
    if (pw <= 0 || ph <= 0)
        return {};

    const float box = fitToWorkBox ? workBoxSide : static_cast<float> (pw);

    KwFloatRect fitted (0.0f, 0.0f, static_cast<float> (pw), static_cast<float> (ph));
    fitted.fitAspectInto (KwFloatRect (0.0f, 0.0f, box, box));
    float g = static_cast<float> (static_cast<int> (fitted.right - fitted.left + 1.0f)) / static_cast<float> (pw);

    // A picture of extreme aspect ratio (6000 x 3) would give a work copy 0 rows high.
    int w = std::max (1, static_cast<int> (static_cast<float> (pw) * g));
    int h = std::max (1, static_cast<int> (static_cast<float> (ph) * g));

    // The scale above comes from the fitted width, rounded up to whole pixels: a picture far
    // higher than wide (1 x 60000) kept all its rows, and the filter's window, which grows with
    // the work copy, made its cost grow with the square of its height. Past twice the box (only
    // pictures more than about 1,500 times higher than wide) the longer side sets the scale, as
    // the width does for a picture lying on its side.
    if (static_cast<float> (std::max (w, h)) > 2.0f * box)
    {
        g = static_cast<float> (static_cast<int> (box) + 1) / static_cast<float> (std::max (pw, ph));
        w = std::max (1, static_cast<int> (static_cast<float> (pw) * g));
        h = std::max (1, static_cast<int> (static_cast<float> (ph) * g));
    }

    return { w, h, static_cast<float> (std::max (w, h)) / box };
}

namespace
{
    /** Steps 1 to 4 of buildPaintAreaMask; resampleInto makes the work copy (step 1's resample). */
    template <class ResampleInto>
    bool buildMask (int pw, int ph, ResampleInto&& resampleInto, KwImageRgbaBytes& picture, KwRef<KwImageAlphaByte>& wetEdgeMask,
                    const KwImageAlphaByte& brush, const PaintAreaMaskParams& p, RenderRandom& random)
    {
        const auto size = paintAreaWorkSize (pw, ph, p.fitToWorkBox);
        const int w = size.width, h = size.height;
        auto work = KwImageRgbaBytes::create (w, h);

        if (! work || ! resampleInto (*work))
            return false;

        flattenOntoGrey (*work);

        const float c = size.scale;
        const float window = ((1.0f - p.paintAreaSize) * 10.0f + 9.0f) * c;

        if (! applyPaintAreaFilter (*work, brush, window))
            return false;

        KwImageAlphaByte grey (*work);
        auto mask = KwImageAlphaByte::create (w, h);

        if (! grey.isValid() || ! mask)
            return false;

        if (! buildWetEdgeMap (grey, *mask, p.wetEdgeStrength * 0.45f + 0.1f, (1.0f - p.wetEdgeDetail) * 0.9f + 0.1f, c))
            return false;

        if ((mask->getWidth() != pw || mask->getHeight() != ph) && ! resize (*mask, pw, ph, 1))
            return false;

        if ((picture.getWidth() != pw || picture.getHeight() != ph) && ! picture.reallocate (pw, ph))
            return false;

        scatterRandomly (*mask, (1.0f - p.paintAreaSize) * p.renderScale, random);

        if (! resampleRect (picture, *work, wholeRect (w, h), wholeRect (pw, ph), 1))
            return false;

        wetEdgeMask = std::move (mask);
        return true;
    }
}

bool buildPaintAreaMask (KwImageRgbaBytes& picture, KwRef<KwImageAlphaByte>& wetEdgeMask, const KwImageAlphaByte& brush,
                         float wetEdgeDetail, float wetEdgeStrength, float paintAreaSize, float renderScale,
                         float /*ignored*/, bool fitToWorkBox, RenderRandom& random)
{
    wetEdgeMask.reset();

    if (! picture.isValid() || ! brush.isValid())
        return false;

    const int pw = picture.getWidth(), ph = picture.getHeight();
    auto resampleInto = [&] (KwImageRgbaBytes& work)
    {
        return resampleRect (work, picture, wholeRect (pw, ph), wholeRect (work.getWidth(), work.getHeight()), 1);
    };

    return buildMask (pw, ph, resampleInto, picture, wetEdgeMask, brush,
                      { wetEdgeDetail, wetEdgeStrength, paintAreaSize, renderScale, fitToWorkBox }, random);
}

bool buildPaintAreaMask (const KwImageRgbaBytes& source, const std::function<bool (KwImageRgbaBytes&)>& colourStep,
                         KwImageRgbaBytes& painted, KwRef<KwImageAlphaByte>& wetEdgeMask, const KwImageAlphaByte& brush,
                         const PaintAreaMaskParams& params, RenderRandom& random)
{
    wetEdgeMask.reset();

    if (! source.isValid() || ! brush.isValid())
        return false;

    auto resampleInto = [&] (KwImageRgbaBytes& work)
    {
        if (colourStep)
            return resampleAfterPixelStep (work, source, colourStep);

        return resampleRect (work, source, source.getFullRect(), work.getFullRect(), 1);
    };

    return buildMask (source.getWidth(), source.getHeight(), resampleInto, painted, wetEdgeMask, brush, params, random);
}
