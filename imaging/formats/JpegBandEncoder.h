#pragma once

#include "imaging/formats/PixelRows.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** Writes a baseline JPEG file whose rows are encoded in bands on the shared worker pool.

    The picture is cut into bands of whole MCU rows (16 pixel rows: the file is YCbCr with
    chroma halved both ways). Every MCU row ends in a restart marker (the file's restart interval
    is one MCU row), so the entropy-coded bands join into one scan. Each band goes through the
    library's colour conversion, downsampling, float DCT and quantisation on its own, which give
    the same coefficients as one pass over the whole picture (none of them looks past an MCU
    row); its symbols are counted and kept. The counts of all bands make one set of optimal
    Huffman tables, with which every band is then written. So the file holds the coefficients
    the library's own optimised encoder writes, and decodes to the same pixels.

    The bands depend only on the picture's size: any number of threads gives the same bytes.

    The file: SOI, the JFIF APP0 (when asked for), the given markers in order, the quantisation
    tables, SOF0, the four Huffman tables, DRI, SOS, the bands, EOI.

    Thread: blocking; the bands run on the pool (ParallelRows). A source whose rows come as they
    are made is encoded band by band as its rows arrive.
*/
namespace JpegBandEncoder
{
    /** An application or comment marker written after the JFIF header. */
    struct Marker
    {
        int code = 0;                           ///< 0xE0 to 0xEF or 0xFE
        const std::uint8_t* data = nullptr;
        std::size_t length = 0;                 ///< at most 65533 bytes
    };

    struct Settings
    {
        int quality = 85;                       ///< the library's scale, 1 to 100
        bool jfifHeader = true;                 ///< begin with a JFIF APP0
        unsigned int dpiX = 72, dpiY = 72;      ///< the JFIF densities (dots per inch), 1 to 65535
        const Marker* markers = nullptr;
        int numMarkers = 0;
    };

    /** How a write ended. */
    enum class Status
    {
        written,
        outOfMemory,        ///< a buffer could not be had (nothing useful was written)
        writeFailed,        ///< the stream refused bytes
        rowsMissing,        ///< the source gave a null row or stopped
        refused             ///< an empty source, or a marker too long for a segment
    };

    /** The pixel rows in each band of a width x height picture (a multiple of 16); the last band
        may hold fewer.
    */
    int rowsPerBand (int width, int height) noexcept;

    /** Encodes every row of the source (alpha ignored: the colours are taken as they are) and
        writes the file to out, flushing it at the end.
    */
    Status encode (PixelRows::Source& rows, const Settings& settings, juce::OutputStream& out);
}
