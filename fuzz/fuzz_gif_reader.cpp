#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/GifFormat.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return fuzzPictureReader (data, size, GIFImageFormat::decodePicture);
}
