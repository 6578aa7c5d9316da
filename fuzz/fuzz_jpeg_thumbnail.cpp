#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/JpegReducedDecode.h"

// The thumbnail decoder, once at the file's own size and once reduced to a few pixels, so both the
// library's scaled output and the box average after it meet every input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const int maxEdge : { 1 << 15, 7 })
        fuzzPictureReader (data, size, [maxEdge] (juce::InputStream& in, juce::NamedValueSet&)
                                       {
                                           return JpegReducedDecode::decode (in, maxEdge);
                                       });

    return 0;
}
