// The picture loader over libtiff and the Exif orientation: every input is written to a file
// named "fuzz.tif" (libtiff) and to one named "fuzz.jpg" (the picture formats, then the Exif
// orientation of a JPEG), and each is loaded.
#include "FuzzTarget.h"

#include "imaging/formats/PictureLoader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace
{
    /** A folder of this process's own under the temporary folder, removed at exit. */
    struct ScratchFolder
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("morvane-fuzz-loader-" + juce::String ((int) ::getpid()), {}, false);

        ScratchFolder()  { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
    };

    const juce::File& scratchFolder()
    {
        static const ScratchFolder scratch;
        return scratch.folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const char* name : { "fuzz.tif", "fuzz.jpg" })
    {
        const auto file = scratchFolder().getChildFile (name);

        if (file.replaceWithData (data, size))
        {
            // A TIFF is held to 32 megapixels, as in the TIFF reader's own target: a few hundred
            // bytes of fax coding may decode to more than the run's memory limit allows.
            const auto picture = loadImageFileWithOrientation (file.getFullPathName(), std::int64_t (1) << 25);

            if (picture != nullptr)
            {
                volatile std::uint32_t sink = picture->getPixel (picture->getWidth() - 1, picture->getHeight() - 1);
                (void) sink;
            }
        }
    }

    return 0;
}
