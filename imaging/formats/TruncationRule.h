#pragma once

/** The rule every picture reader holds a file to whose data ends early: data that ends before
    one eighth of the rows (of all passes' rows, for a file stored in passes) is refused; data
    that ends later gives the picture with the rows read so far, the rest filled.
*/
namespace TruncationRule
{
    /** The data must reach one in this many of the rows. */
    constexpr int minRowFractionDenominator = 8;

    /** How far a picture's data reached, as its reader reports it with the picture, counted in
        the rows of the picture as stored (before any Exif turn): read of height. For a file
        stored in passes (an interlaced PNG, a progressive JPEG), read is the share of the data
        the last pass reached, in rows of the picture. read is below height only when the data
        ended early and the rest was filled.
    */
    struct RowsRead
    {
        int read = 0;     ///< rows whose data was read
        int height = 0;   ///< the picture's stored height

        /** True when the data ended before the last row: the rest of the picture is filled. */
        bool endsEarly() const noexcept  { return read < height; }
    };
}
