#pragma once

#include "imaging/brushes/KwStrokePoint.h"

#include <cstddef>
#include <vector>

/** A float map: one float a pixel in rows top to bottom with a stride of width, carrying values
    such as surface relief. A plain value (copying copies the floats).

    The size goes through the shared picture-size gate (PixelLimits): a refused size leaves an
    empty map (no values, width and height 0).
*/
class KwFloatMap
{
public:
    /** An empty map. */
    KwFloatMap() noexcept = default;

    /** A width x height map of zeros; empty when the size is refused or memory runs out. */
    KwFloatMap (int width, int height);

    bool isValid() const noexcept  { return ! values.empty(); }
    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }

    float* getData() noexcept             { return values.data(); }
    const float* getData() const noexcept { return values.data(); }

    /** The first value of row y (no bounds check). */
    float* getRowPointer (int y) noexcept             { return values.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width); }
    const float* getRowPointer (int y) const noexcept { return values.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width); }

    /** The value at (x, y), or 0 outside the map. */
    float getValue (int x, int y) const noexcept
    {
        return x >= 0 && y >= 0 && x < width && y < height ? getRowPointer (y)[x] : 0.0f;
    }

private:
    std::vector<float> values;
    int width = 0;
    int height = 0;
};

/** The smallest and largest value of a plane of floats, as a point: x = the smallest, y = the
    largest (extra values 1, 0, 0, 0). Starts from 65535 and -65535, so an empty plane returns
    those; a NaN value changes neither.

    @param values  width x height floats, rows of stride width (may be null when either is 0)
*/
KwStrokePoint valueRange (const float* values, int width, int height) noexcept;

/** valueRange over a float map. */
KwStrokePoint valueRange (const KwFloatMap& map) noexcept;
