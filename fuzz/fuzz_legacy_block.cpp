// Feeds arbitrary bytes to the reader of legacy "IMAG" picture blocks and bare zlib streams.
#include "FuzzTarget.h"

#include "imaging/stored/ImageCacheFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);

    readFromStream (in);

    return 0;
}
