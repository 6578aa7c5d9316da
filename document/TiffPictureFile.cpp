/*
 * Decodes TIFF files or memory blocks into straight-alpha pictures in A, R, G, B byte order, and
 * encodes such pictures back into an uncompressed TIFF held in memory. The two read entries only
 * open a handle; decodeAndClose then does the rest and closes that handle on each path. Memory
 * reads and writes go through MemoryTiff, whose callbacks share one byte vector and one position,
 * so that object has to outlive the handle. Each public function silences libtiff's messages
 * before its first libtiff call.
 */
#include "document/TiffPictureFile.h"

#include "imaging/pixels/PixelLimits.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
    /** libtiff's RGBA raster holds colours multiplied by alpha; our pictures hold them straight. */
    inline std::uint8_t unpremultiply (std::uint8_t c, std::uint8_t a) noexcept
    {
        // Opaque pixels are the common case and need no division; a fully transparent one has no
        // colour left to recover and would divide by zero.
        if (a == 255)
            return c;
        if (a == 0)
            return 0;
        // Adding a / 2 rounds to the nearest value: c = 64 with a = 128 gives (16320 + 64) / 128 =
        // 128. The cap matters when c is larger than a, where the quotient would pass 255 and wrap
        // in the cast.
        return (std::uint8_t) std::min (255, (c * 255 + a / 2) / a);
    }

    void quietHandler (const char*, const char*, va_list) {}

    void silenceLibtiff()
    {
        // The handlers are global to the process while decoding may run on several threads, so
        // they are set exactly once.
        static std::once_flag once;
        std::call_once (once, []
        {
            TIFFSetErrorHandler (quietHandler);
            TIFFSetWarningHandler (quietHandler);
        });
    }

    /** A growable in-memory file that libtiff writes into (it seeks back to patch offsets). */
    struct MemoryTiff
    {
        std::vector<std::uint8_t> bytes;
        // May lie past the end of bytes after a seek: a read there gives 0 bytes, a write first
        // grows the vector.
        std::size_t position = 0;

        static tmsize_t readProc (thandle_t h, void* data, tmsize_t size)
        {
            auto& m = *static_cast<MemoryTiff*> (h);
            const auto available = m.position < m.bytes.size() ? m.bytes.size() - m.position : 0;
            const auto n = std::min<std::size_t> ((std::size_t) size, available);
            if (n > 0)
                std::memcpy (data, m.bytes.data() + m.position, n);
            m.position += n;
            return (tmsize_t) n;
        }

        static tmsize_t writeProc (thandle_t h, void* data, tmsize_t size)
        {
            auto& m = *static_cast<MemoryTiff*> (h);
            const auto n = (std::size_t) size;
            // When position lies past the old end, resize fills the gap with zeros. Overwriting
            // earlier bytes, as when an offset is patched, leaves the size alone.
            if (m.position + n > m.bytes.size())
                m.bytes.resize (m.position + n);
            std::memcpy (m.bytes.data() + m.position, data, n);
            m.position += n;
            return size;
        }

        static toff_t seekProc (thandle_t h, toff_t offset, int whence)
        {
            auto& m = *static_cast<MemoryTiff*> (h);
            // SEEK_SET counts from 0. A target before the start is refused with position
            // unchanged.
            std::int64_t base = whence == SEEK_CUR ? (std::int64_t) m.position
                              : whence == SEEK_END ? (std::int64_t) m.bytes.size() : 0;
            const std::int64_t target = base + (std::int64_t) offset;
            if (target < 0)
                return (toff_t) -1;
            m.position = (std::size_t) target;
            return (toff_t) target;
        }

        // Nothing is released here: the MemoryTiff belongs to the caller, and write() still needs
        // its bytes after TIFFClose.
        static int closeProc (thandle_t) { return 0; }
        static toff_t sizeProc (thandle_t h) { return (toff_t) static_cast<MemoryTiff*> (h)->bytes.size(); }
        // Answering 0 says that the data cannot be mapped, so libtiff fetches everything through
        // readProc.
        static int mapProc (thandle_t, void**, toff_t*) { return 0; }
        static void unmapProc (thandle_t, void*, toff_t) {}
    };
}

namespace TiffPictureFile
{
namespace
{
    /** Pixels a file byte may stand for before the stored data is decoded once, a row or a tile
        at a time, to prove it holds the picture its header claims. Photographs stay far below
        this; blank pictures squeezed hard (fax coding, zstd) and crafted headers go above it.
    */
    constexpr std::int64_t maxPixelsPerFileByte = 1024;

    /** The largest tile the check decodes: 64 MB. */
    constexpr std::int64_t maxCheckedTileBytes = std::int64_t (64) << 20;

    /** Decodes every stored row (or tile) of the current image into one small buffer.
        @returns true when each one decodes in full
    */
    bool storedDataDecodes (TIFF* tif, std::uint32_t height)
    {
        if (TIFFIsTiled (tif))
        {
            const auto tileBytes = (std::int64_t) TIFFTileSize64 (tif);

            // The size comes from the file's header, so it is bounded before the buffer is
            // allocated.
            if (tileBytes <= 0 || tileBytes > maxCheckedTileBytes)
                return false;

            std::vector<std::uint8_t> tile ((std::size_t) tileBytes);

            // A tile that decodes to fewer bytes than its full size counts as a failure, just like
            // an error return of -1.
            for (std::uint32_t t = 0, n = TIFFNumberOfTiles (tif); t < n; ++t)
                if (TIFFReadEncodedTile (tif, t, tile.data(), (tmsize_t) tileBytes) != (tmsize_t) tileBytes)
                    return false;

            return true;
        }

        const auto rowBytes = (std::int64_t) TIFFScanlineSize64 (tif);

        if (rowBytes <= 0 || rowBytes > maxCheckedTileBytes)
            return false;

        // With separate planes each sample has rows of its own: 3 samples and a height of 100 make
        // 300 scanlines to decode. Contiguous data has one set of rows holding all samples.
        std::uint16_t planarConfig = PLANARCONFIG_CONTIG, samplesPerPixel = 1;
        TIFFGetFieldDefaulted (tif, TIFFTAG_PLANARCONFIG, &planarConfig);
        TIFFGetFieldDefaulted (tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
        const std::uint16_t planes = planarConfig == PLANARCONFIG_SEPARATE ? samplesPerPixel : 1;

        std::vector<std::uint8_t> row ((std::size_t) rowBytes);

        // Rows are asked for from the top down within a plane because compressed strips decode in
        // sequence.
        for (std::uint16_t plane = 0; plane < planes; ++plane)
            for (std::uint32_t y = 0; y < height; ++y)
                if (TIFFReadScanline (tif, row.data(), y, plane) != 1)
                    return false;

        return true;
    }

    /** Decodes the first image of an open TIFF and closes it.
        @param sourceBytes  the size of the file or memory block it was opened from
    */
    Decoded decodeAndClose (TIFF* tif, std::int64_t sourceBytes)
    {
        Decoded result;

        if (tif == nullptr)
            return result;

        // A missing size tag leaves its 0 in place, which the size check below refuses.
        std::uint32_t width = 0, height = 0;
        TIFFGetField (tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField (tif, TIFFTAG_IMAGELENGTH, &height);

        float resolution = 0.0f;
        if (TIFFGetField (tif, TIFFTAG_XRESOLUTION, &resolution) == 1)
            result.dpiX = resolution;
        if (TIFFGetField (tif, TIFFTAG_YRESOLUTION, &resolution) == 1)
            result.dpiY = resolution;

        char message[1024] = {};

        // The order matters: the size is bounded first, and only then may the costlier decoding
        // test run. A file of 1,000 bytes may claim up to 1,024,000 pixels without that test; a
        // claim of 2000 x 1000 has to prove itself. The cast makes the pixel product 64-bit.
        if (! PixelLimits::isAcceptableSize (width, height) || TIFFRGBAImageOK (tif, message) != 1
             || ((std::int64_t) width * height > sourceBytes * maxPixelsPerFileByte && ! storedDataDecodes (tif, height)))
        {
            TIFFClose (tif);
            return result;
        }

        auto picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes ((int) width, (int) height));

        // The picture's buffer (width x height x 4 bytes) serves as libtiff's raster of 32-bit
        // words, read top row first; each word is then turned into our A, R, G, B bytes in place.
        const bool read = picture->isValid()
                       && TIFFReadRGBAImageOriented (tif, width, height, reinterpret_cast<std::uint32_t*> (picture->getPixels()),
                                                     ORIENTATION_TOPLEFT, 0) == 1;
        // The handle is closed before the result is looked at, so a failed read releases it too.
        TIFFClose (tif);

        if (! read)
            return result;

        for (int y = 0; y < (int) height; ++y)
        {
            std::uint8_t* __restrict p = picture->getRowPointer (y);

            for (std::uint32_t x = 0; x < width; ++x, p += 4)
            {
                // The word is copied out before p is written, since both are the same four bytes.
                // A premultiplied red of 128 with alpha 128 becomes the bytes 128, 255, 0, 0.
                std::uint32_t word;
                std::memcpy (&word, p, 4);
                const auto r = (std::uint8_t) TIFFGetR (word), g = (std::uint8_t) TIFFGetG (word);
                const auto b = (std::uint8_t) TIFFGetB (word), a = (std::uint8_t) TIFFGetA (word);
                p[0] = a;
                p[1] = unpremultiply (r, a);
                p[2] = unpremultiply (g, a);
                p[3] = unpremultiply (b, a);
            }
        }

        // Set only after the whole conversion, so a picture that is not null is a complete one;
        // the resolutions may be filled in even when it is null.
        result.picture = std::move (picture);
        return result;
    }
}

Decoded read (const juce::File& file)
{
    silenceLibtiff();

    if (! file.existsAsFile())
        return {};

    return decodeAndClose (TIFFOpen (file.getFullPathName().toRawUTF8(), "r"), file.getSize());
}

Decoded readFromMemory (const void* data, std::size_t numBytes)
{
    silenceLibtiff();

    if (data == nullptr || numBytes == 0)
        return {};

    // Works on a copy of the caller's bytes. It stays on this stack frame until decodeAndClose has
    // closed the handle that points to it.
    MemoryTiff memory;
    memory.bytes.assign (static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + numBytes);

    return decodeAndClose (TIFFClientOpen ("picture", "rm", &memory, MemoryTiff::readProc, MemoryTiff::writeProc,
                                           MemoryTiff::seekProc, MemoryTiff::closeProc, MemoryTiff::sizeProc,
                                           MemoryTiff::mapProc, MemoryTiff::unmapProc),
                          (std::int64_t) numBytes);
}

bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, juce::MemoryBlock& out)
{
    silenceLibtiff();

    if (! picture.isValid())
        return false;

    MemoryTiff memory;
    TIFF* tif = TIFFClientOpen ("picture", "w", &memory, MemoryTiff::readProc, MemoryTiff::writeProc,
                                MemoryTiff::seekProc, MemoryTiff::closeProc, MemoryTiff::sizeProc,
                                MemoryTiff::mapProc, MemoryTiff::unmapProc);

    if (tif == nullptr)
        return false;

    const std::uint32_t width = (std::uint32_t) picture.getWidth();
    const std::uint32_t height = (std::uint32_t) picture.getHeight();
    // Declares the fourth sample as straight alpha, which is how the picture stores it, so the
    // colours are written without multiplying.
    const std::uint16_t extraSamples[] = { EXTRASAMPLE_UNASSALPHA };

    // The chain stops at the first tag refused; ok then keeps the row loop from running, and the
    // handle is still closed below.
    bool ok = TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width) == 1
           && TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height) == 1
           && TIFFSetField (tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1
           && TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1
           && TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, 8) == 1
           && TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1
           && TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, 4) == 1
           && TIFFSetField (tif, TIFFTAG_EXTRASAMPLES, 1, extraSamples) == 1
           && TIFFSetField (tif, TIFFTAG_XRESOLUTION, dpiX) == 1
           && TIFFSetField (tif, TIFFTAG_YRESOLUTION, dpiY) == 1;

    std::vector<std::uint8_t> row ((std::size_t) width * 4, 0);

    for (std::uint32_t y = 0; ok && y < height; ++y)
    {
        const std::uint8_t* __restrict src = picture.getRowPointer ((int) y);
        std::uint8_t* __restrict dst = row.data();

        for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 4)
        {
            // From A, R, G, B to the file's R, G, B, A: the bytes 255, 16, 32, 48 are written as
            // 16, 32, 48, 255.
            dst[0] = src[1]; dst[1] = src[2]; dst[2] = src[3]; dst[3] = src[0];
        }

        ok = TIFFWriteScanline (tif, row.data(), y, 0) == 1;
    }

    // The flush stands first so that it runs even after a failed row. Its result is needed because
    // TIFFClose returns nothing.
    ok = TIFFFlush (tif) == 1 && ok;
    TIFFClose (tif);

    if (! ok)
        return false;

    // Taken only after TIFFClose, which may still write through writeProc. On failure out keeps
    // its former contents.
    out.replaceAll (memory.bytes.data(), memory.bytes.size());
    return true;
}
}
