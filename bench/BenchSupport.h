#pragma once

#include "support/TestFiles.h"

#include <cstdlib>

namespace BenchSupport
{
    /** Renders use the generated asset pack: MORVANE_ASSET_PACK when set, else the build's
        Morvane.bin.
    */
    inline void usePack()
    {
        if (std::getenv ("MORVANE_ASSET_PACK") == nullptr)
            setenv ("MORVANE_ASSET_PACK",
                    TestFiles::binaryDir().getChildFile ("Morvane.bin").getFullPathName().toRawUTF8(), 0);
    }
}
