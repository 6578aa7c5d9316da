#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/GifFormat.h"

// The whole decode, and the reduced one (a few pixels a side) that thumbnails take.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzPictureReader (data, size, withSizeRefusalChecked (GIFImageFormat::decodePicture));

    return fuzzPictureReader (data, size, [] (juce::InputStream& in, juce::NamedValueSet&)
                                          {
                                              bool hasAlpha = false;
                                              return GIFImageFormat::decodeReducedPicture (in, 7, hasAlpha);
                                          });
}
