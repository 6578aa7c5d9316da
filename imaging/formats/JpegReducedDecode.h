#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** Decodes a JPEG at a size no larger than a thumbnail needs, whatever size the file holds.

    The picture keeps the file's shape and is held within maxEdge x maxEdge, at the size
    ReducedDecode::reducedSize gives. libjpeg does what it can of the reduction while it decodes
    (it scales by 1/2, 1/4 or 1/8, never below that size), and a box average (RowBoxReducer) of
    the rows as they come does the rest. A file that needs no reduction gives the bytes
    JPEGImageFormat::decodePicture gives it; a reduced one costs the picture and a few rows of
    the library's scaled output, never a picture at the file's size.

    The file is held to JPEGImageFormat's rules (JpegDecodeState: the shared pixel cap on the
    file's own size, the cost of its blocks and scans against its bytes, the truncation rule;
    CMYK converted the same way), and to one more: a file of several scans (progressive) is
    decoded only when the library's coefficient buffer for it, which every scale needs whole,
    stays within the caller's cap. No markers or properties are read.

    Thread: any thread; it keeps no state.
*/
namespace JpegReducedDecode
{
    /** The largest coefficient buffer a file of several scans may need, unless the caller
        says otherwise (a 24-megapixel photograph with the usual colour subsampling needs 72 MiB).
    */
    constexpr std::int64_t defaultMaxCoefficientBytes = std::int64_t (128) << 20;

    /** Decodes the JPEG stream from its current position to its end.

        @param input    a stream that knows its length, at the file's first byte
        @param maxEdge  the longest side the picture may have (at least 1)
        @param stop     when not null and set (by another thread), the decode ends early and
                        gives null
        @param maxCoefficientBytes  the largest coefficient buffer a file of several scans may need
        @param librarySize  when not null, receives the size the library itself decodes the rows
                            at (before the box average), once the header is accepted
        @returns an opaque picture (4 bytes a pixel: alpha, red, green, blue), or null when the
                 stream is no JPEG, is refused, ends too early, was stopped or memory ran out
    */
    KwRef<KwImageRgbaBytes> decode (juce::InputStream& input, int maxEdge, const std::atomic<bool>* stop = nullptr,
                                    std::int64_t maxCoefficientBytes = defaultMaxCoefficientBytes,
                                    juce::Point<int>* librarySize = nullptr);
}
