#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/PngFormat.h"

// The whole decode, and the reduced one (a few pixels a side) that thumbnails take.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzPictureReader (data, size, withSizeRefusalChecked (PNGImageFormat::decodePicture));

    return fuzzPictureReader (data, size, [] (juce::InputStream& in, juce::NamedValueSet&)
                                          {
                                              bool hasAlpha = false;
                                              return PNGImageFormat::decodeReducedPicture (in, 7, hasAlpha);
                                          });
}
