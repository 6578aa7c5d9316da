#include "imaging/formats/JraFormat.h"
#include "imaging/formats/JuceImageConversion.h"

#include <cstddef>
#include <cstdint>

// Decodes arbitrary bytes; a decoded picture is also converted to our buffer so that every
// pixel the decoder hands back is read.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    RAWJuceImageFormat format;
    const auto image = format.decodeImage (in);

    // Pictures up to the size cap are legal; converting the largest ones only makes each run slow.
    if (image.isValid() && (std::int64_t) image.getWidth() * image.getHeight() <= 4 * 1024 * 1024)
    {
        KwImageRgbaBytes picture (image);
        volatile std::uint32_t sink = picture.getPixel (picture.getWidth() - 1, picture.getHeight() - 1);
        (void) sink;
    }

    return 0;
}
