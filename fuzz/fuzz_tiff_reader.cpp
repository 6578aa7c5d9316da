#include "FuzzTarget.h"

#include "document/ExifResolution.h"
#include "imaging/formats/TiffPictureFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
    /** Bytes in memory behind a stream that is not a memory stream, so the reader takes them as
        it takes a file: read through the stream, never handed to libtiff as a mapping.
    */
    struct FileLikeStream final : juce::InputStream
    {
        FileLikeStream (const void* data, std::size_t size) : memory (data, size, false) {}
        juce::int64 getTotalLength() override { return memory.getTotalLength(); }
        bool isExhausted() override { return memory.isExhausted(); }
        int read (void* buffer, int bytes) override { return memory.read (buffer, bytes); }
        juce::int64 getPosition() override { return memory.getPosition(); }
        bool setPosition (juce::int64 position) override { return memory.setPosition (position); }

        juce::MemoryInputStream memory;
    };

    void touchLastPixel (const TiffPictureFile::Decoded& decoded)
    {
        if (decoded.picture != nullptr)
        {
            volatile std::uint32_t sink = decoded.picture->getPixel (decoded.picture->getWidth() - 1, decoded.picture->getHeight() - 1);
            (void) sink;
        }
    }
}

// Reads arbitrary bytes as a TIFF file (libtiff through our TIFF reader), from memory and as a
// file is read, and, behind an Exif header, as an Exif block's resolution. The pictures are held
// to 32 megapixels (128 MB): a few hundred bytes of fax coding may decode to the shared cap's
// gigabyte, more than the run's memory limit allows.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr std::int64_t maxPixels = std::int64_t (1) << 25;
    touchLastPixel (TiffPictureFile::readFromMemory (data, size, maxPixels));

    FileLikeStream file (data, size);
    touchLastPixel (TiffPictureFile::readFromStream (file, maxPixels));

    std::vector<std::uint8_t> exif = { 'E', 'x', 'i', 'f', 0, 0 };
    exif.insert (exif.end(), data, data + size);
    volatile double x = ExifResolution::readFromPayload (exif.data(), exif.size()).x;
    (void) x;
    return 0;
}
