// Feeds arbitrary bytes to the project reader (the "VER3", "VER2" and untagged forms) and to the
// preset settings reader. A read that succeeds always gives a whole picture.
#include "FuzzTarget.h"

#include "document/ProjectFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ProjectFile::Contents contents;

    if (ProjectFile::readFromMemory (data, size, contents).wasOk())
        if (contents.picture == nullptr || contents.picture->getWidth() < 1 || contents.picture->getHeight() < 1)
            __builtin_trap();

    KwPropertySet settings;
    ProjectFile::readSettings (data, size, settings);
    return 0;
}
