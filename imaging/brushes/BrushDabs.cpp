/*
 * Applies a single brush dab to a mask through a short-lived DabStamp, with a lambda choosing
 * between paint and erase amounts.
 */
#include "imaging/brushes/BrushDabs.h"

#include "imaging/brushes/DabStamp.h"

#include <limits>

namespace
{
    template <class Prepare>
    void stampOne (KwImageAlphaByte& mask, const KwStrokePoint& point, KwBrush& brush, Prepare&& prepare)
    {
        const auto* dab = brush.dabForScale (1.0f);

        if (dab == nullptr || ! mask.isValid())
            return;

        DabStamp stamp (*dab);
        int left = 0, top = 0;

        // Preparation runs first, so a dab without effect is never placed. The open row range
        // leaves the clipping to the mask's own height.
        if (prepare (stamp) && stamp.placeAt (point, left, top))
            stamp.stamp (mask, left, top, 0, std::numeric_limits<int>::max());
    }
}

void paintBrushDab (KwImageAlphaByte& mask, const KwStrokePoint& point, int level, KwBrush& brush)
{
    stampOne (mask, point, brush, [&] (DabStamp& s) { return s.preparePaint (level, point.pressure()); });
}

void eraseBrushDab (KwImageAlphaByte& mask, const KwStrokePoint& point, KwBrush& brush, float strength)
{
    stampOne (mask, point, brush, [&] (DabStamp& s) { return s.prepareErase (strength, point.pressure()); });
}
