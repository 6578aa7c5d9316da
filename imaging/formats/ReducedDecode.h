#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** Decodes a picture at a size no larger than a thumbnail needs, whatever size the file holds
    and whatever format the program reads it in (found by content): JPEG (JpegReducedDecode),
    PNG and GIF (decodeReducedPicture of their formats) and JRA.

    A file whose sides are both within the edge gives the picture its whole decode gives; a
    larger one gets reducedSize(), each pixel the box average of the file's pixels, without a
    picture at the file's own size on the way. Every reader's rules hold (the pixel cap, the
    truncation rule, the cost bounded by what the file holds), so a file the program opens gives
    a picture here too, unless the caller bounds the size of a PNG or GIF (see decode()).

    Thread: any thread; it keeps no state.
*/
namespace ReducedDecode
{
    /** A reduced picture and what it came from. */
    struct Result
    {
        KwRef<KwImageRgbaBytes> picture;   ///< null when the stream gave none
        bool hasAlpha = false;             ///< the file has transparency (colours straight)
    };

    /** The size a picture of width x height (both at least 1) is given within maxEdge: its own
        when both sides are at most maxEdge, else maxEdge on its longer side and its shorter side
        in proportion (rounded, at least 1).
    */
    juce::Point<int> reducedSize (int width, int height, int maxEdge) noexcept;

    /** Decodes the picture a seekable stream holds from its position.

        A JPEG is decoded at a reduced scale and a JRA file's pixels are its bytes, so what
        either costs is bounded by what the file holds. A PNG or GIF is decoded pixel by pixel,
        at a cost its header's size sets (a file of 1 MB may declare the largest picture the
        program opens); maxSourcePixels bounds that.

        @param input            the stream, at the file's first byte
        @param maxEdge          the longest side the picture may have (at least 1)
        @param stop             when not null and set by another thread, the decode ends early
                                with no picture
        @param maxSourcePixels  when above 0, a PNG or GIF declaring more pixels than this is
                                refused before any of its image data is read
        @returns the picture, or none when the stream holds no picture in a format above, the
                 reader refuses it, the decode was stopped or memory ran out
    */
    Result decode (juce::InputStream& input, int maxEdge, const std::atomic<bool>* stop = nullptr,
                   std::int64_t maxSourcePixels = 0);
}
