/*
 * Chooses a decoder from a stream's first four bytes and returns its picture with an alpha flag.
 * decode() peeks, rewinds and hands the stream on, leaving the pixel work to the chosen decoder.
 * reducedSize() is the size rule by itself, which ScatteredBoxReducer also uses to size its
 * destination.
 */
#include "imaging/formats/ReducedDecode.h"

#include "imaging/formats/GifFormat.h"
#include "imaging/formats/JpegReducedDecode.h"
#include "imaging/formats/JraFormat.h"
#include "imaging/formats/PngFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

juce::Point<int> ReducedDecode::reducedSize (int width, int height, int maxEdge) noexcept
{
    maxEdge = std::max (1, maxEdge);

    if (width <= maxEdge && height <= maxEdge)
        return { width, height };

    // Adding half the divisor rounds to nearest: 1000 x 667 at edge 100 gives (66700 + 500) / 1000
    // = 67. For 5000 x 3 the division gives 0, so the result is held at 1. The 64-bit product
    // cannot overflow.
    const auto longer = (std::int64_t) std::max (width, height);
    const auto shorter = (std::int64_t) std::min (width, height);
    const int reduced = (int) std::max<std::int64_t> (1, (shorter * maxEdge + longer / 2) / longer);
    return width >= height ? juce::Point<int> (maxEdge, reduced) : juce::Point<int> (reduced, maxEdge);
}

ReducedDecode::Result ReducedDecode::decode (juce::InputStream& input, int maxEdge, const std::atomic<bool>* stop,
                                             std::int64_t maxSourcePixels)
{
    const auto start = input.getPosition();
    std::uint8_t head[4] {};

    // The peek must be undone, since the decoder reads the signature again. A stream shorter than
    // four bytes ends here with no picture.
    if (input.read (head, 4) != 4 || ! input.setPosition (start))
        return {};

    Result result;

    if (head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff)
        result.picture = JpegReducedDecode::decode (input, maxEdge, stop);
    else if (std::memcmp (head + 1, "PNG", 3) == 0)
        result.picture = PNGImageFormat::decodeReducedPicture (input, maxEdge, result.hasAlpha, stop, maxSourcePixels);
    else if (std::memcmp (head, "GIF", 3) == 0)
        result.picture = GIFImageFormat::decodeReducedPicture (input, maxEdge, result.hasAlpha, stop, maxSourcePixels);
    else if (std::memcmp (head, "JRA", 3) == 0)
        result.picture = RAWJuceImageFormat::decodeReducedPicture (input, maxEdge, result.hasAlpha, stop);

    // A flag set before a decode failed must not outlive the missing picture.
    if (result.picture == nullptr)
        result.hasAlpha = false;

    return result;
}
