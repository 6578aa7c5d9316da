/*
 * Runs one libjpeg decode over a stream, from header to last row, and turns the library's error
 * jumps into false returns. The calls go readHeader, checkCost, startOutput, the caller's row
 * reads, then finish. The library calls back into fillSource, skipSourceBytes and reportProgress,
 * which find their state through client_data. fillSource records where the data ended, and
 * rowsRead and bytesConsumed later answer from that record; checkCost sets the scan limit that
 * reportProgress enforces.
 */
#include "imaging/formats/JpegDecodeState.h"

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

namespace
{
    // A progressive file may hold any number of scans; beyond this many it is taken as hostile
    // (each scan costs a pass over the whole coefficient buffer).
    constexpr int maxProgressiveScans = 500;

    // The cost rules: a complete file spends at least one bit on every block (two in a single
    // scan); what it may make the decoder do is counted against its size.
    constexpr std::int64_t maxBlocksPerByteMultiScan = 8;
    constexpr std::int64_t maxBlocksPerByteSingleScan = 64;
    constexpr std::int64_t maxBlockPassesPerByte = 1024;

    constexpr std::size_t sourceBufferBytes = 65536;

    void reportProgress (j_common_ptr cinfo)
    {
        const auto& state = JpegDecodeState::of (cinfo);

        // input_scan_number exists only in the decompress struct, so is_decompressor is tested
        // before the cast. error_exit leaves by a jump and does not return here.
        if (state.stopAsked() || (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr> (cinfo)->input_scan_number > state.maxScans))
            cinfo->err->error_exit (cinfo);
    }

    void initSource (j_decompress_ptr) {}
    void termSource (j_decompress_ptr) {}

    boolean fillSource (j_decompress_ptr cinfo)
    {
        auto& state = JpegDecodeState::of (reinterpret_cast<j_common_ptr> (cinfo));
        const int got = state.dataEnded ? 0 : state.input.read (state.buffer, (int) sourceBufferBytes);

        if (got > 0)
        {
            state.bytesRead += got;
            state.source.next_input_byte = state.buffer;
            state.source.bytes_in_buffer = (size_t) got;
            return TRUE;
        }

        // The truncation rule, applied where the end is met so that the rest is never decoded.
        const auto rowsReached = cinfo->input_scan_number <= 1 ? cinfo->input_iMCU_row : cinfo->total_iMCU_rows;

        // With a denominator of 8 and 100 iMCU rows, 12 rows reached give 96 < 100 and fail, while
        // 13 give 104 and pass. Before the frame is set up both counts are 0, so the test lets the
        // end through and the inserted marker makes the header read fail instead.
        if ((std::int64_t) rowsReached * TruncationRule::minRowFractionDenominator < (std::int64_t) cinfo->total_iMCU_rows)
            cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));

        // Saved at the first end only: the library goes on advancing input_iMCU_row while it
        // decodes the fill.
        if (! state.dataEnded)
            state.iMcuRowsAtEnd = (int) cinfo->input_iMCU_row;

        // As the library's own sources do: an inserted end-of-image marker, so the rest decodes
        // to the deterministic fill.
        state.dataEnded = true;
        state.buffer[0] = 0xff;
        state.buffer[1] = JPEG_EOI;
        state.source.next_input_byte = state.buffer;
        state.source.bytes_in_buffer = 2;
        return TRUE;
    }
}

//==============================================================================
JpegDecodeState::JpegDecodeState (juce::InputStream& in, std::int64_t numBytes, const std::atomic<bool>* stopFlag)
    : input (in), streamBytes (numBytes), stop (stopFlag), maxScans (maxProgressiveScans)
{
    err.setUp();
    buffer.malloc (sourceBufferBytes);
}

JpegDecodeState::~JpegDecodeState()
{
    // Until jpeg_create_decompress has returned, cinfo is uninitialised and must not be destroyed.
    if (created)
        jpeg_destroy_decompress (&cinfo);
}

TruncationRule::RowsRead JpegDecodeState::rowsRead() const noexcept
{
    TruncationRule::RowsRead rows;
    rows.height = (int) cinfo.image_height;
    rows.read = rows.height;

    if (dataEnded)
    {
        // With chroma halved vertically an iMCU row is 2 * 8 = 16 pixel rows, so 10 of them make
        // 160. The last one may reach past the picture, hence the cap at the height.
        const auto rowsPerIMcuRow = (std::int64_t) std::max (1, cinfo.max_v_samp_factor) * DCTSIZE;
        rows.read = (int) std::min<std::int64_t> (rows.height, (std::int64_t) iMcuRowsAtEnd * rowsPerIMcuRow);
    }

    return rows;
}

JpegDecodeState& JpegDecodeState::of (j_common_ptr cinfo) noexcept
{
    return *static_cast<JpegDecodeState*> (cinfo->client_data);
}

bool JpegDecodeState::readHeader (void (*beforeHeader) (JpegDecodeState&))
{
    // A state serves one decode: a second call is refused, as is one whose source buffer could not
    // be allocated.
    if (buffer == nullptr || created)
        return false;

    if (setjmp (err.jump) != 0)
    {
        // The library refuses a side above JPEG_MAX_DIMENSION once the header is read.
        tooLarge = created && err.pub.msg_code == JERR_IMAGE_TOO_BIG;
        return false;
    }

    // The error manager goes in first because creating the object can itself fail. Creation clears
    // the rest of the struct, so the progress monitor, the source and any marker processors are
    // set after it.
    cinfo.err = &err.pub;
    jpeg_create_decompress (&cinfo);
    created = true;
    cinfo.client_data = this;

    progress.progress_monitor = reportProgress;
    cinfo.progress = &progress;

    source.init_source = initSource;
    source.fill_input_buffer = fillSource;
    source.skip_input_data = skipSourceBytes;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    // An empty buffer makes the library's first read call fillSource.
    source.next_input_byte = nullptr;
    source.bytes_in_buffer = 0;
    cinfo.src = &source;

    if (beforeHeader != nullptr)
        beforeHeader (*this);

    jpeg_read_header (&cinfo, TRUE);

    if (! PixelLimits::isAcceptableSize (cinfo.image_width, cinfo.image_height))
    {
        tooLarge = cinfo.image_width > 0 && cinfo.image_height > 0;
        return false;
    }

    cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    inkInverted = cmyk && cinfo.saw_Adobe_marker;
    // Set after the header, since jpeg_read_header puts in its own default. The library converts
    // YCCK to CMYK itself.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;

    jpeg_calc_output_dimensions (&cinfo);
    return true;
}

bool JpegDecodeState::startOutput()
{
    // Each entry point sets its own target, because the frame that set the previous one has
    // returned and must not be jumped into.
    if (setjmp (err.jump) != 0)
        return false;

    jpeg_start_decompress (&cinfo);
    return cinfo.output_components == 4;
}

bool JpegDecodeState::finish()
{
    if (setjmp (err.jump) != 0)
        return false;

    jpeg_finish_decompress (&cinfo);
    return true;
}

std::int64_t JpegDecodeState::countBlocks() const noexcept
{
    std::int64_t blocks = 0;

    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += (std::int64_t) cinfo.comp_info[c].width_in_blocks * (std::int64_t) cinfo.comp_info[c].height_in_blocks;

    return blocks;
}

bool JpegDecodeState::checkCost()
{
    const auto blocks = countBlocks();
    const bool multiScan = jpeg_has_multiple_scans (&cinfo);

    // One million blocks need at least 125,000 bytes in several scans, or 15,625 in a single one.
    // Refusing zero blocks also protects the division below.
    if (blocks <= 0 || blocks > streamBytes * (multiScan ? maxBlocksPerByteMultiScan : maxBlocksPerByteSingleScan))
        return false;

    // For 200,000 bytes and one million blocks this gives 204 scans.
    maxScans = (int) juce::jlimit<std::int64_t> (1, maxProgressiveScans, streamBytes * maxBlockPassesPerByte / blocks);
    return true;
}

std::int64_t JpegDecodeState::bytesConsumed() const noexcept
{
    // Bytes still buffered were read but not taken: 75,536 read with 300 left gives 75,236. After
    // the end the buffer holds the inserted marker, which is no part of the stream, so nothing is
    // subtracted.
    return dataEnded ? bytesRead : bytesRead - (std::int64_t) source.bytes_in_buffer;
}

void JpegDecodeState::readSourceBytes (j_decompress_ptr cinfo, std::uint8_t* dest, std::size_t numBytes)
{
    auto& src = *cinfo->src;

    for (std::size_t done = 0; done < numBytes;)
    {
        // fillSource either supplies at least one byte or jumps away, so the loop always advances.
        // Past the end, dest fills with repeats of the inserted marker.
        if (src.bytes_in_buffer == 0)
            fillSource (cinfo);

        const auto n = std::min (numBytes - done, src.bytes_in_buffer);
        std::memcpy (dest + done, src.next_input_byte, n);
        src.next_input_byte += n;
        src.bytes_in_buffer -= n;
        done += n;
    }
}

void JpegDecodeState::skipSourceBytes (j_decompress_ptr cinfo, long numBytes)
{
    auto& src = *cinfo->src;

    if (numBytes <= 0)
        return;

    // Skipping 5000 bytes with 3000 buffered drops those, refills, and moves on 2000 in the new
    // piece. fillSource resets the pointer, so it needs no advance here.
    while (numBytes > (long) src.bytes_in_buffer)
    {
        numBytes -= (long) src.bytes_in_buffer;
        fillSource (cinfo);
    }

    src.next_input_byte += numBytes;
    src.bytes_in_buffer -= (size_t) numBytes;
}

//==============================================================================
void JpegDecodeState::convertInkRow (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width,
                                     bool inkInverted) noexcept
{
    if (inkInverted)
    {
        for (int x = 0; x < width; ++x, src += 4, dest += 4)
        {
            // Inverted inks are already complements, so colour and black multiply directly: a
            // stored cyan of 200 and black of 128 give red 200 * 128 / 255, about 100. The other
            // branch gets the same from cyan 55 and black 127.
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
