#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

/** What the picture-reader fuzz targets share: decode arbitrary bytes with one of our decoders
    and read every pixel of the picture it hands back, so that a row the decoder left unwritten
    or wrote past its end shows up under the sanitizers.

    @param decode  (juce::InputStream&, juce::NamedValueSet&) -> KwRef<KwImageRgbaBytes>
*/
template <class Decode>
int fuzzPictureReader (const std::uint8_t* data, std::size_t size, Decode&& decode)
{
    juce::MemoryInputStream in (data, size, false);
    juce::NamedValueSet properties;

    if (const auto picture = decode (in, properties))
    {
        std::uint32_t sum = 0;
        const auto* bytes = picture->getPixels();

        for (std::size_t i = 0; i < picture->getByteCount(); ++i)
            sum += bytes[i];

        volatile std::uint32_t sink = sum;
        (void) sink;
    }

    return 0;
}

/** A decoder for fuzzPictureReader that also asks whether the stream was refused for its size
    and how far its data reached, and holds it to its word: a decoder that hands back a picture
    never says it refused it, and reports its height with at most that many rows read.

    @param decode  (juce::InputStream&, juce::NamedValueSet&, bool* refusedForSize,
                    TruncationRule::RowsRead*) -> KwRef<KwImageRgbaBytes>
*/
template <class Decode>
auto withSizeRefusalChecked (Decode decode)
{
    return [decode] (juce::InputStream& in, juce::NamedValueSet& properties)
    {
        bool refusedForSize = false;
        TruncationRule::RowsRead rows;
        auto picture = decode (in, properties, &refusedForSize, &rows);

        if (picture != nullptr && (refusedForSize || rows.height != picture->getHeight() || rows.read < 0 || rows.read > rows.height))
            std::abort();

        return picture;
    };
}
