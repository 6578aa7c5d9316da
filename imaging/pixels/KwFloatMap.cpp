/*
 * Builds zero-filled float maps and scans planes of floats for their extremes, with the map form
 * of the scan passing its buffer and size to the pointer form.
 */
#include "imaging/pixels/KwFloatMap.h"

#include "imaging/pixels/PixelLimits.h"

#include <new>

KwFloatMap::KwFloatMap (int w, int h)
{
    if (! PixelLimits::isAcceptableSize (w, h))
        return;

    try
    {
        values.assign (static_cast<std::size_t> (w) * static_cast<std::size_t> (h), 0.0f);
        // Set only once the allocation has succeeded, so a failed one leaves both at 0, matching
        // the empty vector.
        width = w;
        height = h;
    }
    catch (const std::bad_alloc&)
    {
        values.clear();
    }
}

KwStrokePoint valueRange (const float* values, int width, int height) noexcept
{
    float smallest = 65535.0f;
    float largest = -65535.0f;

    if (values != nullptr && width > 0 && height > 0)
    {
        const std::size_t count = static_cast<std::size_t> (width) * static_cast<std::size_t> (height);

        for (std::size_t i = 0; i < count; ++i)
        {
            const float v = values[i];

            if (v < smallest)
                smallest = v;

            // Not an else branch: the first value usually has to set both ends.
            if (v > largest)
                largest = v;
        }
    }

    return { smallest, largest };
}

KwStrokePoint valueRange (const KwFloatMap& map) noexcept
{
    return valueRange (map.getData(), map.getWidth(), map.getHeight());
}
