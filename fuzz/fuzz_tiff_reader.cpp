#include "FuzzTarget.h"

#include "document/ExifResolution.h"
#include "imaging/formats/TiffPictureFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads arbitrary bytes as a TIFF file (libtiff through our TIFF reader) and, behind an
// Exif header, as an Exif block's resolution.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto decoded = TiffPictureFile::readFromMemory (data, size);

    if (decoded.picture != nullptr)
    {
        volatile std::uint32_t sink = decoded.picture->getPixel (decoded.picture->getWidth() - 1, decoded.picture->getHeight() - 1);
        (void) sink;
    }

    std::vector<std::uint8_t> exif = { 'E', 'x', 'i', 'f', 0, 0 };
    exif.insert (exif.end(), data, data + size);
    volatile double x = ExifResolution::readFromPayload (exif.data(), exif.size()).x;
    (void) x;
    return 0;
}
