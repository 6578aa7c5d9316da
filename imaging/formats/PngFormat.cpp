#include "imaging/formats/PngFormat.h"

#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/PixelRows.h"
#include "imaging/formats/PngImageData.h"
#include "imaging/formats/ScatteredBoxReducer.h"
#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/PixelLimits.h"

#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    // Metres to inches; the reader divides in single precision, the writer multiplies in double.
    constexpr float metresPerInchFloat = 39.3701f;
    constexpr double metresPerInchDouble = 39.3701;

    // The cost rules of the class notes.
    constexpr std::int64_t maxDeflateRatio = 1032;
    constexpr std::int64_t rowBufferAllowance = std::int64_t (256) << 20;

    // The format's own limit on a side (2^31 - 1): libpng's default limits (1,000,000 a side)
    // are lifted on both the reader and the writer, so the pixel cap alone decides.
    constexpr png_uint_32 largestSide = PNG_UINT_31_MAX;

    // The widest row a reduced decode takes: its buffers (ours and libpng's, some 20 bytes a
    // column) stay within about 80 MiB.
    constexpr std::int64_t maxReducedRowBytes = 16 * 1024 * 1024;

    void onPngError (png_structp png, png_const_charp)  { png_longjmp (png, 1); }
    void onPngWarning (png_structp, png_const_charp)    {}

    /** A write's errors: libpng's and zlib's running out of memory ("Out of memory",
        "insufficient memory") is counted as running out of picture memory.
    */
    void onPngWriteError (png_structp png, png_const_charp message)
    {
        if (message != nullptr && juce::String (message).containsIgnoreCase ("memory"))
            PixelLimits::noteFailedAllocation();

        png_longjmp (png, 1);
    }

    //==============================================================================
    /** What the decoder learns and where it writes. Plain data that lives in the caller's
        frame, so nothing here is lost or left half-destroyed when libpng jumps back.
    */
    struct PngReadState
    {
        juce::InputStream* input = nullptr;
        std::int64_t streamBytes = -1;      // what the stream holds from the start, when known
        png_structp png = nullptr;
        png_infop info = nullptr;

        // What the caller takes: a reduced decode holds the width and the declared pixels to
        // less, before libpng allocates its rows.
        std::int64_t maxWidth = PixelLimits::maxPixels;
        std::int64_t maxDeclaredPixels = PixelLimits::maxPixels;

        png_uint_32 width = 0, height = 0;
        bool tooLarge = false;              // refused for its size: above the shared pixel cap
        bool hasAlpha = false;
        bool hasPhys = false;
        png_uint_32 physX = 0, physY = 0;
        int physUnit = 0;
        int numPasses = 1;
        bool deinterlace = true;            // false: the rows of each pass as the file stores them
        bool interlaced = false;

        KwImageRgbaBytes* picture = nullptr;
        std::int64_t rowsRead = 0;          // over all passes
        bool streamEnded = false;

        // The metadata chunks before the image data (copied out of libpng's memory).
        juce::MemoryBlock icc, exif, xmp;
    };

    void readPngData (png_structp png, png_bytep data, size_t length)
    {
        auto* state = static_cast<PngReadState*> (png_get_io_ptr (png));
        size_t done = 0;

        while (done < length)
        {
            const auto chunk = (int) std::min<size_t> (length - done, 1 << 30);
            const auto got = state->input->read (data + done, chunk);

            if (got <= 0)
                break;

            done += (size_t) got;
        }

        if (done < length)
        {
            state->streamEnded = true;
            png_error (png, "stream ended");
        }
    }

    /** Copies the profile (iCCP), Exif block (eXIf) and XMP packet (iTXt "XML:com.adobe.xmp")
        libpng has read, each within what one kept marker of the properties can hold. */
    void keepMetadata (png_structp png, png_infop info, PngReadState& state)
    {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 profileBytes = 0;

        if (png_get_iCCP (png, info, &name, &compression, &profile, &profileBytes) != 0 && profile != nullptr)
            state.icc.replaceAll (profile, profileBytes);

        png_bytep exif = nullptr;
        png_uint_32 exifBytes = 0;

        if (png_get_eXIf_1 (png, info, &exifBytes, &exif) != 0 && exif != nullptr)
            state.exif.replaceAll (exif, exifBytes);

        png_textp texts = nullptr;
        int numTexts = 0;
        png_get_text (png, info, &texts, &numTexts);

        for (int i = 0; i < numTexts; ++i)
        {
            if (texts[i].key != nullptr && texts[i].text != nullptr && std::strcmp (texts[i].key, "XML:com.adobe.xmp") == 0
                 && texts[i].compression >= PNG_ITXT_COMPRESSION_NONE)
            {
                state.xmp.replaceAll (texts[i].text, texts[i].itxt_length);
                break;
            }
        }
    }

    /** Reads the header and sets up the expansion to 8-bit alpha, red, green, blue.
        Every libpng call that may fail happens in this frame, which set the jump target.
    */
    bool readPngHeader (PngReadState* state)
    {
        png_structp png = state->png;
        png_infop info = state->info;

        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_set_read_fn (png, state, readPngData);
        png_set_user_limits (png, largestSide, largestSide);

        png_read_info (png, info);
        keepMetadata (png, info, *state);

        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlaceType = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlaceType, nullptr, nullptr);

        if (! PixelLimits::isAcceptableSize (width, height))
        {
            state->tooLarge = width > 0 && height > 0;
            return false;
        }

        // libpng keeps two rows of the widest pixel it meets (up to 8 bytes) plus slack: a row
        // too long for that is too large for this reader, whatever the cap.
        const std::int64_t rowBuffers = 2 * ((std::int64_t) width * 8 + 64);

        if (rowBuffers > 2 * (std::int64_t) width * (std::int64_t) height + rowBufferAllowance)
        {
            state->tooLarge = true;
            return false;
        }

        if ((std::int64_t) width > state->maxWidth || (std::int64_t) width * (std::int64_t) height > state->maxDeclaredPixels)
            return false;

        // The stored rows (a filter byte each) that the first eighth needs, against what the
        // stream could inflate to.
        const std::int64_t storedRowBytes = ((std::int64_t) width * bitDepth * png_get_channels (png, info) + 7) / 8 + 1;

        if (state->streamBytes >= 0
             && storedRowBytes * (std::int64_t) height / TruncationRule::minRowFractionDenominator > state->streamBytes * maxDeflateRatio)
            return false;

        if (bitDepth == 16)
            png_set_strip_16 (png);

        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
            png_set_expand (png);

        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);

        const bool hasTrns = png_get_valid (png, info, PNG_INFO_tRNS) != 0;

        if (hasTrns)
            png_set_expand (png);

        state->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;

        // Rows land as alpha, red, green, blue: a filler of 255 without alpha, else the alpha
        // moved to the front.
        if (! state->hasAlpha)
        {
            png_set_filler (png, 0xff, PNG_FILLER_BEFORE);
        }
        else
        {
            if ((colourType & PNG_COLOR_MASK_ALPHA) == 0)
                png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);

            png_set_swap_alpha (png);
        }

        state->interlaced = interlaceType == PNG_INTERLACE_ADAM7;
        state->numPasses = state->deinterlace ? png_set_interlace_handling (png) : (state->interlaced ? 7 : 1);
        png_read_update_info (png, info);

        if (png_get_rowbytes (png, info) != (size_t) width * 4u)
            return false;

        png_uint_32 resX = 0, resY = 0;
        int unit = 0;

        if (png_get_pHYs (png, info, &resX, &resY, &unit) != 0)
        {
            state->hasPhys = true;
            state->physX = resX;
            state->physY = resY;
            state->physUnit = unit;
        }

        state->width = width;
        state->height = height;
        return true;
    }

    /** Reads every pass of every row into the picture, then the chunks after the image data. */
    bool readPngRows (PngReadState* state)
    {
        png_structp png = state->png;

        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        auto& picture = *state->picture;

        for (int pass = 0; pass < state->numPasses; ++pass)
        {
            for (png_uint_32 y = 0; y < state->height; ++y)
            {
                png_read_row (png, picture.getRowPointer ((int) y), nullptr);
                ++state->rowsRead;
            }
        }

        png_read_end (png, nullptr);
        return true;
    }

    /** A row of one pass as the file stores it, and where its pixels lie in the picture. */
    struct PassRow
    {
        int pass = -1, row = 0;             // libpng's counters while it reads this row
        int y = 0, firstColumn = 0, step = 1, columns = 0;
    };

    /** Adds a pass's row, read into the reducer's source row, to the reducer, transparent
        pixels cleared as a whole decode clears them.
    */
    void addPassRow (const PngReadState& state, ScatteredBoxReducer& reducer, const PassRow& row)
    {
        if (state.hasAlpha)
            PixelRows::clearTransparentPixels (reducer.sourceRow(), row.columns);

        reducer.addPixels (row.y, row.firstColumn, row.step, reducer.sourceRow(), row.columns);
    }

    /** Makes libpng's reader for the stream, from its position to its end, and reads the
        header (readPngHeader, as state.deinterlace asks).
        @returns false when libpng cannot start or the header is refused (nothing is then left
                 to destroy)
    */
    bool openPng (PngReadState& state, juce::InputStream& input)
    {
        state.input = &input;

        if (const auto total = input.getTotalLength(); total >= 0)
            state.streamBytes = total - input.getPosition();

        state.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);

        if (state.png == nullptr)
            return false;

        state.info = png_create_info_struct (state.png);

        if (state.info == nullptr || ! readPngHeader (&state))
        {
            png_destroy_read_struct (&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
            return false;
        }

        return true;
    }

    /** Reads the rows of every pass as the file stores them (the passes of an interlaced file
        hold every eighth, fourth or second pixel of some rows) into the reducer's source row, and
        adds each where its pixels lie. rowsRead counts as readPngRows counts it (every row of
        every pass, read or passed over), so the truncation rule judges both alike.
        @param current  the row being read, kept outside this frame for the jump back
        @returns false when libpng fails or stop is set (then stopped is true)
    */
    bool readReducedRows (PngReadState* state, ScatteredBoxReducer* reducer, const std::atomic<bool>* stop, bool* stopped, PassRow* current)
    {
        png_structp png = state->png;

        if (setjmp (png_jmpbuf (png)) != 0)
        {
            // After the last row libpng reads on to the end of the image data; a stream that ends
            // there has still given the whole row, which a whole decode keeps as well, having
            // counted every row but that last one.
            const int passNow = png_get_current_pass_number (png);
            const auto rowNow = (int) png_get_current_row_number (png);

            if (current->pass >= 0 && (passNow > current->pass || (passNow == current->pass && rowNow > current->row)))
            {
                addPassRow (*state, *reducer, *current);
                state->rowsRead = (std::int64_t) state->numPasses * (std::int64_t) state->height - 1;
            }

            return false;
        }

        // Adam7: pass p holds every stepX-th pixel from startX of every stepY-th row from startY.
        static constexpr int startX[] = { 0, 4, 0, 2, 0, 1, 0 }, stepX[] = { 8, 8, 4, 4, 2, 2, 1 };
        static constexpr int startY[] = { 0, 0, 4, 0, 2, 0, 1 }, stepY[] = { 8, 8, 8, 4, 4, 2, 2 };
        const auto width = (int) state->width, height = (int) state->height;
        const auto count = [] (int length, int start, int step) { return length > start ? (length - start + step - 1) / step : 0; };

        for (int pass = 0; pass < state->numPasses; ++pass)
        {
            const int x0 = state->interlaced ? startX[pass] : 0, dx = state->interlaced ? stepX[pass] : 1;
            const int y0 = state->interlaced ? startY[pass] : 0, dy = state->interlaced ? stepY[pass] : 1;
            const int columns = count (width, x0, dx), rows = count (height, y0, dy);

            // libpng passes over a pass that holds no pixel.
            if (columns == 0 || rows == 0)
                continue;

            for (int r = 0; r < rows; ++r)
            {
                if (stop != nullptr && stop->load (std::memory_order_relaxed))
                {
                    *stopped = true;
                    return false;
                }

                *current = { pass, r, y0 + r * dy, x0, dx, columns };
                state->rowsRead = (std::int64_t) pass * height + current->y;
                png_read_row (png, reducer->sourceRow(), nullptr);
                addPassRow (*state, *reducer, *current);
            }
        }

        current->pass = -1;
        state->rowsRead = (std::int64_t) state->numPasses * height;
        png_read_end (png, nullptr);
        return true;
    }

    //==============================================================================
    struct PngMetadata;

    struct PngWriteState
    {
        juce::OutputStream* output = nullptr;
        PixelRows::Source* rows = nullptr;
        PngMetadata* metadata = nullptr;
        png_uint_32 physX = 0, physY = 0;
        bool writeFailed = false;
    };

    void writePngData (png_structp png, png_bytep data, size_t length)
    {
        auto* state = static_cast<PngWriteState*> (png_get_io_ptr (png));

        if (! state->output->write (data, length))
        {
            state->writeFailed = true;
            png_error (png, "write failed");
        }
    }

    void flushPngData (png_structp png)
    {
        static_cast<PngWriteState*> (png_get_io_ptr (png))->output->flush();
    }

    /** The metadata chunks before the image data: the ICC profile (when it is a sound RGB
        profile; libpng checks it again and leaves out one it refuses), the Exif block and the
        XMP packet of the properties. */
    struct PngMetadata
    {
        explicit PngMetadata (PictureMetadata::Pieces pieces)
            : icc (std::move (pieces.icc)), exif (std::move (pieces.exif)), xmp (std::move (pieces.xmp))
        {
            if (! PictureMetadata::isRgbProfile (icc))
                icc.reset();

            // iTXt text is written up to its end; the packet's own bytes stay as they are.
            xmp.append ("", 1);
        }

        juce::MemoryBlock icc, exif, xmp;
    };

    void setMetadata (png_structp png, png_infop info, PngMetadata& metadata)
    {
        if (metadata.icc.getSize() > 0)
            png_set_iCCP (png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                          static_cast<png_const_bytep> (metadata.icc.getData()), (png_uint_32) metadata.icc.getSize());

        if (metadata.exif.getSize() > 0)
            png_set_eXIf_1 (png, info, (png_uint_32) metadata.exif.getSize(), static_cast<png_bytep> (metadata.exif.getData()));

        if (metadata.xmp.getSize() > 1)
        {
            png_text text {};
            text.compression = PNG_ITXT_COMPRESSION_NONE;
            text.key = const_cast<png_charp> ("XML:com.adobe.xmp");
            text.text = static_cast<png_charp> (metadata.xmp.getData());
            text.itxt_length = metadata.xmp.getSize() - 1;
            text.lang = const_cast<png_charp> ("");
            text.lang_key = const_cast<png_charp> ("");
            png_set_text (png, info, &text, 1);
        }
    }

    /** Writes the signature and every chunk before the image data through libpng. Only libpng
        calls happen in this frame, which set the jump target. */
    bool writePngHeader (PngWriteState* state)
    {
        png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, onPngWriteError, onPngWarning);

        if (png == nullptr)
        {
            PixelLimits::noteFailedAllocation();
            return false;
        }

        png_infop info = png_create_info_struct (png);

        if (info == nullptr)
        {
            PixelLimits::noteFailedAllocation();
            png_destroy_write_struct (&png, nullptr);
            return false;
        }

        if (setjmp (png_jmpbuf (png)) != 0)
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        // A profile libpng will not vouch for is left out with a warning, not a failed save.
        png_set_benign_errors (png, 1);
        png_set_user_limits (png, largestSide, largestSide);

        auto& rows = *state->rows;
        png_set_write_fn (png, state, writePngData, flushPngData);
        png_set_IHDR (png, info, (png_uint_32) rows.getWidth(), (png_uint_32) rows.getHeight(), 8,
                      rows.hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

        png_color_8 significantBits {};
        significantBits.red = significantBits.green = significantBits.blue = 8;
        significantBits.alpha = 8;
        png_set_sBIT (png, info, &significantBits);
        png_set_pHYs (png, info, state->physX, state->physY, PNG_RESOLUTION_METER);
        setMetadata (png, info, *state->metadata);

        png_write_info (png, info);
        png_destroy_write_struct (&png, &info);
        return ! state->writeFailed;
    }

    /** Writes one chunk: length, type, data, CRC. */
    bool writeChunk (juce::OutputStream& out, const char* type, const std::uint8_t* data, std::size_t numBytes)
    {
        const std::uint8_t length[] = { (std::uint8_t) (numBytes >> 24), (std::uint8_t) (numBytes >> 16),
                                        (std::uint8_t) (numBytes >> 8), (std::uint8_t) numBytes };
        auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);

        if (numBytes > 0)
            crc = crc32 (crc, data, (uInt) numBytes);

        const std::uint8_t check[] = { (std::uint8_t) (crc >> 24), (std::uint8_t) (crc >> 16),
                                       (std::uint8_t) (crc >> 8), (std::uint8_t) crc };

        return out.write (length, 4) && out.write (type, 4)
                && (numBytes == 0 || out.write (data, numBytes)) && out.write (check, 4);
    }

    /** The header through libpng, then the image data compressed in bands (libpng's own writer
        is one thread at its default level) as IDAT chunks of a useful size, and the end. */
    bool encodePng (PngWriteState* state)
    {
        if (! writePngHeader (state))
            return false;

        constexpr std::size_t idatBytes = 256 * 1024;
        auto& out = *state->output;
        std::vector<std::uint8_t> pending;
        pending.reserve (idatBytes * 2);

        const bool compressed = PngImageData::compress (*state->rows, [&] (const std::uint8_t* data, std::size_t numBytes)
        {
            if (pending.empty() && numBytes >= idatBytes)
                return writeChunk (out, "IDAT", data, numBytes);

            pending.insert (pending.end(), data, data + numBytes);

            if (pending.size() < idatBytes)
                return true;

            const bool written = writeChunk (out, "IDAT", pending.data(), pending.size());
            pending.clear();
            return written;
        });

        const bool ok = compressed
                         && (pending.empty() || writeChunk (out, "IDAT", pending.data(), pending.size()))
                         && writeChunk (out, "IEND", nullptr, 0);
        out.flush();
        return ok;
    }

    /** Pixels per metre for a dpi property: truncate(double(float(dpi)) x 39.3701), kept inside
        what a pHYs field can hold (a NaN or negative value gives 0).
    */
    png_uint_32 pixelsPerMetre (const juce::var* dpiValue)
    {
        const double dpi = dpiValue != nullptr ? (double) *dpiValue : 72.0;
        const double perMetre = (double) (float) dpi * metresPerInchDouble;

        if (! (perMetre >= 0.0))
            return 0;

        return perMetre >= 2147483647.0 ? 2147483647u : (png_uint_32) perMetre;
    }

    bool encodeWithProperties (PixelRows::Source& rows, const juce::NamedValueSet& properties, juce::OutputStream& destStream)
    {
        PngMetadata metadata (PictureMetadata::pieces (properties));

        PngWriteState state;
        state.output = &destStream;
        state.rows = &rows;
        state.metadata = &metadata;
        state.physX = pixelsPerMetre (properties.getVarPointer ("resX"));
        state.physY = pixelsPerMetre (properties.getVarPointer ("resY"));
        return encodePng (&state);
    }
}

//==============================================================================
juce::String PNGImageFormat::getFormatName()                       { return "PNG"; }
bool PNGImageFormat::usesFileExtension (const juce::File& file)    { return file.hasFileExtension ("png"); }

bool PNGImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[4];
    return input.read (header, 4) == 4 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G';
}

KwRef<KwImageRgbaBytes> PNGImageFormat::decodePicture (juce::InputStream& input, juce::NamedValueSet& properties,
                                                       bool* refusedForSize, TruncationRule::RowsRead* rowsRead)
{
    if (rowsRead != nullptr)
        *rowsRead = {};

    properties.clear();

    PngReadState state;
    const bool opened = openPng (state, input);

    if (refusedForSize != nullptr)
        *refusedForSize = state.tooLarge;

    if (! opened)
        return {};

    auto picture = KwImageRgbaBytes::create ((int) state.width, (int) state.height);
    bool usable = false, complete = false;

    if (picture != nullptr)
    {
        state.picture = picture.get();

        // A stream that ends inside the pixel data keeps the rows read so far when they reach
        // the truncation rule's eighth. Any other failure (bad CRC, corrupt data) refuses it.
        const auto allRows = (std::int64_t) state.numPasses * (std::int64_t) state.height;
        complete = readPngRows (&state);
        usable = complete || (state.streamEnded && state.rowsRead * TruncationRule::minRowFractionDenominator >= allRows && state.rowsRead > 0);

        // Pixels never written are still zero: transparent black, or made opaque black here.
        for (int y = 0; usable && y < picture->getHeight() && (state.hasAlpha || ! complete); ++y)
        {
            auto* row = picture->getRowPointer (y);

            if (state.hasAlpha)
                PixelRows::clearTransparentPixels (row, picture->getWidth());
            else
                for (int x = 0; x < picture->getWidth(); ++x)
                    row[x * 4] = 255;
        }
    }

    png_destroy_read_struct (&state.png, &state.info, nullptr);

    if (! usable)
        return {};

    // An interlaced file's rows are read once a pass: its share of them, in the picture's rows.
    if (rowsRead != nullptr)
    {
        const auto allRows = (std::int64_t) state.numPasses * (std::int64_t) state.height;
        rowsRead->height = (int) state.height;
        rowsRead->read = complete ? rowsRead->height : (int) (state.rowsRead * (std::int64_t) state.height / allRows);
    }

    properties.set ("originalImageHadAlpha", state.hasAlpha);

    if (state.hasPhys && state.physUnit == PNG_RESOLUTION_METER)
    {
        properties.set ("resX", (double) ((float) state.physX / metresPerInchFloat));
        properties.set ("resY", (double) ((float) state.physY / metresPerInchFloat));
    }

    // The picture is RGB: a grey profile would describe it wrongly.
    if (PictureMetadata::isRgbProfile (state.icc))
        PictureMetadata::addIccProfile (properties, state.icc.getData(), state.icc.getSize());
    PictureMetadata::addExifTiff (properties, state.exif.getData(), state.exif.getSize());
    PictureMetadata::addXmpPacket (properties, state.xmp.getData(), state.xmp.getSize());

    return picture;
}

bool PNGImageFormat::readPictureSize (juce::InputStream& input, int& width, int& height)
{
    PngReadState state;

    if (! openPng (state, input))
        return false;

    png_destroy_read_struct (&state.png, &state.info, nullptr);
    width = (int) state.width;
    height = (int) state.height;
    return true;
}

KwRef<KwImageRgbaBytes> PNGImageFormat::decodeReducedPicture (juce::InputStream& input, int maxEdge, bool& hasAlpha,
                                                               const std::atomic<bool>* stop, std::int64_t maxSourcePixels)
{
    hasAlpha = false;

    PngReadState state;
    state.deinterlace = false;
    state.maxWidth = maxReducedRowBytes / 4;

    if (maxSourcePixels > 0)
        state.maxDeclaredPixels = maxSourcePixels;

    if (! openPng (state, input))
        return {};

    const auto reducer = ScatteredBoxReducer::create ((int) state.width, (int) state.height, maxEdge);

    bool usable = false;

    if (reducer != nullptr)
    {
        // The truncation rule as decodePicture holds it.
        const auto allRows = (std::int64_t) state.numPasses * (std::int64_t) state.height;
        bool stopped = false;
        PassRow current;
        const bool complete = readReducedRows (&state, reducer.get(), stop, &stopped, &current);
        usable = complete || (! stopped && state.streamEnded && state.rowsRead * TruncationRule::minRowFractionDenominator >= allRows && state.rowsRead > 0);
    }

    png_destroy_read_struct (&state.png, &state.info, nullptr);

    if (! usable)
        return {};

    hasAlpha = state.hasAlpha;
    return reducer->finish (! state.hasAlpha);
}

juce::Image PNGImageFormat::decodeImage (juce::InputStream& input)
{
    juce::NamedValueSet properties;
    const auto picture = decodePicture (input, properties);
    return toSoftwareImageWithProperties (picture.get(), (bool) properties["originalImageHadAlpha"], properties);
}

bool PNGImageFormat::writePicture (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties,
                                   juce::OutputStream& destStream)
{
    if (! picture.isValid())
        return false;

    PixelRows::PictureSource rows (picture, true);
    return encodeWithProperties (rows, properties, destStream);
}

bool PNGImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& destStream)
{
    if (! image.isValid())
        return false;

    PixelRows::FrameworkImageSource rows (image);
    return encodeWithProperties (rows, *image.getProperties(), destStream);
}
