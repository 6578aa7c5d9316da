#pragma once

#include "imaging/formats/PixelRows.h"

#include <cstddef>
#include <cstdint>
#include <functional>

/** The compressed pixel data of a PNG file (what its IDAT chunks hold), made in row bands.

    Rows are converted to 8-bit RGB or RGBA (straight alpha) and filtered with the Paeth filter,
    which suits photographs and paintings alike; the filtered bytes go through deflate at a low
    level. The rows are cut into bands of about bandBytes of filtered data each; each band is
    deflated on its own (raw deflate ending on a byte boundary, the last one finishing the
    stream) on the shared worker pool, and the bands join into one zlib stream whose checksum is
    combined from theirs. The bands depend only on the picture's size, so any number of threads
    gives the same bytes. A source that cannot give its rows in any order is compressed on the
    calling thread as one band.

    Thread: blocking; the bands run on the pool (ParallelRows).
*/
namespace PngImageData
{
    /** Filtered bytes a band holds, at least: a band is one or more whole rows. */
    constexpr std::size_t bandBytes = 1 << 20;

    /** Hands one piece of the stream on, in order; false stops the compression. */
    using Sink = std::function<bool (const std::uint8_t* data, std::size_t numBytes)>;

    /** Compresses every row of a source into a zlib stream, handed to sink in order.
        @param rows   the source; its hasAlpha() decides RGBA (else RGB)
        @param sink   receives the stream in pieces (each piece may become one IDAT chunk)
        @returns false when the source gives a null row, memory runs out, zlib fails or sink
                 returns false
    */
    bool compress (PixelRows::Source& rows, const Sink& sink);
}
