#pragma once

#include "imaging/filters/ResampleCore.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <optional>
#include <vector>

/** The rows of a picture resized and mirrored, made one row at a time where they are used,
    with no picture of the new size.

    Row y holds the bytes that row y of the source would hold after
    resize (source, width, height, ResampleType::automatic) and then flip (true) when
    flipHorizontal and flip (false) when flipVertical: the same taps, the same arithmetic and
    the same rounding, so a pass reading these rows gives the bytes it gave reading the resized
    copy. A render of a big picture from a small texture so needs a few rows a band instead of
    a second full-size picture.

    Thread: the object is read-only after construction and may be shared by the bands of a
    pass; each band brings its own Cursor.
*/
class ResampledRows
{
public:
    /** The rows of source at width x height (both at least 1); source is borrowed and must
        outlive the object and every cursor.
    */
    ResampledRows (const KwImageRgbaBytes& source, int width, int height, bool flipHorizontal, bool flipVertical);

    /** The most columns one call of segment() makes: a cursor's scratch and column tables hold
        this many columns (or the width, when smaller), whatever the width.
    */
    static constexpr int maxSegment = ResampleCore::chunkColumns;

    /** One band's scratch: the columns its tables serve, the segment last made (an averaged
        segment made again for the next row that reads the same source rows is the same one)
        and the source rows a bilinear reader keeps. */
    class Cursor
    {
    public:
        explicit Cursor (const ResampledRows& rows);

    private:
        friend class ResampledRows;
        /** An averaged segment is kept with its row box: far down a picture much taller than
            its source the float positions are coarse and consecutive rows' boxes flicker
            between neighbours, so a few are kept. */
        static constexpr int keptSegments = 4;

        std::vector<std::uint8_t> out;                  ///< keptSegments segments when averaging
        ResampleCore::MixedRowPair pair;
        std::optional<ResampleCore::RgbaColumnMixer> linearColumns;
        std::vector<ResampleCore::AreaTap> areaColumns;
        int first = -1, count = 0;                      ///< the columns the tables serve
        std::optional<ResampleCore::AreaTap> outTap[keptSegments];   ///< the row box each kept segment was averaged over
        int nextKept = 0;
    };

    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }

    /** Row y (0 to height - 1) of width pixels of 4 bytes, valid until the cursor makes the
        next row or segment. Only for a width of at most maxSegment.
    */
    const std::uint8_t* row (int y, Cursor& cursor) const;

    /** Pixels first to first + count - 1 of row y (count from 1 to maxSegment, inside the
        width), valid until the cursor makes the next one. A band that reads a wide picture a
        run of columns at a time reads every row of one run before the next run: the cursor's
        tables are made again whenever the run changes.
    */
    const std::uint8_t* segment (int y, int first, int count, Cursor& cursor) const;

private:
    enum class Mode { copy, bilinear, areaAverage };

    const KwImageRgbaBytes& source;
    int width, height;
    bool flipHorizontal, flipVertical;
    Mode mode = Mode::copy;
    float kx = 1.0f, ky = 1.0f;

    /** Makes the cursor's tables serve columns first to first + count - 1. */
    void serveColumns (Cursor& cursor, int first, int count) const;
    float sourceX (int x) const noexcept { return 0.0f + (static_cast<float> (x) - 0.0f) * kx; }
    float sourceY (int y) const noexcept { return 0.0f + (static_cast<float> (y) - 0.0f) * ky; }
};
