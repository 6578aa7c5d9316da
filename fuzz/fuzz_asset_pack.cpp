// Feeds arbitrary bytes to the asset-pack index reader as a whole pack file, then walks the
// groups it produced the way the lookups do.
#include "FuzzTarget.h"

#include "imaging/assetpack/AssetPack.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto index = readAssetPackIndexFromMemory (data, size);
    std::size_t total = 0;

    for (const auto& group : index.groups)
    {
        if (group.entryCount != group.entryNames.size()
            || group.entrySizes.size() != static_cast<std::size_t> (group.entryCount)
            || group.entryLocations.size() != static_cast<std::size_t> (group.entryCount))
            __builtin_trap();

        for (const auto& name : group.entryNames)
            total += static_cast<std::size_t> (shortAssetName (name).length());
    }

    return total == static_cast<std::size_t> (-1) ? 1 : 0;
}
