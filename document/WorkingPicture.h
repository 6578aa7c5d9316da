#pragma once

#include "imaging/filters/Resample.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** The working picture: the full-size picture fitted, aspect kept, into the working box in
    inclusive coordinates (the shipped product's box is (0, 0, 1500, 1500), so its longer side is
    1501 pixels); smaller pictures are enlarged. A product chooses the box, the resampling and a
    light sharpening through its controller's hooks; the defaults of Options are the shipped
    product's, which the batch job uses too.
*/
namespace WorkingPicture
{
    /** The shipped product's working box. */
    constexpr int boxExtent = 1500;

    /** How a working picture is made. */
    struct Options
    {
        /** The box the picture is fitted into; only its width and height (right - left, bottom - top,
            inclusive) count, as for KwFloatRect::fitAspectInto. */
        KwFloatRect box { 0.0f, 0.0f, (float) boxExtent, (float) boxExtent };
        /** ResampleType::bilinear, or ResampleType::areaAverage for the high-quality scaling. */
        int resampleType = ResampleType::bilinear;
        /** Sharpens the resampled picture with an unsharp mask of radius 0.65 and amount 0.65. */
        bool sharpen = false;

        bool operator== (const Options& other) const noexcept
        {
            return box == other.box && resampleType == other.resampleType && sharpen == other.sharpen;
        }
    };

    /** The working size for a full-size picture of width x height (both > 0) in box.

        The picture's rectangle (0, 0, width - 1, height - 1) is fitted into the box with
        KwFloatRect::fitAspectInto. A picture one pixel wide or high (a span of 0, which that fit
        leaves alone) is fitted by its pixel counts instead, so that a 1 x N picture becomes
        1 x 1501 rather than staying 1 x N; a 1 x 1 picture stays 1 x 1.
        @returns (0, 0) for a size that is not positive or a box whose span is negative or not finite
    */
    juce::Point<int> sizeFor (int width, int height, const KwFloatRect& box = Options().box) noexcept;

    /** A new working picture made from fullSize as options say.
        @returns null for an empty picture or when memory runs out
    */
    KwRef<KwImageRgbaBytes> make (const KwImageRgbaBytes& fullSize, const Options& options = {});

    /** The full-size picture reduced, aspect kept, so that neither side passes maxSide (its
        rectangle fitted into (0, 0, maxSide - 1, maxSide - 1)), with area-average resampling.
        @returns picture itself when it already fits or maxSide is not positive; null when memory
                 runs out
    */
    KwRef<KwImageRgbaBytes> limitSize (KwRef<KwImageRgbaBytes> picture, int maxSide);
}
