#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

/** The working picture: the full-size picture fitted, aspect kept, into the working box
    (0, 0, 1500, 1500) in inclusive coordinates, so its longer side is 1501 pixels; smaller
    pictures are enlarged. Resampled bilinearly.
*/
namespace WorkingPicture
{
    /** The working box's inclusive right and bottom. */
    constexpr int boxExtent = 1500;

    /** The working size for a full-size picture of width x height (both > 0).

        The picture's rectangle (0, 0, width - 1, height - 1) is fitted into the box with
        KwFloatRect::fitAspectInto. A picture one pixel wide or high (a span of 0, which that fit
        leaves alone) is fitted by its pixel counts instead, so that a 1 x N picture becomes
        1 x 1501 rather than staying 1 x N; a 1 x 1 picture stays 1 x 1.
    */
    juce::Point<int> sizeFor (int width, int height) noexcept;

    /** A new working picture made from fullSize.
        @returns null for an empty picture or when memory runs out
    */
    KwRef<KwImageRgbaBytes> make (const KwImageRgbaBytes& fullSize);
}
