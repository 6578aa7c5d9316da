#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <memory>
#include <vector>

/** Shrinks a picture whose pixels arrive in any order (the passes of an interlaced file) into a
    smaller one, with no copy of the source at its own size.

    The boxes are RowBoxReducer's: the source columns are split into as many runs as the
    destination has columns, run i covering columns i x sourceWidth / width up to (i + 1) x
    sourceWidth / width (integer division, the end excluded), and the rows likewise. Every
    destination pixel is the mean of its box, each of the four bytes alike, rounded to the
    nearest integer (halves up); a source pixel never added counts as four zero bytes. So a
    picture whose every pixel is added once gives the bytes RowBoxReducer gives it, whatever the
    order; a destination of the source's own size gets the pixels themselves.

    Memory: 32 bytes a destination pixel while pixels come (none when the sizes are the same),
    and one source row for the reader to decode into.

    Thread: one object per thread.
*/
class ScatteredBoxReducer
{
public:
    /** A reducer of a sourceWidth x sourceHeight picture (both at least 1) into a new picture of
        ReducedDecode::reducedSize for maxEdge.
        @returns null when memory runs out
    */
    static std::unique_ptr<ScatteredBoxReducer> create (int sourceWidth, int sourceHeight, int maxEdge);

    /** Adds count source pixels (4 bytes each) of source row y, the first at column x and each
        next one step columns to the right; pixels outside the source are ignored.
    */
    void addPixels (int y, int x, int step, const std::uint8_t* pixels, int count) noexcept;

    /** A row of sourceWidth pixels (4 bytes each) the reader may decode into before adding it;
        its bytes are whatever was last written there.
    */
    std::uint8_t* sourceRow() noexcept  { return rowToFill.data(); }

    /** Adds a whole source row y (sourceWidth pixels). */
    void addRow (int y, const std::uint8_t* row) noexcept  { addPixels (y, 0, 1, row, sourceWidth); }

    /** Writes the means into the reduced picture and hands it over.
        @param opaque  every alpha written as 255 (a source with no alpha, whose missing pixels
                       stand for opaque black)
    */
    KwRef<KwImageRgbaBytes> finish (bool opaque) noexcept;

private:
    ScatteredBoxReducer (int sourceWidth, int sourceHeight, KwRef<KwImageRgbaBytes> destination);

    const int sourceWidth, sourceHeight, width, height;
    KwRef<KwImageRgbaBytes> destination;
    const bool sameSize;
    std::vector<std::uint64_t> sums;    // 4 a destination pixel, row by row (none at the same size)
    std::vector<std::uint8_t> rowToFill;    // sourceRow()
};
