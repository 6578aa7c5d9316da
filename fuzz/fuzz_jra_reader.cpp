#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/JraFormat.h"

// The whole decode, and the reduced one (a few pixels a side) that thumbnails take.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzPictureReader (data, size, withSizeRefusalChecked ([] (juce::InputStream& in, juce::NamedValueSet&, bool* refusedForSize,
                                                                                  TruncationRule::RowsRead* rows) {
        return RAWJuceImageFormat::decodePicture (in, refusedForSize, rows);
    }));

    return fuzzPictureReader (data, size, [] (juce::InputStream& in, juce::NamedValueSet&) {
        bool hasAlpha = false;
        return RAWJuceImageFormat::decodeReducedPicture (in, 7, hasAlpha);
    });
}
