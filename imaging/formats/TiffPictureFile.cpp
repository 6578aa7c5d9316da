#include "imaging/formats/TiffPictureFile.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/TiffExifTags.h"
#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/PixelLimits.h"
#include "platform/RegularFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace
{
    /** libtiff's RGBA raster holds colours multiplied by alpha; our pictures hold them straight. */
    inline std::uint8_t unpremultiply (std::uint8_t c, std::uint8_t a) noexcept
    {
        if (a == 255)
            return c;
        if (a == 0)
            return 0;
        return (std::uint8_t) std::min (255, (c * 255 + a / 2) / a);
    }

    void quietHandler (const char*, const char*, va_list) {}

    void silenceLibtiff()
    {
        static std::once_flag once;
        std::call_once (once, []
        {
            TIFFSetErrorHandler (quietHandler);
            TIFFSetWarningHandler (quietHandler);
        });
    }

    /** True when a message of libtiff's tells of an allocation that failed ("Out of memory",
        "No space for output buffer", "Failed to allocate memory for ...", "Cannot allocate
        ..."). A failed write to the file is told apart by the stream's own failure.
    */
    bool saysMemoryRanOut (const char* message)
    {
        // Read where memory may have run out: nothing here allocates.
        for (const char* word : { "memory", "no space", "allocat" })
            if (::strcasestr (message, word) != nullptr)
                return true;

        return false;
    }

    /** A TIFF that libtiff writes straight into an output stream as it makes it: the header, the
        strips, the directories, and the offsets it seeks back to patch. The stream must move
        (setPosition) within what it holds; a gap that a seek past the end leaves is filled with
        zero bytes when the next bytes are written. It keeps whether libtiff said an allocation
        of its own failed, and whether the stream refused bytes or a move.
    */
    struct OutputTiff
    {
        explicit OutputTiff (juce::OutputStream& stream) : out (stream), start (stream.getPosition()) {}

        OutputTiff (const OutputTiff&) = delete;
        OutputTiff& operator= (const OutputTiff&) = delete;

        juce::OutputStream& out;
        const std::int64_t start;           // where the file starts in the stream
        std::int64_t position = 0;          // libtiff's position in the file
        std::int64_t size = 0;              // the file's bytes so far
        bool libtiffRanOutOfMemory = false;
        bool streamFailed = false;

        /** Moves the stream to libtiff's position, filling a gap past the end with zero bytes
            (libtiff writes a directory's values before the directory in front of them).
        */
        bool moveToPosition()
        {
            if (out.getPosition() == start + position)
                return true;

            if (position <= size)
                return out.setPosition (start + position);

            if (! out.setPosition (start + size))
                return false;

            static constexpr char zeros[4096] = {};

            for (auto gap = position - size; gap > 0; gap -= (std::int64_t) sizeof (zeros))
                if (! out.write (zeros, (std::size_t) std::min<std::int64_t> (gap, (std::int64_t) sizeof (zeros))))
                    return false;

            size = position;
            return true;
        }

        static tmsize_t writeProc (thandle_t h, void* data, tmsize_t numBytes)
        {
            auto& t = *static_cast<OutputTiff*> (h);

            // No exception may cross libtiff: a stream in memory that cannot grow fails the write
            // as memory running out.
            try
            {
                if (numBytes < 0 || t.streamFailed || ! t.moveToPosition() || ! t.out.write (data, (std::size_t) numBytes))
                {
                    t.streamFailed = true;
                    return 0;
                }
            }
            catch (const std::bad_alloc&)
            {
                PixelLimits::noteFailedAllocation();
                t.streamFailed = true;
                return 0;
            }

            t.position += (std::int64_t) numBytes;
            t.size = std::max (t.size, t.position);
            return numBytes;
        }

        static tmsize_t readProc (thandle_t, void*, tmsize_t) { return 0; }

        static toff_t seekProc (thandle_t h, toff_t offset, int whence)
        {
            auto& t = *static_cast<OutputTiff*> (h);
            const std::int64_t base = whence == SEEK_CUR ? t.position : whence == SEEK_END ? t.size : 0;
            const std::int64_t target = base + (std::int64_t) offset;

            if (target < 0)
                return (toff_t) -1;

            t.position = target;
            return (toff_t) target;
        }

        static int closeProc (thandle_t) { return 0; }
        static toff_t sizeProc (thandle_t h) { return (toff_t) static_cast<OutputTiff*> (h)->size; }
        static int mapProc (thandle_t, void**, toff_t*) { return 0; }
        static void unmapProc (thandle_t, void*, toff_t) {}

        static int onError (TIFF*, void* user, const char*, const char* format, va_list args)
        {
            char message[512];
            std::vsnprintf (message, sizeof (message), format, args);

            if (saysMemoryRanOut (message))
                static_cast<OutputTiff*> (user)->libtiffRanOutOfMemory = true;

            return 1;
        }

        static int onWarning (TIFF*, void*, const char*, const char*, va_list) { return 1; }

        /** Stores bytes of our own at the file's end (at an even offset), where libtiff, which
            places everything it writes at the end it finds, leaves them.
            @returns their offset, or 0 when the stream refused them
        */
        std::uint32_t append (const std::vector<std::uint8_t>& bytes)
        {
            const auto at = (size + 1) & ~(std::int64_t) 1;

            if (bytes.empty() || at > (std::int64_t) std::numeric_limits<std::uint32_t>::max() - (std::int64_t) bytes.size())
                return 0;

            position = at;
            return writeProc (this, const_cast<std::uint8_t*> (bytes.data()), (tmsize_t) bytes.size()) == (tmsize_t) bytes.size()
                       ? (std::uint32_t) at : 0;
        }

        /** Opens the file for writing (libtiff writes its header at once), in the byte order
            asked for; null when libtiff cannot.
        */
        TIFF* open (bool bigEndian = false)
        {
            TIFFOpenOptions* options = TIFFOpenOptionsAlloc();

            if (options == nullptr)
            {
                libtiffRanOutOfMemory = true;
                return nullptr;
            }

            TIFFOpenOptionsSetErrorHandlerExtR (options, onError, this);
            TIFFOpenOptionsSetWarningHandlerExtR (options, onWarning, this);
            TIFF* tif = TIFFClientOpenExt ("picture", bigEndian ? "wb" : "wl", this, readProc, writeProc, seekProc, closeProc,
                                           sizeProc, mapProc, unmapProc, options);
            TIFFOpenOptionsFree (options);
            return tif;
        }
    };

    /** A TIFF read from a seekable stream, from the position it had when opened to its end, and
        the errors libtiff reported while reading it.

        A file is read through the stream (pread), never mapped: another program may shorten it
        meanwhile, and touching a mapped page past the new end kills the process. Bytes already in
        memory are handed to libtiff as a mapping, which spares it copying them.
    */
    struct StreamTiff
    {
        juce::InputStream& input;
        std::int64_t start, length;
        bool errorReported = false;
        bool warningReported = false;   // a codec's complaint about its data (a fax page's premature end)
        bool mapped = false;

        explicit StreamTiff (juce::InputStream& in)
            : input (in), start (in.getPosition()), length (juce::jmax ((juce::int64) 0, in.getTotalLength() - start))
        {
        }

        StreamTiff (const StreamTiff&) = delete;
        StreamTiff& operator= (const StreamTiff&) = delete;

        static tmsize_t readProc (thandle_t h, void* data, tmsize_t size)
        {
            auto& s = *static_cast<StreamTiff*> (h);
            tmsize_t done = 0;

            while (done < size)
            {
                const auto n = s.input.read (static_cast<char*> (data) + done, (int) std::min<tmsize_t> (size - done, 1 << 30));

                if (n <= 0)
                    break;

                done += n;
            }

            return done;
        }

        static tmsize_t writeProc (thandle_t, void*, tmsize_t) { return 0; }

        static toff_t seekProc (thandle_t h, toff_t offset, int whence)
        {
            auto& s = *static_cast<StreamTiff*> (h);
            const std::int64_t base = whence == SEEK_CUR ? s.input.getPosition() - s.start
                                    : whence == SEEK_END ? s.length : 0;
            const std::int64_t target = base + (std::int64_t) offset;

            if (target < 0)
                return (toff_t) -1;

            // Beyond the end the stream stays at its end, and reads there give nothing.
            s.input.setPosition (s.start + std::min (target, s.length));
            return (toff_t) target;
        }

        static int closeProc (thandle_t) { return 0; }
        static toff_t sizeProc (thandle_t h) { return (toff_t) static_cast<StreamTiff*> (h)->length; }

        static int mapProc (thandle_t h, void** base, toff_t* size)
        {
            auto& s = *static_cast<StreamTiff*> (h);
            auto* memory = dynamic_cast<juce::MemoryInputStream*> (&s.input);

            if (s.length <= 0 || memory == nullptr)
                return 0;

            *base = const_cast<char*> (static_cast<const char*> (memory->getData()) + s.start);
            *size = (toff_t) s.length;
            s.mapped = true;
            return 1;
        }

        static void unmapProc (thandle_t, void*, toff_t) {}

        static int onError (TIFF*, void* user, const char*, const char*, va_list)
        {
            static_cast<StreamTiff*> (user)->errorReported = true;
            return 1;
        }

        static int onWarning (TIFF*, void* user, const char*, const char*, va_list)
        {
            static_cast<StreamTiff*> (user)->warningReported = true;
            return 1;
        }

        /** Opens the TIFF for reading; null when libtiff refuses it. */
        TIFF* open()
        {
            TIFFOpenOptions* options = TIFFOpenOptionsAlloc();

            if (options == nullptr)
                return nullptr;

            TIFFOpenOptionsSetErrorHandlerExtR (options, onError, this);
            TIFFOpenOptionsSetWarningHandlerExtR (options, onWarning, this);
            TIFF* tif = TIFFClientOpenExt ("picture", "r", this, readProc, writeProc, seekProc, closeProc,
                                           sizeProc, mapProc, unmapProc, options);
            TIFFOpenOptionsFree (options);
            return tif;
        }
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

    /** The rows of the current image whose data lies inside the file: height when every strip
        (or tile) does, and an uncompressed one holds all the bytes of its rows there. A file cut
        short (the truncation rule) keeps the rows of its strips before the first that runs past
        its end, when they reach an eighth of the rows; only a file of strips in one plane, stored
        top row first, is kept so.
        @returns the rows, or -1 when the file is refused
    */
    std::int64_t rowsInTheFile (TIFF* tif, std::uint32_t height, std::int64_t fileBytes)
    {
        std::uint16_t compression = COMPRESSION_NONE, planarConfig = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted (tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted (tif, TIFFTAG_PLANARCONFIG, &planarConfig);
        TIFFGetFieldDefaulted (tif, TIFFTAG_ORIENTATION, &orientation);
        const bool tiled = TIFFIsTiled (tif) != 0;
        const auto count = tiled ? TIFFNumberOfTiles (tif) : TIFFNumberOfStrips (tif);

        std::uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted (tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::max<std::uint32_t> (1, std::min (rowsPerStrip, height));
        const auto stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
        const bool mayBeCut = ! tiled && planarConfig == PLANARCONFIG_CONTIG && orientation == ORIENTATION_TOPLEFT;
        std::int64_t rows = height;

        if (count == 0)
            return -1;

        for (std::uint32_t i = 0; i < count; ++i)
        {
            const auto offset = (std::int64_t) TIFFGetStrileOffset (tif, i);
            const auto bytes = (std::int64_t) TIFFGetStrileByteCount (tif, i);

            if (compression == COMPRESSION_NONE)
            {
                // Raw rows: the strip must hold every byte of its rows (the last strip of each
                // plane may be short).
                const auto stripRows = i % stripsPerPlane == stripsPerPlane - 1 ? height - (stripsPerPlane - 1) * rowsPerStrip : rowsPerStrip;
                const auto needed = tiled ? (std::int64_t) TIFFTileSize64 (tif) : (std::int64_t) TIFFVStripSize64 (tif, stripRows);

                if (needed <= 0 || bytes < needed)
                    return -1;
            }

            if (offset < 0 || bytes < 0)
                return -1;

            if (offset > fileBytes || bytes > fileBytes - offset)
            {
                if (! mayBeCut)
                    return -1;

                rows = std::min (rows, (std::int64_t) i * rowsPerStrip);
            }
        }

        if (rows < height && (rows == 0 || rows * TruncationRule::minRowFractionDenominator < (std::int64_t) height))
            return -1;

        return rows;
    }

    /** Reads the first rows of a file cut short (rowsInTheFile) into the top of picture, strip
        by strip, each strip through the picture's own rows, and fills the rest: transparent
        black for a file with alpha, else opaque black.
        @returns false when a strip fails to decode
    */
    bool readRowsBeforeTheCut (TIFF* tif, KwImageRgbaBytes& picture, int rows)
    {
        std::uint32_t rowsPerStrip = (std::uint32_t) picture.getHeight();
        TIFFGetFieldDefaulted (tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::max<std::uint32_t> (1, std::min (rowsPerStrip, (std::uint32_t) picture.getHeight()));
        const auto width = (std::size_t) picture.getWidth();
        std::vector<std::uint8_t> swap (width * 4);

        for (int row = 0; row < rows; row += (int) rowsPerStrip)
        {
            // Whole strips only: rows is a multiple of the strip's rows, and each comes bottom row first.
            auto* raster = reinterpret_cast<std::uint32_t*> (picture.getRowPointer (row));

            if (TIFFReadRGBAStripExt (tif, (std::uint32_t) row, raster, 1) != 1)
                return false;

            for (int top = row, bottom = row + (int) rowsPerStrip - 1; top < bottom; ++top, --bottom)
            {
                std::memcpy (swap.data(), picture.getRowPointer (top), width * 4);
                std::memcpy (picture.getRowPointer (top), picture.getRowPointer (bottom), width * 4);
                std::memcpy (picture.getRowPointer (bottom), swap.data(), width * 4);
            }
        }

        std::uint16_t extraSamples = 0;
        std::uint16_t* kinds = nullptr;
        TIFFGetFieldDefaulted (tif, TIFFTAG_EXTRASAMPLES, &extraSamples, &kinds);
        const std::uint32_t fill = extraSamples > 0 ? 0 : 0xff000000u;   // libtiff's words hold A in the top byte

        for (int y = rows; y < picture.getHeight(); ++y)
        {
            auto* p = picture.getRowPointer (y);

            for (std::size_t x = 0; x < width; ++x)
                std::memcpy (p + 4 * x, &fill, 4);
        }

        return true;
    }

    /** Decodes every stored row (or tile) of the current image into one small buffer.
        @returns true when each one decodes in full
    */
    bool storedDataDecodes (TIFF* tif, std::uint32_t height)
    {
        if (TIFFIsTiled (tif))
        {
            const auto tileBytes = (std::int64_t) TIFFTileSize64 (tif);

            if (tileBytes <= 0 || tileBytes > maxCheckedTileBytes)
                return false;

            std::vector<std::uint8_t> tile ((std::size_t) tileBytes);

            for (std::uint32_t t = 0, n = TIFFNumberOfTiles (tif); t < n; ++t)
                if (TIFFReadEncodedTile (tif, t, tile.data(), (tmsize_t) tileBytes) != (tmsize_t) tileBytes)
                    return false;

            return true;
        }

        const auto rowBytes = (std::int64_t) TIFFScanlineSize64 (tif);

        if (rowBytes <= 0 || rowBytes > maxCheckedTileBytes)
            return false;

        std::uint16_t planarConfig = PLANARCONFIG_CONTIG, samplesPerPixel = 1;
        TIFFGetFieldDefaulted (tif, TIFFTAG_PLANARCONFIG, &planarConfig);
        TIFFGetFieldDefaulted (tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
        const std::uint16_t planes = planarConfig == PLANARCONFIG_SEPARATE ? samplesPerPixel : 1;

        std::vector<std::uint8_t> row ((std::size_t) rowBytes);

        for (std::uint16_t plane = 0; plane < planes; ++plane)
            for (std::uint32_t y = 0; y < height; ++y)
                if (TIFFReadScanline (tif, row.data(), y, plane) != 1)
                    return false;

        return true;
    }

    /** True when the current image's data is uncompressed tiles. */
    bool hasUncompressedTiles (TIFF* tif)
    {
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted (tif, TIFFTAG_COMPRESSION, &compression);
        return TIFFIsTiled (tif) != 0 && compression == COMPRESSION_NONE;
    }

    /** Pixel memory of a given size (running out is counted as such), freed when it goes. */
    struct PixelBytes
    {
        explicit PixelBytes (std::size_t numBytes) : size (numBytes), bytes (PixelLimits::allocateZeroedBytes (numBytes)) {}
        ~PixelBytes() { PixelLimits::freeBuffer (bytes, size); }
        PixelBytes (const PixelBytes&) = delete;
        PixelBytes& operator= (const PixelBytes&) = delete;

        std::size_t size;
        std::uint8_t* bytes;
    };

    /** Decodes the first image of a TIFF opened from source, at most maxPixels pixels, and closes it. */
    Decoded decodeAndClose (TIFF* tif, StreamTiff& source, std::int64_t maxPixels)
    {
        Decoded result;

        if (tif == nullptr)
            return result;

        std::uint32_t width = 0, height = 0;
        TIFFGetField (tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField (tif, TIFFTAG_IMAGELENGTH, &height);

        // A resolution in dots per centimetre is turned into dots per inch.
        float resolution = 0.0f;
        std::uint16_t unit = RESUNIT_INCH;
        TIFFGetField (tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        const float perInch = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;

        if (TIFFGetField (tif, TIFFTAG_XRESOLUTION, &resolution) == 1)
            result.dpiX = resolution * perInch;
        if (TIFFGetField (tif, TIFFTAG_YRESOLUTION, &resolution) == 1)
            result.dpiY = resolution * perInch;

        // The colour profile (an RGB one: the picture is read as RGB) and the XMP packet.
        std::uint32_t metadataBytes = 0;
        void* metadata = nullptr;

        if (TIFFGetField (tif, TIFFTAG_ICCPROFILE, &metadataBytes, &metadata) == 1 && metadata != nullptr)
            if (const juce::MemoryBlock profile (metadata, metadataBytes); PictureMetadata::isRgbProfile (profile))
                PictureMetadata::addIccProfile (result.metadata, profile.getData(), profile.getSize());

        if (TIFFGetField (tif, TIFFTAG_XMLPACKET, &metadataBytes, &metadata) == 1 && metadata != nullptr)
            PictureMetadata::addXmpPacket (result.metadata, metadata, metadataBytes);

        char message[1024] = {};
        const auto fileBytes = source.length;

        const auto pixels = (std::int64_t) width * height;
        result.tooLarge = width > 0 && height > 0 && pixels > std::min (maxPixels, PixelLimits::maxPixels);

        const auto rowsInFile = ! result.tooLarge && PixelLimits::isAcceptableSize (width, height) && TIFFRGBAImageOK (tif, message) == 1
                                  ? rowsInTheFile (tif, height, fileBytes) : -1;
        bool acceptable = rowsInFile > 0;

        // Errors are counted from here on: libtiff may complain about a directory that it then
        // reads well enough.
        source.errorReported = false;
        source.warningReported = false;

        // The fax codecs only warn where a page's data ends before its rows do, and make up the
        // rest as white: that proves nothing of what the header claims.
        if (acceptable && pixels > fileBytes * maxPixelsPerFileByte)
            acceptable = storedDataDecodes (tif, height) && ! source.errorReported && ! source.warningReported;

        if (! acceptable)
        {
            TIFFClose (tif);
            return result;
        }

        // libtiff 4.5 reads uncompressed tiles from a file (rather than from memory) only into a
        // buffer of exactly one tile: its own, rounded up, counts as a tile of the wrong size. So
        // the tiles of the first image, and nothing else of the file, are read through one of ours.
        const auto tileBytes = hasUncompressedTiles (tif) && ! source.mapped ? TIFFTileSize (tif) : 0;
        PixelBytes tile ((std::size_t) tileBytes);

        if (tileBytes > 0 && (tile.bytes == nullptr || TIFFReadBufferSetup (tif, tile.bytes, tileBytes) != 1))
        {
            TIFFClose (tif);
            return result;
        }

        auto picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes ((int) width, (int) height));

        // The picture's buffer (width x height x 4 bytes) serves as libtiff's raster of 32-bit
        // words, read top row first; each word is then turned into our A, R, G, B bytes in place.
        const bool cut = rowsInFile < (std::int64_t) height;
        const bool read = picture->isValid()
                       && (cut ? readRowsBeforeTheCut (tif, *picture, (int) rowsInFile)
                               : TIFFReadRGBAImageOriented (tif, width, height, reinterpret_cast<std::uint32_t*> (picture->getPixels()),
                                                            ORIENTATION_TOPLEFT, 1) == 1)
                       && ! source.errorReported;
        TIFFClose (tif);

        if (! read)
            return result;

        for (int y = 0; y < (int) height; ++y)
        {
            std::uint8_t* __restrict p = picture->getRowPointer (y);

            for (std::uint32_t x = 0; x < width; ++x, p += 4)
            {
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

        result.rows = { (int) rowsInFile, (int) height };
        result.picture = std::move (picture);
        return result;
    }
}

bool canUnderstand (juce::InputStream& input)
{
    std::uint8_t header[4];

    if (input.read (header, 4) != 4)
        return false;

    return (header[0] == 'I' && header[1] == 'I' && (header[2] == 42 || header[2] == 43) && header[3] == 0)
        || (header[0] == 'M' && header[1] == 'M' && header[2] == 0 && (header[3] == 42 || header[3] == 43));
}

Decoded readFromStream (juce::InputStream& input, std::int64_t maxPixels)
{
    silenceLibtiff();
    StreamTiff source (input);
    return decodeAndClose (source.open(), source, maxPixels);
}

bool readPictureSize (juce::InputStream& input, int& width, int& height)
{
    silenceLibtiff();
    StreamTiff source (input);
    TIFF* tif = source.open();

    if (tif == nullptr)
        return false;

    std::uint32_t w = 0, h = 0;
    TIFFGetField (tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField (tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFClose (tif);

    if (! PixelLimits::isAcceptableSize (w, h))
        return false;

    width = (int) w;
    height = (int) h;
    return true;
}

Decoded read (const juce::File& file, std::int64_t maxPixels)
{
    RegularFile::Status status;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, status);

    if (stream == nullptr)
        return {};

    return readFromStream (*stream, maxPixels);
}

Decoded readFromMemory (const void* data, std::size_t numBytes, std::int64_t maxPixels)
{
    if (data == nullptr || numBytes == 0)
        return {};

    juce::MemoryInputStream stream (data, numBytes, false);
    return readFromStream (stream, maxPixels);
}

bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, juce::MemoryBlock& out)
{
    return write (picture, dpiX, dpiY, {}, out);
}

bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, const juce::NamedValueSet& metadata, juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream (out, false);
    return write (picture, dpiX, dpiY, metadata, stream);
}

namespace
{
    /** About the bytes of each strip written: a few rows of a photograph. */
    constexpr std::size_t stripTargetBytes = 256 * 1024;
}

bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, const juce::NamedValueSet& metadata, juce::OutputStream& out)
{
    silenceLibtiff();

    if (! picture.isValid())
        return false;

    const std::uint32_t width = (std::uint32_t) picture.getWidth();
    const std::uint32_t height = (std::uint32_t) picture.getHeight();
    const std::size_t rowBytes = (std::size_t) width * 4;
    const std::uint32_t rowsPerStrip = (std::uint32_t) juce::jlimit<std::size_t> (1, height, stripTargetBytes / rowBytes);
    const std::size_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;

    // One walk over the kept markers gives the Exif block, the profile and the packet; one
    // strip's rows are the only pixel memory the write takes.
    PictureMetadata::Pieces pieces;
    std::vector<std::uint8_t> strip;

    try
    {
        pieces = PictureMetadata::pieces (metadata);
        strip.resize ((std::size_t) rowsPerStrip * rowBytes);
    }
    catch (const std::bad_alloc&)
    {
        PixelLimits::noteFailedAllocation();
        return false;
    }

    const auto& exif = pieces.exif;
    auto& icc = pieces.icc;
    const auto& xmp = pieces.xmp;

    if (! PictureMetadata::isRgbProfile (icc))
        icc.reset();

    // The Exif directories keep their values as they came: the file takes the block's byte order.
    OutputTiff file (out);
    TIFF* tif = file.open (TiffExifTags::isBigEndian (exif));
    bool ok = tif != nullptr;

    if (ok)
    {
        const std::uint16_t extraSamples[] = { EXTRASAMPLE_UNASSALPHA };

        // The Exif, interoperability and GPS directories go first, right after the header, so
        // the image's directory can point at them.
        TiffExifTags::Directories exifDirectories;
        std::uint16_t unit = RESUNIT_INCH;

        try
        {
            exifDirectories = TiffExifTags::layOut (exif, (std::uint32_t) ((file.size + 1) & ~(std::int64_t) 1));
            unit = TiffExifTags::resolutionUnit (exif);
        }
        catch (const std::bad_alloc&)
        {
            PixelLimits::noteFailedAllocation();
            ok = false;
        }

        if (ok && ! exifDirectories.bytes.empty())
            ok = file.append (exifDirectories.bytes) != 0;

        // The resolution in the unit the Exif block gave it in.
        const double perUnit = unit == RESUNIT_CENTIMETER ? 1.0 / 2.54 : 1.0;

        ok = ok
          && TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width) == 1
          && TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height) == 1
          && TIFFSetField (tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1
          && TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1
          && TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, 8) == 1
          && TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1
          && TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, 4) == 1
          && TIFFSetField (tif, TIFFTAG_EXTRASAMPLES, 1, extraSamples) == 1
          && TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1
          && TIFFSetField (tif, TIFFTAG_XRESOLUTION, (double) dpiX * perUnit) == 1
          && TIFFSetField (tif, TIFFTAG_YRESOLUTION, (double) dpiY * perUnit) == 1
          && TIFFSetField (tif, TIFFTAG_RESOLUTIONUNIT, unit) == 1
          && (icc.getSize() == 0 || TIFFSetField (tif, TIFFTAG_ICCPROFILE, (std::uint32_t) icc.getSize(), icc.getData()) == 1)
          && (xmp.getSize() == 0 || TIFFSetField (tif, TIFFTAG_XMLPACKET, (std::uint32_t) xmp.getSize(), xmp.getData()) == 1)
          && TiffExifTags::setMainTags (tif, exif, exifDirectories);

        // Each strip's rows are put in RGBA order in our buffer and handed over as they are to
        // be stored: libtiff writes them to the stream at once and keeps no buffer for them.
        for (std::uint32_t s = 0, y = 0; ok && s < (std::uint32_t) strips; ++s)
        {
            const std::uint32_t rows = std::min (rowsPerStrip, height - y);

            for (std::uint32_t r = 0; r < rows; ++r, ++y)
            {
                const std::uint8_t* __restrict src = picture.getRowPointer ((int) y);
                std::uint8_t* __restrict dst = strip.data() + (std::size_t) r * rowBytes;

                for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 4)
                {
                    dst[0] = src[1]; dst[1] = src[2]; dst[2] = src[3]; dst[3] = src[0];
                }
            }

            const auto bytes = (tmsize_t) ((std::size_t) rows * rowBytes);
            ok = TIFFWriteRawStrip (tif, s, strip.data(), bytes) == bytes;
        }

        // Flushing writes the image's directory and patches the header's offset of it.
        ok = TIFFFlush (tif) == 1 && ok;
        TIFFClose (tif);
    }

    if (! ok && file.libtiffRanOutOfMemory && ! file.streamFailed)
        PixelLimits::noteFailedAllocation();

    return ok && ! file.streamFailed;
}
}
