/*
 * Settles how far apart dabs lie, how many of them a drag places and how rectangles are merged.
 */
#include "dormant/tools/BrushSpacing.h"

#include <algorithm>
#include <cmath>

float BrushSpacing::usableSpacing (float ownerSpacing, int dabWidth) noexcept
{
    if (std::isfinite (ownerSpacing) && ownerSpacing >= minSpacing)
        return ownerSpacing;

    return std::max (minSpacing, (float) dabWidth * 0.125f);
}

BrushSpacing::Steps BrushSpacing::stepsFor (float distance, float spacing) noexcept
{
    // The negated comparison also catches a NaN spacing, which gives no dabs.
    if (! std::isfinite (distance) || ! (spacing > 0.0f) || distance < spacing)
        return {};

    const float count = distance / spacing;

    // The limit is tested before the cast below, as a huge quotient would not fit an int.
    if (count > (float) maxDabsPerEvent)
        return { maxDabsPerEvent, distance / (float) maxDabsPerEvent };

    return { (int) count, spacing };
}

void BrushSpacing::unite (KwFloatRect& a, const KwFloatRect& b) noexcept
{
    a.left = std::min (a.left, b.left);
    a.top = std::min (a.top, b.top);
    a.right = std::max (a.right, b.right);
    a.bottom = std::max (a.bottom, b.bottom);
}
