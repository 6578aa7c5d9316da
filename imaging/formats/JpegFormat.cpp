#include "imaging/formats/JpegFormat.h"

#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PagePrefault.h"
#include "imaging/formats/PixelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
    /** libjpeg reports errors through error_exit, which must not return: it jumps back to the
        frame that set the jump target. Warnings and messages are dropped.
    */
    struct JpegErrorManager
    {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };

    void onJpegError (j_common_ptr cinfo)
    {
        std::longjmp (reinterpret_cast<JpegErrorManager*> (cinfo->err)->jump, 1);
    }

    void onJpegMessage (j_common_ptr, int) {}
    void onJpegOutput (j_common_ptr) {}

    void setUpErrorManager (JpegErrorManager& err)
    {
        jpeg_std_error (&err.pub);
        err.pub.error_exit = onJpegError;
        err.pub.emit_message = onJpegMessage;
        err.pub.output_message = onJpegOutput;
    }

    // A progressive file may hold any number of scans; beyond this many it is taken as hostile
    // (each scan costs a pass over the whole coefficient buffer).
    constexpr int maxProgressiveScans = 500;

    // The cost rules of the class notes: a complete file spends at least one bit on every block
    // (two in a single scan); what it may make the decoder do is counted against its size.
    constexpr std::int64_t maxBlocksPerByteMultiScan = 8;
    constexpr std::int64_t maxBlocksPerByteSingleScan = 64;
    constexpr std::int64_t maxBlockPassesPerByte = 1024;

    // The truncation rule: data must reach this part of the rows.
    constexpr int minRowFractionDenominator = 8;

    constexpr std::size_t sourceBufferBytes = 65536;

    // A stream of unknown length is read into memory, but never more than this.
    constexpr std::int64_t maxUnknownStreamBytes = PixelLimits::maxPixels * 4;

    //==============================================================================
    /** Plain data that lives in the caller's frame, so nothing in it is skipped by a jump. */
    struct JpegReadState
    {
        jpeg_decompress_struct cinfo;
        JpegErrorManager err;
        jpeg_progress_mgr progress;
        jpeg_source_mgr source;
        bool created = false;

        juce::InputStream* input = nullptr;
        juce::HeapBlock<JOCTET> buffer;
        std::int64_t bytesRead = 0;
        std::int64_t streamBytes = -1;      // what the stream holds from the start, when known
        bool dataEnded = false;
        int maxScans = maxProgressiveScans;

        bool cmyk = false;          // the library delivers C, M, Y, K
        bool inkInverted = false;   // Adobe files store 255 - ink

        KwImageRgbaBytes* picture = nullptr;
    };

    JpegReadState& stateOf (j_common_ptr cinfo)
    {
        return *static_cast<JpegReadState*> (cinfo->client_data);
    }

    void onJpegProgress (j_common_ptr cinfo)
    {
        if (cinfo->is_decompressor
             && reinterpret_cast<j_decompress_ptr> (cinfo)->input_scan_number > stateOf (cinfo).maxScans)
            cinfo->err->error_exit (cinfo);
    }

    //==============================================================================
    void initSource (j_decompress_ptr) {}
    void termSource (j_decompress_ptr) {}

    boolean fillSource (j_decompress_ptr cinfo)
    {
        auto& state = stateOf (reinterpret_cast<j_common_ptr> (cinfo));
        const int got = state.dataEnded ? 0 : state.input->read (state.buffer, (int) sourceBufferBytes);

        if (got > 0)
        {
            state.bytesRead += got;
            state.source.next_input_byte = state.buffer;
            state.source.bytes_in_buffer = (size_t) got;
            return TRUE;
        }

        // The truncation rule, applied where the end is met so that the rest is never decoded.
        const auto rowsReached = cinfo->input_scan_number <= 1 ? cinfo->input_iMCU_row : cinfo->total_iMCU_rows;

        if ((std::int64_t) rowsReached * minRowFractionDenominator < (std::int64_t) cinfo->total_iMCU_rows)
            cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));

        // As the library's own sources do: an inserted end-of-image marker, so the rest decodes
        // to the deterministic fill.
        state.dataEnded = true;
        state.buffer[0] = 0xff;
        state.buffer[1] = JPEG_EOI;
        state.source.next_input_byte = state.buffer;
        state.source.bytes_in_buffer = 2;
        return TRUE;
    }

    void skipSource (j_decompress_ptr cinfo, long numBytes)
    {
        auto& source = *cinfo->src;

        if (numBytes <= 0)
            return;

        while (numBytes > (long) source.bytes_in_buffer)
        {
            numBytes -= (long) source.bytes_in_buffer;
            fillSource (cinfo);
        }

        source.next_input_byte += numBytes;
        source.bytes_in_buffer -= (size_t) numBytes;
    }

    //==============================================================================
    bool readJpegHeader (JpegReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        cinfo.err = &state->err.pub;
        jpeg_create_decompress (&cinfo);
        state->created = true;
        cinfo.client_data = state;

        state->progress.progress_monitor = onJpegProgress;
        cinfo.progress = &state->progress;

        state->source.init_source = initSource;
        state->source.fill_input_buffer = fillSource;
        state->source.skip_input_data = skipSource;
        state->source.resync_to_restart = jpeg_resync_to_restart;
        state->source.term_source = termSource;
        state->source.next_input_byte = nullptr;
        state->source.bytes_in_buffer = 0;
        cinfo.src = &state->source;

        jpeg_save_markers (&cinfo, JPEG_COM, 0xffff);

        for (int m = 0; m < 16; ++m)
            jpeg_save_markers (&cinfo, JPEG_APP0 + m, 0xffff);

        jpeg_read_header (&cinfo, TRUE);

        state->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
        state->inkInverted = state->cmyk && cinfo.saw_Adobe_marker;
        cinfo.out_color_space = state->cmyk ? JCS_CMYK : JCS_EXT_ARGB;

        jpeg_calc_output_dimensions (&cinfo);

        if (! PixelLimits::isAcceptableSize (cinfo.output_width, cinfo.output_height))
            return false;

        std::int64_t blocks = 0;

        for (int c = 0; c < cinfo.num_components; ++c)
            blocks += (std::int64_t) cinfo.comp_info[c].width_in_blocks * (std::int64_t) cinfo.comp_info[c].height_in_blocks;

        const bool multiScan = jpeg_has_multiple_scans (&cinfo);
        const auto bytes = state->streamBytes;

        if (blocks <= 0 || blocks > bytes * (multiScan ? maxBlocksPerByteMultiScan : maxBlocksPerByteSingleScan))
            return false;

        state->maxScans = (int) juce::jlimit<std::int64_t> (1, maxProgressiveScans, bytes * maxBlockPassesPerByte / blocks);
        return true;
    }

    void convertInkRow (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width, bool inkInverted)
    {
        if (inkInverted)
        {
            for (int x = 0; x < width; ++x, src += 4, dest += 4)
            {
                const int k = src[3];
                dest[0] = 255;
                dest[1] = (std::uint8_t) PixelColour::div255 (src[0] * k);
                dest[2] = (std::uint8_t) PixelColour::div255 (src[1] * k);
                dest[3] = (std::uint8_t) PixelColour::div255 (src[2] * k);
            }
        }
        else
        {
            for (int x = 0; x < width; ++x, src += 4, dest += 4)
            {
                const int k = 255 - src[3];
                dest[0] = 255;
                dest[1] = (std::uint8_t) PixelColour::div255 ((255 - src[0]) * k);
                dest[2] = (std::uint8_t) PixelColour::div255 ((255 - src[1]) * k);
                dest[3] = (std::uint8_t) PixelColour::div255 ((255 - src[2]) * k);
            }
        }
    }

    /** Decodes every row into the picture: RGB output lands in place (the library writes alpha,
        red, green, blue), CMYK goes through one scratch row.
    */
    bool readJpegRows (JpegReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        jpeg_start_decompress (&cinfo);

        if (cinfo.output_components != 4)
            return false;

        auto& picture = *state->picture;
        const auto width = (int) cinfo.output_width;
        constexpr int maxRowsPerCall = 16;

        JSAMPARRAY scratch = nullptr;

        if (state->cmyk)
            scratch = (*cinfo.mem->alloc_sarray) (reinterpret_cast<j_common_ptr> (&cinfo), JPOOL_IMAGE,
                                                  cinfo.output_width * 4, 1);

        while (cinfo.output_scanline < cinfo.output_height)
        {
            const auto y = (int) cinfo.output_scanline;

            if (scratch != nullptr)
            {
                if (jpeg_read_scanlines (&cinfo, scratch, 1) != 1)
                    return false;

                convertInkRow (scratch[0], picture.getRowPointer (y), width, state->inkInverted);
                continue;
            }

            JSAMPROW rows[maxRowsPerCall];
            const int count = juce::jmin (maxRowsPerCall, (int) cinfo.output_height - y);

            for (int i = 0; i < count; ++i)
                rows[i] = picture.getRowPointer (y + i);

            if (jpeg_read_scanlines (&cinfo, rows, (JDIMENSION) count) == 0)
                return false;
        }

        return true;
    }

    /** Reads to the end of the compressed data. Called after the saved markers are copied,
        since finishing frees them.
    */
    bool finishJpeg (JpegReadState* state)
    {
        if (setjmp (state->err.jump) != 0)
            return false;

        jpeg_finish_decompress (&state->cinfo);
        return true;
    }

    bool startsWith (const jpeg_saved_marker_ptr marker, const char* text, unsigned int length)
    {
        return marker->data_length >= length && std::memcmp (marker->data, text, length) == 0;
    }

    /** Copies the saved markers into the picture's properties. A CMYK source's ICC profile
        and Adobe marker describe the inks, not the RGB picture made from them, so they go.
    */
    void keepMarkers (const JpegReadState& state, juce::NamedValueSet& properties)
    {
        int count = 0;

        for (auto marker = state.cinfo.marker_list; marker != nullptr; marker = marker->next)
        {
            if (state.cmyk
                 && ((marker->marker == JPEG_APP0 + 2 && startsWith (marker, "ICC_PROFILE\0", 12))
                      || (marker->marker == JPEG_APP0 + 14 && startsWith (marker, "Adobe", 5))))
                continue;

            ++count;
            properties.set (JpegMarkers::codeKey (count), (int) marker->marker);
            properties.set (JpegMarkers::dataKey (count), JpegMarkers::payloadToText (marker->data, marker->data_length));
        }

        if (count > 0)
            properties.set ("markerCount", count);
    }

    /** A JFIF density in dots per centimetre as dots per inch, rounded, within the field's range. */
    int perCentimetreToDpi (unsigned int density)
    {
        return (int) juce::jlimit (1.0, 65535.0, std::floor ((double) density * 2.54 + 0.5));
    }

    void setResolution (const jpeg_decompress_struct& cinfo, juce::NamedValueSet& properties)
    {
        int resX = 72, resY = 72;

        if (cinfo.saw_JFIF_marker && cinfo.X_density > 1 && cinfo.Y_density > 1)
        {
            if (cinfo.density_unit == 1)
            {
                resX = cinfo.X_density;
                resY = cinfo.Y_density;
            }
            else if (cinfo.density_unit == 2)
            {
                resX = perCentimetreToDpi (cinfo.X_density);
                resY = perCentimetreToDpi (cinfo.Y_density);
            }
        }

        properties.set ("resX", resX);
        properties.set ("resY", resY);
    }

    KwRef<KwImageRgbaBytes> decodeFromStream (juce::InputStream& input, std::int64_t streamBytes, juce::NamedValueSet& properties)
    {
        const auto startPosition = input.getPosition();

        if (streamBytes <= 16)
            return {};

        auto state = std::make_unique<JpegReadState>();
        setUpErrorManager (state->err);
        state->input = &input;
        state->streamBytes = streamBytes;
        state->buffer.malloc (sourceBufferBytes);

        KwRef<KwImageRgbaBytes> picture;

        if (readJpegHeader (state.get()))
        {
            picture = KwImageRgbaBytes::create ((int) state->cinfo.output_width, (int) state->cinfo.output_height);
            state->picture = picture.get();

            bool decoded = false;

            if (picture != nullptr)
            {
                // The decoder fills the rows on this thread while another makes the pages ready.
                const PagePrefault prefault (picture->getPixels(), std::size_t (picture->getWidth()) * std::size_t (picture->getHeight()) * 4);
                decoded = readJpegRows (state.get());
            }

            if (decoded)
            {
                properties.set ("originalImageHadAlpha", false);
                keepMarkers (*state, properties);
                decoded = finishJpeg (state.get());
            }

            if (decoded)
            {
                setResolution (state->cinfo, properties);

                const auto consumed = state->dataEnded ? state->bytesRead
                                                       : state->bytesRead - (std::int64_t) state->source.bytes_in_buffer;
                input.setPosition (startPosition + consumed);
            }
            else
            {
                picture.reset();
                properties.clear();
            }
        }

        if (state->created)
            jpeg_destroy_decompress (&state->cinfo);

        return picture;
    }

    //==============================================================================
    struct KeptMarker
    {
        int code = 0;
        const JOCTET* data = nullptr;
        unsigned int length = 0;
    };

    constexpr std::size_t outputBufferSize = 65536;

    struct JpegWriteState
    {
        jpeg_compress_struct cinfo;
        JpegErrorManager err;
        jpeg_destination_mgr dest;
        bool created = false;

        juce::OutputStream* output = nullptr;
        juce::HeapBlock<JOCTET> buffer;
        bool writeFailed = false;

        PixelRows::Source* rows = nullptr;
        juce::HeapBlock<std::uint8_t> scratch;      // one row
        int quality = 85;
        bool jfifHeader = true;
        unsigned int dpiX = 72, dpiY = 72;
        const KeptMarker* markers = nullptr;
        int numMarkers = 0;
    };

    void initDestination (j_compress_ptr cinfo)
    {
        auto* state = static_cast<JpegWriteState*> (cinfo->client_data);
        state->dest.next_output_byte = state->buffer;
        state->dest.free_in_buffer = outputBufferSize;
    }

    boolean emptyOutputBuffer (j_compress_ptr cinfo)
    {
        auto* state = static_cast<JpegWriteState*> (cinfo->client_data);

        if (! state->output->write (state->buffer, outputBufferSize))
        {
            state->writeFailed = true;
            cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));
        }

        initDestination (cinfo);
        return TRUE;
    }

    void terminateDestination (j_compress_ptr cinfo)
    {
        auto* state = static_cast<JpegWriteState*> (cinfo->client_data);
        const auto remaining = outputBufferSize - state->dest.free_in_buffer;

        if (remaining > 0 && ! state->output->write (state->buffer, remaining))
        {
            state->writeFailed = true;
            cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));
        }

        state->output->flush();
    }

    bool encodeJpeg (JpegWriteState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
        {
            // The library's working memory (the whole picture's coefficients, for the optimised
            // tables) is picture memory too: running out of it is said as such.
            if (state->err.pub.msg_code == JERR_OUT_OF_MEMORY)
                PixelLimits::noteFailedAllocation();

            if (state->created)
                jpeg_destroy_compress (&cinfo);

            return false;
        }

        cinfo.err = &state->err.pub;
        jpeg_create_compress (&cinfo);
        state->created = true;
        cinfo.client_data = state;

        state->dest.init_destination = initDestination;
        state->dest.empty_output_buffer = emptyOutputBuffer;
        state->dest.term_destination = terminateDestination;
        cinfo.dest = &state->dest;

        // Rows arrive as alpha, red, green, blue; the library skips the first byte.
        cinfo.image_width = (JDIMENSION) state->rows->getWidth();
        cinfo.image_height = (JDIMENSION) state->rows->getHeight();
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_XRGB;
        cinfo.write_JFIF_header = TRUE;
        jpeg_set_defaults (&cinfo);

        // Set after the defaults, which would reset them.
        cinfo.write_JFIF_header = state->jfifHeader ? TRUE : FALSE;
        cinfo.density_unit = 1;
        cinfo.X_density = (UINT16) state->dpiX;
        cinfo.Y_density = (UINT16) state->dpiY;
        cinfo.dct_method = JDCT_FLOAT;
        cinfo.optimize_coding = TRUE;
        jpeg_set_quality (&cinfo, state->quality, TRUE);

        jpeg_start_compress (&cinfo, TRUE);

        for (int i = 0; i < state->numMarkers; ++i)
            jpeg_write_marker (&cinfo, state->markers[i].code, state->markers[i].data, state->markers[i].length);

        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW> (state->rows->getRow ((int) cinfo.next_scanline, state->scratch));

            // A source whose rows stopped coming: the write fails.
            if (row == nullptr)
            {
                state->writeFailed = true;
                cinfo.err->error_exit (reinterpret_cast<j_common_ptr> (&cinfo));
            }

            jpeg_write_scanlines (&cinfo, &row, 1);
        }

        jpeg_finish_compress (&cinfo);
        jpeg_destroy_compress (&cinfo);
        state->created = false;
        return ! state->writeFailed;
    }

    /** A dpi property rounded to the nearest integer inside what the JFIF field can hold. */
    unsigned int jfifDensity (const juce::var* value)
    {
        const double dpi = value != nullptr ? (double) *value : 72.0;

        if (! (dpi == dpi))
            return 72;

        return (unsigned int) juce::jlimit (1.0, 65535.0, std::floor (dpi + 0.5));
    }

    /** True for a kept marker the writer leaves out: the library writes its own JFIF header,
        and an Adobe APP0 would contradict it.
    */
    bool isReplacedHeader (int code, const juce::MemoryBlock& payload)
    {
        if (code != JPEG_APP0 || payload.getSize() < 5)
            return false;

        const auto* bytes = static_cast<const char*> (payload.getData());
        return std::memcmp (bytes, "JFIF\0", 5) == 0 || std::memcmp (bytes, "Adobe", 5) == 0;
    }

    bool encodeKeptMarkers (PixelRows::Source& rows, const juce::NamedValueSet& properties, float quality,
                            bool jfifHeader, juce::OutputStream& destStream)
    {
        const int markerCount = JpegMarkers::getCount (properties);

        // The payload blocks own the bytes the kept-marker list points at (moving a block keeps
        // its heap buffer).
        std::vector<juce::MemoryBlock> payloads;
        std::vector<KeptMarker> markers;

        for (int k = 1; k <= markerCount; ++k)
        {
            if (! properties.contains (JpegMarkers::codeKey (k)))
                break;

            const int code = (int) properties.getWithDefault (JpegMarkers::codeKey (k), 0);

            // Only application and comment markers may be written here; any other code would
            // break the file's structure.
            if (! ((code >= JPEG_APP0 && code <= JPEG_APP0 + 15) || code == JPEG_COM))
                continue;

            payloads.push_back (JpegMarkers::getPayload (properties, k));
            const auto& payload = payloads.back();

            if (isReplacedHeader (code, payload))
                continue;

            KeptMarker marker;
            marker.code = code;
            marker.data = static_cast<const JOCTET*> (payload.getData());
            marker.length = (unsigned int) payload.getSize();
            markers.push_back (marker);
        }

        auto state = std::make_unique<JpegWriteState>();
        setUpErrorManager (state->err);
        state->output = &destStream;
        state->buffer.malloc (outputBufferSize);
        state->rows = &rows;
        state->scratch.malloc ((std::size_t) rows.getWidth() * 4);

        if (state->buffer == nullptr || state->scratch == nullptr)
        {
            PixelLimits::noteFailedAllocation();
            return false;
        }

        state->quality = juce::jlimit (0, 100, juce::roundToInt ((quality < 0.0f ? 0.85f : quality) * 100.0f));
        state->jfifHeader = jfifHeader;
        state->dpiX = jfifDensity (properties.getVarPointer ("resX"));
        state->dpiY = jfifDensity (properties.getVarPointer ("resY"));
        state->markers = markers.data();
        state->numMarkers = (int) markers.size();

        return encodeJpeg (state.get());
    }

    /** Encodes rows with the kept markers of properties; running out of memory on the way is
        counted (PixelLimits::noteFailedAllocation) and fails the write.
    */
    bool encodeWithProperties (PixelRows::Source& rows, const juce::NamedValueSet& properties, float quality,
                               bool jfifHeader, juce::OutputStream& destStream)
    {
        try
        {
            return encodeKeptMarkers (rows, properties, quality, jfifHeader, destStream);
        }
        catch (const std::bad_alloc&)
        {
            PixelLimits::noteFailedAllocation();
            return false;
        }
    }
}

//==============================================================================
juce::String JPEGImageFormat::getFormatName()                      { return "JPEG"; }
bool JPEGImageFormat::usesFileExtension (const juce::File& file)   { return file.hasFileExtension ("jpeg;jpg"); }

bool JPEGImageFormat::canUnderstand (juce::InputStream& input)
{
    std::uint8_t header[24];
    return input.read (header, 24) == 24 && header[0] == 0xff && header[1] == 0xd8 && header[2] == 0xff;
}

bool JPEGImageFormat::readPictureSize (juce::InputStream& input, int& width, int& height)
{
    const auto total = input.getTotalLength();
    const auto streamBytes = total - input.getPosition();

    if (total < 0 || streamBytes <= 16)
        return false;

    auto state = std::make_unique<JpegReadState>();
    setUpErrorManager (state->err);
    state->input = &input;
    state->streamBytes = streamBytes;
    state->buffer.malloc (sourceBufferBytes);

    const bool read = readJpegHeader (state.get());

    if (read)
    {
        width = (int) state->cinfo.output_width;
        height = (int) state->cinfo.output_height;
    }

    if (state->created)
        jpeg_destroy_decompress (&state->cinfo);

    return read;
}

KwRef<KwImageRgbaBytes> JPEGImageFormat::decodePicture (juce::InputStream& input, juce::NamedValueSet& properties)
{
    properties.clear();
    const auto total = input.getTotalLength();

    if (total >= 0)
        return decodeFromStream (input, total - input.getPosition(), properties);

    // A stream that cannot say its length is read into memory first, within a bound.
    juce::MemoryBlock whole;

    if (input.readIntoMemoryBlock (whole, maxUnknownStreamBytes + 1) > (size_t) maxUnknownStreamBytes)
        return {};

    juce::MemoryInputStream memory (whole, false);
    return decodeFromStream (memory, (std::int64_t) whole.getSize(), properties);
}

juce::Image JPEGImageFormat::decodeImage (juce::InputStream& input)
{
    juce::NamedValueSet properties;
    const auto picture = decodePicture (input, properties);
    return toSoftwareImageWithProperties (picture.get(), false, properties);
}

bool JPEGImageFormat::writePicture (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties,
                                    juce::OutputStream& destStream)
{
    if (! picture.isValid())
        return false;

    PixelRows::PictureSource rows (picture, false);
    return encodeWithProperties (rows, properties, quality, jfifHeader, destStream);
}

bool JPEGImageFormat::writeRows (PixelRows::Source& rows, const juce::NamedValueSet& properties, juce::OutputStream& destStream)
{
    if (rows.getWidth() <= 0 || rows.getHeight() <= 0)
        return false;

    return encodeWithProperties (rows, properties, quality, jfifHeader, destStream);
}

bool JPEGImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& destStream)
{
    if (! image.isValid())
        return false;

    PixelRows::FrameworkImageSource rows (image);
    return encodeWithProperties (rows, *image.getProperties(), quality, jfifHeader, destStream);
}
