// Feeds arbitrary bytes to the picture cache-file reader.
#include "FuzzTarget.h"

#include "imaging/stored/ImageCacheFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    KwImageRgbaBytes picture;
    loadFromCacheStream (picture, in);
    return 0;
}
