#pragma once

/** The rule every picture reader holds a file to whose data ends early: data that ends before
    one eighth of the rows (of all passes' rows, for a file stored in passes) is refused; data
    that ends later gives the picture with the rows read so far, the rest filled.
*/
namespace TruncationRule
{
    /** The data must reach one in this many of the rows. */
    constexpr int minRowFractionDenominator = 8;
}
