#include "imaging/formats/JpegReducedDecode.h"

#include "imaging/filters/RowBoxReducer.h"
#include "imaging/formats/JpegErrorManager.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <jpeglib.h>

namespace
{
    // JPEGImageFormat's cost rules (see JpegFormat.h): what a file may make the decoder do is
    // counted against its size, and data must reach an eighth of the rows.
    constexpr int maxProgressiveScans = 500;
    constexpr std::int64_t maxBlocksPerByteMultiScan = 8;
    constexpr std::int64_t maxBlocksPerByteSingleScan = 64;
    constexpr std::int64_t maxBlockPassesPerByte = 1024;
    constexpr int minRowFractionDenominator = 8;
    constexpr std::size_t sourceBufferBytes = 65536;

    /** Plain data that lives across the library's jumps. */
    struct ReducedReadState
    {
        jpeg_decompress_struct cinfo;
        JpegErrorManager err;
        jpeg_progress_mgr progress;
        jpeg_source_mgr source;
        bool created = false;

        juce::InputStream* input = nullptr;
        juce::HeapBlock<JOCTET> buffer;
        std::int64_t streamBytes = 0;
        bool dataEnded = false;
        int maxScans = maxProgressiveScans;
        std::int64_t maxCoefficientBytes = 0;
        const std::atomic<bool>* stop = nullptr;

        bool cmyk = false;
        bool inkInverted = false;

        KwImageRgbaBytes* picture = nullptr;   // written in place when it has the library's output size
        RowBoxReducer* reducer = nullptr;      // otherwise every row goes through this
    };

    ReducedReadState& stateOf (j_common_ptr cinfo)
    {
        return *static_cast<ReducedReadState*> (cinfo->client_data);
    }

    bool stopAsked (const ReducedReadState& state)
    {
        return state.stop != nullptr && state.stop->load (std::memory_order_relaxed);
    }

    void onProgress (j_common_ptr cinfo)
    {
        auto& state = stateOf (cinfo);

        if (stopAsked (state)
             || (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr> (cinfo)->input_scan_number > state.maxScans))
            cinfo->err->error_exit (cinfo);
    }

    void initSource (j_decompress_ptr) {}
    void termSource (j_decompress_ptr) {}

    boolean fillSource (j_decompress_ptr cinfo)
    {
        auto& state = stateOf (reinterpret_cast<j_common_ptr> (cinfo));
        const int got = state.dataEnded ? 0 : state.input->read (state.buffer, (int) sourceBufferBytes);

        if (got > 0)
        {
            state.source.next_input_byte = state.buffer;
            state.source.bytes_in_buffer = (size_t) got;
            return TRUE;
        }

        const auto rowsReached = cinfo->input_scan_number <= 1 ? cinfo->input_iMCU_row : cinfo->total_iMCU_rows;

        if ((std::int64_t) rowsReached * minRowFractionDenominator < (std::int64_t) cinfo->total_iMCU_rows)
            cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));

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

    /** Reads the header and sets the library's scale for the target size.
        @param target  receives the size of the picture to make
    */
    bool readHeader (ReducedReadState* state, int maxEdge, juce::Point<int>* target)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        cinfo.err = &state->err.pub;
        jpeg_create_decompress (&cinfo);
        state->created = true;
        cinfo.client_data = state;

        state->progress.progress_monitor = onProgress;
        cinfo.progress = &state->progress;

        state->source.init_source = initSource;
        state->source.fill_input_buffer = fillSource;
        state->source.skip_input_data = skipSource;
        state->source.resync_to_restart = jpeg_resync_to_restart;
        state->source.term_source = termSource;
        state->source.next_input_byte = nullptr;
        state->source.bytes_in_buffer = 0;
        cinfo.src = &state->source;

        jpeg_read_header (&cinfo, TRUE);

        if (! PixelLimits::isAcceptableSize (cinfo.image_width, cinfo.image_height))
            return false;

        state->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
        state->inkInverted = state->cmyk && cinfo.saw_Adobe_marker;
        cinfo.out_color_space = state->cmyk ? JCS_CMYK : JCS_EXT_ARGB;

        *target = JpegReducedDecode::reducedSize ((int) cinfo.image_width, (int) cinfo.image_height, maxEdge);

        // The strongest reduction of the library that keeps both sides at least the target's.
        for (const unsigned int denominator : { 8u, 4u, 2u, 1u })
        {
            cinfo.scale_num = 1;
            cinfo.scale_denom = denominator;
            jpeg_calc_output_dimensions (&cinfo);

            if ((int) cinfo.output_width >= target->x && (int) cinfo.output_height >= target->y)
                break;
        }

        std::int64_t blocks = 0;

        for (int c = 0; c < cinfo.num_components; ++c)
            blocks += (std::int64_t) cinfo.comp_info[c].width_in_blocks * (std::int64_t) cinfo.comp_info[c].height_in_blocks;

        const bool multiScan = jpeg_has_multiple_scans (&cinfo);
        const auto bytes = state->streamBytes;

        if (blocks <= 0 || blocks > bytes * (multiScan ? maxBlocksPerByteMultiScan : maxBlocksPerByteSingleScan))
            return false;

        if (multiScan && blocks * (std::int64_t) sizeof (JBLOCK) > state->maxCoefficientBytes)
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

    /** Decodes every row: into the picture's rows when it has the library's output size, else
        through scratch rows into the reducer; CMYK through one scratch row more.
    */
    bool readRows (ReducedReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        jpeg_start_decompress (&cinfo);

        if (cinfo.output_components != 4)
            return false;

        const auto width = (int) cinfo.output_width;
        const auto rowBytes = cinfo.output_width * 4;
        const auto common = reinterpret_cast<j_common_ptr> (&cinfo);
        JSAMPARRAY decoded = (*cinfo.mem->alloc_sarray) (common, JPOOL_IMAGE, rowBytes, 1);
        JSAMPARRAY converted = state->cmyk ? (*cinfo.mem->alloc_sarray) (common, JPOOL_IMAGE, rowBytes, 1) : nullptr;

        while (cinfo.output_scanline < cinfo.output_height)
        {
            if (stopAsked (*state))
                return false;

            const auto y = (int) cinfo.output_scanline;
            std::uint8_t* finished = state->reducer == nullptr ? state->picture->getRowPointer (y) : nullptr;
            JSAMPROW into = state->cmyk || finished == nullptr ? decoded[0] : finished;

            if (jpeg_read_scanlines (&cinfo, &into, 1) != 1)
                return false;

            if (state->cmyk)
            {
                auto* target = finished != nullptr ? finished : converted[0];
                convertInkRow (decoded[0], target, width, state->inkInverted);
                into = target;
            }

            if (state->reducer != nullptr)
                state->reducer->addRow (into);
        }

        return true;
    }

    bool finish (ReducedReadState* state)
    {
        if (setjmp (state->err.jump) != 0)
            return false;

        jpeg_finish_decompress (&state->cinfo);
        return true;
    }

    KwRef<KwImageRgbaBytes> decodeWith (ReducedReadState& state, int maxEdge)
    {
        juce::Point<int> target;

        if (! readHeader (&state, maxEdge, &target))
            return {};

        auto picture = KwImageRgbaBytes::create (target.x, target.y);

        if (picture == nullptr)
            return {};

        std::optional<RowBoxReducer> reducer;
        const int outputWidth = (int) state.cinfo.output_width, outputHeight = (int) state.cinfo.output_height;

        if (outputWidth != target.x || outputHeight != target.y)
            reducer.emplace (outputWidth, outputHeight, *picture);

        state.picture = picture.get();
        state.reducer = reducer.has_value() ? &*reducer : nullptr;

        if (! readRows (&state) || ! finish (&state))
            return {};

        return picture;
    }
}

juce::Point<int> JpegReducedDecode::reducedSize (int width, int height, int maxEdge) noexcept
{
    maxEdge = std::max (1, maxEdge);

    if (width <= maxEdge && height <= maxEdge)
        return { width, height };

    const auto longer = (std::int64_t) std::max (width, height);
    const auto shorter = (std::int64_t) std::min (width, height);
    const int reduced = (int) std::max<std::int64_t> (1, (shorter * maxEdge + longer / 2) / longer);
    return width >= height ? juce::Point<int> (maxEdge, reduced) : juce::Point<int> (reduced, maxEdge);
}

KwRef<KwImageRgbaBytes> JpegReducedDecode::decode (juce::InputStream& input, int maxEdge, const std::atomic<bool>* stop,
                                                   std::int64_t maxCoefficientBytes)
{
    const auto total = input.getTotalLength();
    const auto streamBytes = total - input.getPosition();

    if (total < 0 || streamBytes <= 16)
        return {};

    auto state = std::make_unique<ReducedReadState>();
    state->err.setUp();
    state->input = &input;
    state->streamBytes = streamBytes;
    state->stop = stop;
    state->maxCoefficientBytes = maxCoefficientBytes;
    state->buffer.malloc (sourceBufferBytes);

    auto picture = decodeWith (*state, maxEdge);

    if (state->created)
        jpeg_destroy_decompress (&state->cinfo);

    return picture;
}
