// Feeds arbitrary bytes to the project reader in its two container forms ("VER3", "VER2").
// The untagged older form goes through the framework's XML parser, which is replayed elsewhere,
// so inputs without a container tag are skipped here.

#include "document/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || (std::memcmp (data, "VER3", 4) != 0 && std::memcmp (data, "VER2", 4) != 0))
        return 0;

    ProjectFile::Contents contents;

    if (ProjectFile::readFromMemory (data, size, contents).wasOk())
    {
        // A good read always gives a whole picture.
        if (contents.picture == nullptr || contents.picture->getWidth() < 1 || contents.picture->getHeight() < 1)
            __builtin_trap();
    }

    KwPropertySet settings;
    ProjectFile::readSettings (data, size, settings);
    return 0;
}
