#include "imaging/filters/ResampledRows.h"

#include <algorithm>
#include <cstring>

ResampledRows::ResampledRows (const KwImageRgbaBytes& sourceToUse, int newWidth, int newHeight, bool flipH, bool flipV)
    : source (sourceToUse), width (newWidth), height (newHeight), flipHorizontal (flipH), flipVertical (flipV)
{
    const int srcW = source.getWidth(), srcH = source.getHeight();

    // As resize: equal sizes copy; otherwise a narrower picture averages areas and any other
    // change samples bilinearly, at the scale source count / destination count.
    if (srcW == width && srcH == height)
        return;

    mode = width < srcW ? Mode::areaAverage : Mode::bilinear;
    const float kx = static_cast<float> (srcW) / static_cast<float> (width);
    ky = static_cast<float> (srcH) / static_cast<float> (height);
    auto sourceX = [kx] (int x) { return 0.0f + (static_cast<float> (x) - 0.0f) * kx; };

    // A mirrored row is the row made from the mirrored taps.
    auto columnAt = [this] (int i) { return flipHorizontal ? width - 1 - i : i; };

    if (mode == Mode::bilinear)
    {
        std::vector<ResampleCore::LinearTap> taps (static_cast<std::size_t> (width));

        for (int i = 0; i < width; ++i)
            taps[static_cast<std::size_t> (i)] = ResampleCore::linearTap (sourceX (columnAt (i)), srcW);

        linearColumns.emplace (std::move (taps), srcW);
    }
    else
    {
        areaColumns.resize (static_cast<std::size_t> (width));

        for (int i = 0; i < width; ++i)
        {
            const int x = columnAt (i);
            areaColumns[static_cast<std::size_t> (i)] = ResampleCore::areaTap (sourceX (x), sourceX (x + 1), srcW);
        }
    }
}

ResampledRows::Cursor::Cursor (const ResampledRows& rows)
    : out (static_cast<std::size_t> (rows.width) * 4), pair (rows.mode == Mode::bilinear ? rows.width : 0)
{
}

const std::uint8_t* ResampledRows::row (int y, Cursor& cursor) const noexcept
{
    if (flipVertical)
        y = height - 1 - y;

    std::uint8_t* out = cursor.out.data();

    switch (mode)
    {
        case Mode::copy:
        {
            const std::uint8_t* s = source.getRowPointer (y);

            if (! flipHorizontal)
                return s;

            const auto* in = reinterpret_cast<const std::uint32_t*> (s);
            std::reverse_copy (in, in + width, reinterpret_cast<std::uint32_t*> (out));
            return out;
        }

        case Mode::bilinear:
            cursor.pair.mixInto (ResampleCore::linearTap (sourceY (y), source.getHeight()), out,
                                 [this] (int sourceRow, std::uint8_t* mixed)
                                 {
                                     linearColumns->mix (source.getRowPointer (sourceRow), mixed);
                                 });
            return out;

        case Mode::areaAverage:
        {
            const auto ty = ResampleCore::areaTap (sourceY (y), sourceY (y + 1), source.getHeight());

            if (! (cursor.outTap && *cursor.outTap == ty))
            {
                ResampleCore::areaAverageRow<4> (source, areaColumns.data(), width, ty, out);
                cursor.outTap = ty;
            }

            return out;
        }
    }

    return out;
}
