#pragma once

#include <cstdint>

/** Row steps over mask bytes shared by the mask passes.

    Each runs in fixed blocks of 16 bytes, which the compiler turns into vector code at the
    project's optimisation level, then byte by byte for the rest of the row.
*/
namespace MaskRows
{
    constexpr int block = 16;

    /** v + (255 - v) x o / 255 with integer division: o raised over v (never lowers v). */
    inline std::uint8_t unionByte (std::uint8_t v, std::uint8_t o) noexcept
    {
        const auto old = static_cast<std::uint16_t> (v);
        const auto raise = static_cast<std::uint16_t> (o * (255 - old));
        return static_cast<std::uint8_t> (old + raise / 255);
    }

    /** v[x] = unionByte (v[x], o[x]) for columns bytes. */
    inline void unionRow (std::uint8_t* __restrict v, const std::uint8_t* __restrict o, int columns) noexcept
    {
        int x = 0;

        for (; x + block <= columns; x += block)
            for (int k = 0; k < block; ++k)
                v[x + k] = unionByte (v[x + k], o[x + k]);

        for (; x < columns; ++x)
            v[x] = unionByte (v[x], o[x]);
    }
}
