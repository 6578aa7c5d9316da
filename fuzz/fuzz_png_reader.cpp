#include "imaging/formats/PngFormat.h"
#include "imaging/formats/JuceImageConversion.h"

#include <cstddef>
#include <cstdint>

// Decodes arbitrary bytes; a decoded picture is also converted to our buffer so that every
// pixel the decoder hands back is read.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    PNGImageFormat format;
    const auto image = format.decodeImage (in);

    if (image.isValid())
    {
        KwImageRgbaBytes picture (image);
        volatile std::uint32_t sink = picture.getPixel (picture.getWidth() - 1, picture.getHeight() - 1);
        (void) sink;
    }

    return 0;
}
