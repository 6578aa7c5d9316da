/*
 * Turns a brush dab into a table of per-pixel amounts and combines them with a mask. A prepare
 * method must succeed first: it fills the table and records mode and settings, so a repeated call
 * with equal settings reuses it. placeAt then turns a stroke point into the dab's corner, and
 * stamp clips the dab to the mask and the requested rows before working row by row.
 */
#include "imaging/brushes/DabStamp.h"

#include "imaging/pixels/MaskRows.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** int(v) for a dab corner; false when v is not finite or beyond any picture's reach. */
    bool cornerOf (float v, int& out) noexcept
    {
        constexpr float reach = 1.0e9f;

        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. The limit also keeps the cast within int.
        if (! (v > -reach && v < reach))
            return false;

        out = static_cast<int> (v);
        return true;
    }

    constexpr int block = MaskRows::block;

    inline void erasePixel (std::uint8_t& m, float e) noexcept
    {
        // e >= 0 keeps the result at most 255; below 0 it is limited to 0.
        const float r = std::max (static_cast<float> (m) - e, 0.0f);
        m = static_cast<std::uint8_t> (static_cast<int> (r));
    }

    /** Blocks of 16 pixels become vector code (see MaskRows), then pixel by pixel. */
    void eraseRow (std::uint8_t* __restrict m, const float* __restrict e, int columns) noexcept
    {
        int x = 0;

        for (; x + block <= columns; x += block)
            for (int k = 0; k < block; ++k)
                erasePixel (m[x + k], e[x + k]);

        for (; x < columns; ++x)
            erasePixel (m[x], e[x]);
    }
}

DabStamp::DabStamp (const KwImageAlphaByte& dabToUse)
    : dab (dabToUse), width (dabToUse.getWidth()), height (dabToUse.getHeight())
{
}

bool DabStamp::preparePaint (int level, float pressure)
{
    level = std::clamp (level, 0, 255);

    // The negated comparison also turns away a NaN pressure.
    if (level == 0 || ! (pressure > 0.0f))
        return false;

    // The mode belongs to the test because both prepare methods share preparedPressure.
    if (mode == Mode::paint && preparedLevel == level && preparedPressure == pressure)
        return true;

    paintAmounts.resize (static_cast<std::size_t> (width) * static_cast<std::size_t> (height));
    const std::uint8_t* v = dab.getData();

    for (std::size_t i = 0; i < paintAmounts.size(); ++i)
    {
        // The division truncates before pressure applies: v 200 at level 128 gives 25600 / 255 =
        // 100, and pressure 0.5 makes it 50.
        const float s = static_cast<float> (v[i] * level / 255) * pressure;
        paintAmounts[i] = static_cast<std::uint8_t> (s >= 255.0f ? 255 : (s > 0.0f ? static_cast<int> (s) : 0));
    }

    mode = Mode::paint;
    preparedLevel = level;
    preparedPressure = pressure;
    return true;
}

bool DabStamp::prepareErase (float strength, float pressure)
{
    // A product above 0 keeps the amounts from going negative, which erasePixel relies on.
    if (! std::isfinite (strength) || ! std::isfinite (pressure) || ! (strength * pressure > 0.0f))
        return false;

    if (mode == Mode::erase && preparedStrength == strength && preparedPressure == pressure)
        return true;

    eraseAmounts.resize (static_cast<std::size_t> (width) * static_cast<std::size_t> (height));
    const std::uint8_t* v = dab.getData();

    for (std::size_t i = 0; i < eraseAmounts.size(); ++i)
        eraseAmounts[i] = static_cast<float> (v[i]) * strength * pressure;

    mode = Mode::erase;
    preparedStrength = strength;
    preparedPressure = pressure;
    return true;
}

bool DabStamp::placeAt (const KwStrokePoint& point, int& left, int& top) const noexcept
{
    // The cast truncates toward zero: a dab 5 wide at x 10 starts at int(7.5) = 7.
    return cornerOf (point.x - static_cast<float> (width) * 0.5f, left)
        && cornerOf (point.y - static_cast<float> (height) * 0.5f, top);
}

void DabStamp::stamp (KwImageAlphaByte& mask, int left, int top, int firstRow, int endRow) const noexcept
{
    if (mode == Mode::none)
        return;

    // 64-bit edges: a dab corner near the int limits must not overflow when the size is added.
    const auto y0 = static_cast<int> (std::max<long long> ({ 0LL, (long long) firstRow, (long long) top }));
    const auto y1 = static_cast<int> (std::min<long long> ({ (long long) mask.getHeight(), (long long) endRow, (long long) top + height }));
    const auto x0 = static_cast<int> (std::max<long long> (0LL, left));
    const auto x1 = static_cast<int> (std::min<long long> (mask.getWidth(), (long long) left + width));

    if (y0 >= y1 || x0 >= x1)
        return;

    const int columns = x1 - x0;

    for (int y = y0; y < y1; ++y)
    {
        std::uint8_t* __restrict m = mask.getRowPointer (y) + x0;
        // Skips the dab's clipped part: with left -3, x0 is 0 and each row starts at dab column 3.
        const auto offset = static_cast<std::size_t> (y - top) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x0 - left);

        if (mode == Mode::paint)
            MaskRows::unionRow (m, paintAmounts.data() + offset, columns);
        else
            eraseRow (m, eraseAmounts.data() + offset, columns);
    }
}
