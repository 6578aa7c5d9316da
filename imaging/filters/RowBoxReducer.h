#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/** Shrinks a picture that arrives one row at a time, top to bottom, into a smaller picture, with
    no copy of the source at its own size.

    The source columns are split into as many runs as the destination has columns, run i
    covering columns i x sourceWidth / width up to (i + 1) x sourceWidth / width (integer
    division, the end excluded), and the rows likewise; every destination pixel is the mean of its
    box of source pixels, each of the four bytes alike, rounded to the nearest integer (halves
    up). Each source pixel so counts once. A destination row is written as soon as its last
    source row has come.

    Memory: the destination (the caller's) and one row of sums (32 bytes a destination column).

    Thread: one object per thread; the destination must not be touched elsewhere while rows come.
*/
class RowBoxReducer
{
public:
    /** @param sourceWidth   the width of every row to come, at least destination's width
        @param sourceHeight  the number of rows to come, at least destination's height
        @param destination   the picture written (borrowed: it must outlive the reducer)
    */
    RowBoxReducer (int sourceWidth, int sourceHeight, KwImageRgbaBytes& destination);

    /** Adds the next source row: sourceWidth pixels of 4 bytes. Rows beyond sourceHeight are ignored. */
    void addRow (const std::uint8_t* row) noexcept;

    /** True once every source row has come (and so every destination row is written). */
    bool isComplete() const noexcept { return rowsIn >= sourceHeight; }

private:
    int sourceWidth, sourceHeight;
    KwImageRgbaBytes& destination;
    std::vector<int> columnEnds;        // the end (excluded) of each destination column's run
    std::vector<std::uint64_t> sums;    // 4 a destination column
    int rowsIn = 0, rowOut = 0, runStart = 0;

    int rowRunEnd (int y) const noexcept;
    void emitRow (int rowCount) noexcept;
};
