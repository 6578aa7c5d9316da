// Feeds arbitrary bytes to the binary pair reader of property sets, then writes the pairs back.
#include "FuzzTarget.h"

#include "imaging/stored/KwPropertySet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    KwPropertySet set;
    set.loadFromBinary (in);

    juce::MemoryOutputStream out;
    set.writeBinaryPairs (out);
    return 0;
}
