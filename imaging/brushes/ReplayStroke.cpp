/*
 * Replays recorded strokes into a mask, in list order. replayStroke groups neighbouring strokes
 * whose whole-pixel brush size is equal, and stampStrokes stamps each group with one dab, split
 * into row bands. The caller's brush is reused while its size fits and replaced otherwise, so it
 * is left holding the last size needed.
 */
#include "imaging/brushes/ReplayStroke.h"

#include "imaging/brushes/DabStamp.h"
#include "imaging/pixels/ParallelRows.h"

namespace
{
    /** Stamps strokes [first, end), which all use dab, into the mask in row bands. */
    void stampStrokes (KwImageAlphaByte& mask, const KwImageAlphaByte& dab,
                       const std::vector<KwStroke>& strokes, std::size_t first, std::size_t end)
    {
        // Each band replays the whole run in order but writes only its own rows. Order matters
        // because painting then erasing a pixel differs from erasing then painting it.
        ParallelRows::run (mask.getHeight(), [&] (int, int y0, int y1)
        {
            DabStamp stamp (dab);
            const int h = stamp.getHeight();

            for (std::size_t s = first; s < end; ++s)
            {
                const auto& stroke = strokes[s];
                const bool erases = stroke.erases();
                const int level = strokePaintLevel (stroke.opacity);

                for (const auto& point : stroke.points)
                {
                    int left = 0, top = 0;

                    // Dabs outside the band are skipped before their amounts are prepared. The sum
                    // is widened because top + h could overflow an int.
                    if (! stamp.placeAt (point, left, top) || top >= y1 || (long long) top + h <= y0)
                        continue;

                    const bool ready = erases ? stamp.prepareErase (stroke.opacity, point.pressure())
                                              : stamp.preparePaint (level, point.pressure());

                    if (ready)
                        stamp.stamp (mask, left, top, y0, y1);
                }
            }
        }, KwImageAlphaByte::bandsForRows (mask.getHeight()));
    }
}

int strokePaintLevel (float opacity) noexcept
{
    // 0.5 gives 127.5 and so level 127, while 128 is already a level and stays 128. NaN fails both
    // comparisons and ends as 0.
    const float level = opacity <= 1.0f ? opacity * 255.0f : opacity;

    if (! (level > 0.0f))
        return 0;

    return level >= 255.0f ? 255 : static_cast<int> (level);
}

int strokeBrushSize (float diameter) noexcept
{
    if (! (diameter > 0.0f))
        return 0;

    // Fractions are cut, so 50.2 and 50.9 share a brush; 0.5 gives size 0, whose single dab pixel
    // is 0.
    return diameter >= static_cast<float> (KwBrush::maxSize) ? KwBrush::maxSize : static_cast<int> (diameter);
}

void replayStroke (KwImageAlphaByte& mask, const std::vector<KwStroke>& strokes, std::unique_ptr<KwBrush>& brush)
{
    if (! mask.isValid())
        return;

    std::size_t runStart = 0;
    const KwImageAlphaByte* dab = nullptr;

    // The extra pass at the end flushes the last run: diameters 50.2, 50.9 and 30 stamp strokes 0
    // and 1 together at s = 2, then stroke 2 at s = 3.
    for (std::size_t s = 0; s <= strokes.size(); ++s)
    {
        const bool atEnd = s == strokes.size();
        const float size = atEnd ? 0.0f : static_cast<float> (strokeBrushSize (strokes[s].diameter));

        // A null dab never continues a run, so after a failed allocation each following stroke
        // tries again.
        if (! atEnd && brush != nullptr && brush->getSize() == size && dab != nullptr)
            continue;

        // The run of strokes that share the current brush ends here.
        if (dab != nullptr && runStart < s)
            stampStrokes (mask, *dab, strokes, runStart, s);

        if (atEnd)
            break;

        // The finished run must be stamped before this point, because replacing the brush ends the
        // dab it used. Sizes are whole numbers, so comparing the floats is exact.
        if (brush == nullptr || brush->getSize() != size)
        {
            brush = std::make_unique<KwBrush> (static_cast<int> (size), 0.5f, 1.0f);
            brush->buildDab();
        }

        dab = brush->dabForScale (1.0f);
        runStart = s;
    }
}
