#include "imaging/formats/PngImageData.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

namespace PngImageData
{
namespace
{
    // Deflate's fast level: the filtered rows of a painting compress within a few per cent of
    // the default level's size at a third of its time.
    constexpr int compressionLevel = 2;
    constexpr int windowBits = 15;
    constexpr int memoryLevel = 8;
    constexpr std::uint8_t paethFilter = 4;

    constexpr std::size_t maxFirstBufferBytes = 8 << 20;

    // Bands compressed before their bytes are handed on: bounds the memory held at once.
    constexpr int bandsPerRoundPerThread = 4;

    /** One band's result. */
    struct Band
    {
        std::unique_ptr<std::uint8_t[]> deflated;   // not zeroed: deflate fills it
        std::size_t capacity = 0, used = 0;
        uLong checksum = 1;     // adler32 of the band's filtered bytes
        std::size_t filteredBytes = 0;
        bool ok = false;
    };

    /** Our straight alpha, red, green, blue to the file's red, green, blue (alpha). */
    void toFileOrder (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width, bool alpha) noexcept
    {
        if (alpha)
        {
            for (int x = 0; x < width; ++x, src += 4, dest += 4)
            {
                dest[0] = src[1]; dest[1] = src[2]; dest[2] = src[3]; dest[3] = src[0];
            }
        }
        else
        {
            for (int x = 0; x < width; ++x, src += 4, dest += 3)
            {
                dest[0] = src[1]; dest[1] = src[2]; dest[2] = src[3];
            }
        }
    }

    /** The Paeth predictor of one byte from its left, upper and upper-left neighbours. */
    inline int paeth (int a, int b, int c) noexcept
    {
        const int pa = std::abs (b - c), pb = std::abs (a - c), pc = std::abs (a + b - 2 * c);
        return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    }

    /** Paeth-filters bytes of a row from byte `at` on: row and prior point at those bytes of
        the row and of the row above (zeros for the first row), each with room for one pixel
        before it in its buffer, holding the pixel before when at is not 0; the first pixel of a
        row has no left neighbour.
    */
    template <int bpp>
    void filterBytes (const std::uint8_t* __restrict row, const std::uint8_t* __restrict prior,
                      std::uint8_t* __restrict out, std::size_t bytes, std::size_t at) noexcept
    {
        std::size_t i = 0;

        if (at == 0)
            for (; i < (std::size_t) bpp && i < bytes; ++i)
                out[i] = (std::uint8_t) (row[i] - prior[i]);

        // The bytes one pixel before (inside the caller's buffers, which keep room for it).
        const std::uint8_t* const left = row - bpp;
        const std::uint8_t* const upperLeft = prior - bpp;

        for (; i < bytes; ++i)
            out[i] = (std::uint8_t) (row[i] - paeth (left[i], prior[i], upperLeft[i]));
    }

    /** Runs deflate over all of z's input with the flush, growing out when it fills. On return
        with true, z.avail_out tells how much of out is unused. */
    bool deflateInto (z_stream& z, int flush, Band& band)
    {
        for (;;)
        {
            if (z.avail_out == 0)
            {
                const std::size_t used = band.capacity;
                const std::size_t grown = used + used / 2 + 65536;
                std::unique_ptr<std::uint8_t[]> bigger (new (std::nothrow) std::uint8_t[grown]);

                if (bigger == nullptr)
                {
                    PixelLimits::noteFailedAllocation();
                    return false;
                }

                std::memcpy (bigger.get(), band.deflated.get(), used);
                band.deflated = std::move (bigger);
                band.capacity = grown;
                z.next_out = band.deflated.get() + used;
                z.avail_out = (uInt) (grown - used);
            }

            const int status = deflate (&z, flush);

            if (status == Z_STREAM_ERROR)
                return false;

            if (flush == Z_FINISH ? status == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))
                return true;
        }
    }

    int bandCountFor (int height, std::size_t filteredRowBytes)
    {
        const auto rowsPerBand = std::max<std::size_t> (1, bandBytes / filteredRowBytes);
        return (int) (((std::size_t) height + rowsPerBand - 1) / rowsPerBand);
    }

    /** A row is filtered and deflated this many pixels at a time, so the scratch of a band
        stays this size however wide the picture: only a band of several rows keeps the whole
        row above. */
    constexpr int segmentPixels = 8192;

    /** Filters and deflates rows first to end (exclusive); the last band of the picture
        finishes the stream, the others end with a sync flush so the next one may follow. */
    void compressBandRows (PixelRows::Source& rows, int first, int end, bool last, Band& band)
    {
        const int width = rows.getWidth();
        const bool alpha = rows.hasAlpha();
        const std::size_t bpp = alpha ? 4 : 3;
        const std::size_t rowBytes = (std::size_t) width * bpp;
        const int segment = std::min (width, segmentPixels);
        const std::size_t segmentBytes = (std::size_t) segment * bpp;
        const bool rowAbove = first > 0 || end - first > 1;

        // A source that converts its rows writes them here; one that hands out its own rows
        // never touches it, so it takes no memory.
        std::unique_ptr<std::uint8_t[]> scratch (new std::uint8_t[(std::size_t) width * 4]);
        // The row above in the file's order, whole (zeros above the first row); the current
        // segment and the one above it, each after the pixel before it; the filtered bytes after
        // the filter byte.
        std::vector<std::uint8_t> previous (rowAbove ? rowBytes : 0, 0);
        std::vector<std::uint8_t> current (segmentBytes + bpp, 0), above (segmentBytes + bpp, 0), filtered (segmentBytes + 1);
        filtered[0] = paethFilter;

        z_stream z {};

        if (const int status = deflateInit2 (&z, compressionLevel, Z_DEFLATED, -windowBits, memoryLevel, Z_DEFAULT_STRATEGY);
            status != Z_OK)
        {
            if (status == Z_MEM_ERROR)
                PixelLimits::noteFailedAllocation();

            return;
        }

        // Room for the band at its worst, up to a limit past which the buffer grows as needed.
        band.capacity = std::min<std::size_t> (deflateBound (&z, (uLong) ((rowBytes + 1) * (std::size_t) (end - first))) + 16,
                                               maxFirstBufferBytes);
        band.deflated.reset (new (std::nothrow) std::uint8_t[band.capacity]);

        if (band.deflated == nullptr)
        {
            PixelLimits::noteFailedAllocation();
            deflateEnd (&z);
            return;
        }

        z.next_out = band.deflated.get();
        z.avail_out = (uInt) band.capacity;

        bool ok = true;

        if (first > 0)
        {
            const auto* row = rows.getRow (first - 1, scratch.get());
            ok = row != nullptr;

            if (ok)
                toFileOrder (row, previous.data(), width, alpha);
        }

        for (int y = first; ok && y < end; ++y)
        {
            const auto* row = rows.getRow (y, scratch.get());

            if (row == nullptr)
            {
                ok = false;
                break;
            }

            for (int x = 0; ok && x < width; x += segment)
            {
                const int n = std::min (segment, width - x);
                const std::size_t at = (std::size_t) x * bpp, bytes = (std::size_t) n * bpp;
                std::uint8_t* const cur = current.data() + bpp;
                std::uint8_t* const up = above.data() + bpp;

                // The pixel before the segment: the last one of the segment before (zeros at the
                // row's start, where the filter does not read it).
                if (x > 0)
                    std::memmove (current.data(), cur + segmentBytes - bpp, bpp);

                toFileOrder (row + (std::size_t) x * 4, cur, n, alpha);

                // The same for the row above, whose earlier segments already hold this row.
                if (rowAbove)
                {
                    if (x > 0)
                        std::memmove (above.data(), up + segmentBytes - bpp, bpp);

                    std::memcpy (up, previous.data() + at, bytes);
                    std::memcpy (previous.data() + at, cur, bytes);
                }

                if (alpha)
                    filterBytes<4> (cur, up, filtered.data() + 1, bytes, at);
                else
                    filterBytes<3> (cur, up, filtered.data() + 1, bytes, at);

                // The filter byte goes before the row's first segment.
                const std::uint8_t* in = x == 0 ? filtered.data() : filtered.data() + 1;
                const std::size_t inBytes = x == 0 ? bytes + 1 : bytes;
                band.checksum = adler32 (band.checksum, in, (uInt) inBytes);
                band.filteredBytes += inBytes;

                z.next_in = const_cast<std::uint8_t*> (in);
                z.avail_in = (uInt) inBytes;
                const bool lastSegment = y + 1 == end && x + n >= width;
                ok = deflateInto (z, lastSegment ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH, band);
            }
        }

        band.used = band.capacity - z.avail_out;
        deflateEnd (&z);
        band.ok = ok;
    }

    /** compressBandRows on a worker: memory running out fails the band, never the process. */
    void compressBand (PixelRows::Source& rows, int first, int end, bool last, Band& band) noexcept
    {
        try
        {
            compressBandRows (rows, first, end, last, band);
        }
        catch (const std::bad_alloc&)
        {
            PixelLimits::noteFailedAllocation();
            band.ok = false;
        }
    }

    /** The zlib header for the level (its level bits and check bits). */
    void writeZlibHeader (std::uint8_t header[2]) noexcept
    {
        const int levelBits = compressionLevel < 2 ? 0 : (compressionLevel < 6 ? 1 : (compressionLevel == 6 ? 2 : 3));
        header[0] = 0x78;
        header[1] = (std::uint8_t) (levelBits << 6);
        header[1] = (std::uint8_t) (header[1] + 31 - ((header[0] << 8) | header[1]) % 31);
    }
}

bool compress (PixelRows::Source& rows, const Sink& sink)
{
    const int width = rows.getWidth(), height = rows.getHeight();

    if (width <= 0 || height <= 0)
        return false;

    const std::size_t filteredRowBytes = (std::size_t) width * (rows.hasAlpha() ? 4 : 3) + 1;
    const int numBands = rows.givesRowsInAnyOrder() ? bandCountFor (height, filteredRowBytes) : 1;
    const int perRound = std::max (1, ParallelRows::defaultBandCount() * bandsPerRoundPerThread);

    std::uint8_t header[2];
    writeZlibHeader (header);

    if (! sink (header, 2))
        return false;

    uLong checksum = 1;

    for (int roundStart = 0; roundStart < numBands; roundStart += perRound)
    {
        const int roundBands = std::min (perRound, numBands - roundStart);
        std::vector<Band> bands ((std::size_t) roundBands);

        ParallelRows::run (roundBands, [&] (int, int firstBand, int endBand)
        {
            for (int b = firstBand; b < endBand; ++b)
            {
                const int index = roundStart + b;
                const int first = ParallelRows::bandStart (height, numBands, index);
                const int end = ParallelRows::bandStart (height, numBands, index + 1);
                compressBand (rows, first, end, index + 1 == numBands, bands[(std::size_t) b]);
            }
        }, roundBands);

        for (auto& band : bands)
        {
            if (! band.ok || ! sink (band.deflated.get(), band.used))
                return false;

            checksum = adler32_combine (checksum, band.checksum, (z_off_t) band.filteredBytes);
            band.deflated.reset();
        }
    }

    const std::uint8_t trailer[] = { (std::uint8_t) (checksum >> 24), (std::uint8_t) (checksum >> 16),
                                     (std::uint8_t) (checksum >> 8), (std::uint8_t) checksum };
    return sink (trailer, sizeof (trailer));
}
}
