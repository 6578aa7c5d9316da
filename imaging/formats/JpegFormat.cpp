#include "imaging/formats/JpegFormat.h"

#include "imaging/formats/JpegMarkers.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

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

    void onJpegProgress (j_common_ptr cinfo)
    {
        if (cinfo->is_decompressor
             && reinterpret_cast<j_decompress_ptr> (cinfo)->input_scan_number > maxProgressiveScans)
            cinfo->err->error_exit (cinfo);
    }

    //==============================================================================
    /** Plain data that lives in the caller's frame, so nothing in it is skipped by a jump. */
    struct JpegReadState
    {
        jpeg_decompress_struct cinfo;
        JpegErrorManager err;
        jpeg_progress_mgr progress;
        bool created = false;

        const unsigned char* data = nullptr;
        unsigned long size = 0;

        bool cmyk = false;          // the library delivers C, M, Y, K
        bool inkInverted = false;   // Adobe files store 255 - ink

        std::uint8_t* pixels = nullptr;     // the destination picture's memory (3-byte pixels)
        std::size_t lineStride = 0;
    };

    bool readJpegHeader (JpegReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        cinfo.err = &state->err.pub;
        jpeg_create_decompress (&cinfo);
        state->created = true;

        state->progress.progress_monitor = onJpegProgress;
        cinfo.progress = &state->progress;

        jpeg_mem_src (&cinfo, state->data, state->size);
        jpeg_save_markers (&cinfo, JPEG_COM, 0xffff);

        for (int m = 0; m < 16; ++m)
            jpeg_save_markers (&cinfo, JPEG_APP0 + m, 0xffff);

        jpeg_read_header (&cinfo, TRUE);

        state->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
        state->inkInverted = state->cmyk && cinfo.saw_Adobe_marker;
        cinfo.out_color_space = state->cmyk ? JCS_CMYK : JCS_RGB;

        jpeg_calc_output_dimensions (&cinfo);
        return PixelLimits::isAcceptableSize (cinfo.output_width, cinfo.output_height);
    }

    bool readJpegRows (JpegReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        jpeg_start_decompress (&cinfo);

        const int components = state->cmyk ? 4 : 3;

        if (cinfo.output_components != components)
            return false;

        JSAMPARRAY scanline = (*cinfo.mem->alloc_sarray) (reinterpret_cast<j_common_ptr> (&cinfo), JPOOL_IMAGE,
                                                          cinfo.output_width * (JDIMENSION) components, 1);
        const auto width = (int) cinfo.output_width;

        while (cinfo.output_scanline < cinfo.output_height)
        {
            const auto y = cinfo.output_scanline;

            if (jpeg_read_scanlines (&cinfo, scanline, 1) != 1)
                return false;

            const std::uint8_t* __restrict src = scanline[0];
            auto* __restrict dest = reinterpret_cast<juce::PixelRGB*> (state->pixels + (std::size_t) y * state->lineStride);

            if (! state->cmyk)
            {
                for (int x = 0; x < width; ++x, src += 3)
                    dest[x].setARGB (255, src[0], src[1], src[2]);
            }
            else if (state->inkInverted)
            {
                for (int x = 0; x < width; ++x, src += 4)
                {
                    const int k = src[3];
                    dest[x].setARGB (255, (std::uint8_t) PixelColour::div255 (src[0] * k),
                                          (std::uint8_t) PixelColour::div255 (src[1] * k),
                                          (std::uint8_t) PixelColour::div255 (src[2] * k));
                }
            }
            else
            {
                for (int x = 0; x < width; ++x, src += 4)
                {
                    const int k = 255 - src[3];
                    dest[x].setARGB (255, (std::uint8_t) PixelColour::div255 ((255 - src[0]) * k),
                                          (std::uint8_t) PixelColour::div255 ((255 - src[1]) * k),
                                          (std::uint8_t) PixelColour::div255 ((255 - src[2]) * k));
                }
            }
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

    //==============================================================================
    struct KeptMarker
    {
        int code = 0;
        const JOCTET* data = nullptr;
        unsigned int length = 0;
    };

    constexpr std::size_t outputBufferSize = 16384;

    struct JpegWriteState
    {
        jpeg_compress_struct cinfo;
        JpegErrorManager err;
        jpeg_destination_mgr dest;
        bool created = false;

        juce::OutputStream* output = nullptr;
        JOCTET buffer[outputBufferSize];
        bool writeFailed = false;

        const std::uint8_t* rows = nullptr;     // packed 8-bit RGB rows
        int width = 0, height = 0;
        int quality = 85;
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

        cinfo.image_width = (JDIMENSION) state->width;
        cinfo.image_height = (JDIMENSION) state->height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        cinfo.write_JFIF_header = TRUE;
        jpeg_set_defaults (&cinfo);

        // Set after the defaults, which would reset them.
        cinfo.density_unit = 1;
        cinfo.X_density = (UINT16) state->dpiX;
        cinfo.Y_density = (UINT16) state->dpiY;
        cinfo.dct_method = JDCT_FLOAT;
        cinfo.optimize_coding = TRUE;
        jpeg_set_quality (&cinfo, state->quality, TRUE);

        jpeg_start_compress (&cinfo, TRUE);

        for (int i = 0; i < state->numMarkers; ++i)
            jpeg_write_marker (&cinfo, state->markers[i].code, state->markers[i].data, state->markers[i].length);

        const std::size_t rowBytes = (std::size_t) state->width * 3;

        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW> (state->rows + (std::size_t) cinfo.next_scanline * rowBytes);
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
}

//==============================================================================
juce::String JPEGImageFormat::getFormatName()                      { return "JPEG"; }
bool JPEGImageFormat::usesFileExtension (const juce::File& file)   { return file.hasFileExtension ("jpeg;jpg"); }

bool JPEGImageFormat::canUnderstand (juce::InputStream& input)
{
    std::uint8_t header[24];
    return input.read (header, 24) == 24 && header[0] == 0xff && header[1] == 0xd8 && header[2] == 0xff;
}

juce::Image JPEGImageFormat::decodeImage (juce::InputStream& input)
{
    const auto startPosition = input.getPosition();
    juce::MemoryOutputStream whole;
    whole << input;

    if (whole.getDataSize() <= 16)
        return {};

    auto state = std::make_unique<JpegReadState>();
    setUpErrorManager (state->err);
    state->data = static_cast<const unsigned char*> (whole.getData());
    state->size = (unsigned long) whole.getDataSize();

    juce::Image image;

    if (readJpegHeader (state.get()))
    {
        image = juce::Image (juce::Image::RGB, (int) state->cinfo.output_width, (int) state->cinfo.output_height, true);
        bool decoded = false;

        if (image.isValid())
        {
            juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);

            if (bitmap.pixelStride == 3)
            {
                state->pixels = bitmap.data;
                state->lineStride = (std::size_t) bitmap.lineStride;
                decoded = readJpegRows (state.get());
            }
        }

        if (decoded)
        {
            auto& properties = *image.getProperties();
            properties.set ("originalImageHadAlpha", false);
            properties.set ("resX", 72);
            properties.set ("resY", 72);
            keepMarkers (*state, properties);
            decoded = finishJpeg (state.get());
        }

        if (decoded)
        {
            auto& properties = *image.getProperties();
            const auto& cinfo = state->cinfo;

            if (cinfo.saw_JFIF_marker && cinfo.density_unit == 1
                 && cinfo.X_density > 1 && cinfo.Y_density > 1)
            {
                properties.set ("resX", (int) cinfo.X_density);
                properties.set ("resY", (int) cinfo.Y_density);
            }

            input.setPosition (startPosition + (juce::int64) (cinfo.src->next_input_byte - state->data));
        }
        else
        {
            image = {};
        }
    }

    if (state->created)
        jpeg_destroy_decompress (&state->cinfo);

    return image;
}

bool JPEGImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& destStream)
{
    if (! image.isValid())
        return false;

    const int width = image.getWidth();
    const int height = image.getHeight();
    std::size_t byteCount = 0;

    if (! PixelLimits::checkedByteCount (width, height, 3, byteCount))
        return false;

    juce::HeapBlock<std::uint8_t> rows;
    rows.allocate (byteCount, false);

    if (rows == nullptr)
        return false;

    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        std::uint8_t* out = rows;

        for (int y = 0; y < height; ++y)
        {
            if (bitmap.pixelFormat == juce::Image::RGB)
            {
                const std::uint8_t* in = bitmap.getLinePointer (y);

                for (int x = 0; x < width; ++x, in += bitmap.pixelStride)
                {
                    const auto* p = reinterpret_cast<const juce::PixelRGB*> (in);
                    *out++ = p->getRed();
                    *out++ = p->getGreen();
                    *out++ = p->getBlue();
                }
            }
            else
            {
                for (int x = 0; x < width; ++x)
                {
                    const auto colour = bitmap.getPixelColour (x, y);
                    *out++ = colour.getRed();
                    *out++ = colour.getGreen();
                    *out++ = colour.getBlue();
                }
            }
        }
    }

    const auto& properties = *image.getProperties();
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
    state->rows = rows;
    state->width = width;
    state->height = height;
    state->quality = juce::jlimit (0, 100, juce::roundToInt ((quality < 0.0f ? 0.85f : quality) * 100.0f));
    state->dpiX = jfifDensity (properties.getVarPointer ("resX"));
    state->dpiY = jfifDensity (properties.getVarPointer ("resY"));
    state->markers = markers.data();
    state->numMarkers = (int) markers.size();

    return encodeJpeg (state.get());
}
