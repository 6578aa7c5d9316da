#pragma once

#include "support/TestFiles.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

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

    /** A field of /proc/self/status ("VmRSS", "VmHWM") in KiB. */
    inline std::int64_t statusKiB (const std::string& field)
    {
        std::ifstream status ("/proc/self/status");

        for (std::string line; std::getline (status, line);)
            if (line.compare (0, field.size() + 1, field + ":") == 0)
                return std::stoll (line.substr (field.size() + 1));

        return 0;
    }
}
