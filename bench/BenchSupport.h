#pragma once

#include <cstdlib>

namespace BenchSupport
{
    /** Renders use the generated asset pack: MORVANE_ASSET_PACK when set, else the build's
        Morvane.bin.
    */
    inline void usePack()
    {
        if (std::getenv ("MORVANE_ASSET_PACK") == nullptr)
            setenv ("MORVANE_ASSET_PACK", MORVANE_BINARY_DIR "/Morvane.bin", 0);
    }
}
