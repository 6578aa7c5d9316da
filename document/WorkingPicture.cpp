/*
 * Computes the size of a picture fitted into a box and resamples the full-size picture to it. Both
 * make and limitSize take their size from sizeFor, which treats boxes as inclusive coordinates,
 * then allocate, check and resample; a failed step gives null rather than a partial picture.
 */
#include "document/WorkingPicture.h"

#include "imaging/filters/UnsharpMask.h"

#include <algorithm>
#include <cmath>

namespace WorkingPicture
{
namespace
{
    /** The box's inclusive span (right - left or bottom - top), as the fit reads it; -1 for what
        is not a finite span of at least 0. */
    int spanOf (float low, float high) noexcept
    {
        // The upper bound keeps the cast to int, and the + 1 that follows it, in range. Fractions
        // are dropped.
        const float span = high - low;
        return std::isfinite (span) && span >= 0.0f && span < 1.0e9f ? (int) span : -1;
    }
}

juce::Point<int> sizeFor (int width, int height, const KwFloatRect& box) noexcept
{
    const int boxWidth = spanOf (box.left, box.right);
    const int boxHeight = spanOf (box.top, box.bottom);

    if (width <= 0 || height <= 0 || boxWidth < 0 || boxHeight < 0)
        return {};

    if (width == 1 && height == 1)
        return { 1, 1 };

    if (width == 1 || height == 1)
    {
        // Fitted by pixel counts: (width, height) scaled by the smaller of the two ratios.
        const long long bw = boxWidth + 1LL, bh = boxHeight + 1LL;

        // A 1 x 3000 picture in the 1500 box compares 1501 * 3000 with 1501 * 1, so the height
        // decides and the result is 1 x 1501. The max keeps the thin side from rounding down to 0.
        if (bw * height <= bh * width)
            return { (int) bw, (int) std::max (1LL, bw * height / width) };

        return { (int) std::max (1LL, bh * width / height), (int) bh };
    }

    // Spans are one less than pixel counts: 3001 x 2001 gives spans of 3000 and 2000, fitted to
    // 1500 and 1000, which is 1501 x 1001 pixels.
    KwFloatRect rect (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    rect.fitAspectInto (KwFloatRect (0.0f, 0.0f, (float) boxWidth, (float) boxHeight));
    return { (int) (rect.right - rect.left + 1.0f), (int) (rect.bottom - rect.top + 1.0f) };
}

KwRef<KwImageRgbaBytes> make (const KwImageRgbaBytes& fullSize, const Options& options)
{
    if (! fullSize.isValid())
        return {};

    const auto size = sizeFor (fullSize.getWidth(), fullSize.getHeight(), options.box);

    if (size.x <= 0 || size.y <= 0)
        return {};

    auto working = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (size.x, size.y));

    if (! working->isValid())
        return {};

    if (! resampleRect (*working, fullSize, fullSize.getFullRect(), working->getFullRect(), options.resampleType))
        return {};

    // Sharpens in place; a failure drops the picture instead of returning it unsharpened.
    if (options.sharpen && ! applyUnsharpMask (*working, *working, 0.65, 0.65))
        return {};

    return working;
}

KwRef<KwImageRgbaBytes> limitSize (KwRef<KwImageRgbaBytes> picture, int maxSide)
{
    if (picture == nullptr || maxSide <= 0 || (picture->getWidth() <= maxSide && picture->getHeight() <= maxSide))
        return picture;

    // The - 1 turns a pixel count into an inclusive span: a maxSide of 1000 gives a box from 0 to
    // 999.
    const auto size = sizeFor (picture->getWidth(), picture->getHeight(),
                               KwFloatRect (0.0f, 0.0f, (float) (maxSide - 1), (float) (maxSide - 1)));

    if (size.x <= 0 || size.y <= 0)
        return {};

    auto reduced = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (size.x, size.y));

    if (! reduced->isValid())
        return {};

    if (! resampleRect (*reduced, *picture, picture->getFullRect(), reduced->getFullRect(), ResampleType::areaAverage))
        return {};

    return reduced;
}
}
