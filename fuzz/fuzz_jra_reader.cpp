#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/JraFormat.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return fuzzPictureReader (data, size, [] (juce::InputStream& in, juce::NamedValueSet&) {
        return RAWJuceImageFormat::decodePicture (in);
    });
}
