#pragma once

#include "imaging/formats/JpegErrorManager.h"
#include "imaging/formats/TruncationRule.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <cstdio>
#include <jpeglib.h>

/** What one libjpeg decode of a stream keeps, and the rules every JPEG decoder of ours holds a
    file to (JPEGImageFormat and JpegReducedDecode read through it).

    - The stream is read in 64 KiB pieces through a source manager of ours, never whole.
    - The truncation rule: a file whose data ends before one eighth of its rows (of its first
      scan, for a file of several scans) is refused as soon as the end is met; one that ends
      later gets an inserted end-of-image marker, as the library's own sources do, so the rest
      decodes to the library's deterministic fill (flat grey blocks).
    - The cost rules (checkCost): a complete file spends at least one bit on every block of 8 x 8
      samples of a component, and two in a single scan; a file of one scan holding less than
      1/64 byte a block, or of several scans less than 1/8 byte a block, is refused before
      anything is allocated. A progressive file may have at most 500 scans, and 1024 block
      passes for each byte of the file.
    - A size above the shared pixel cap is refused once the header is read, however many
      markers of whatever length come before the frame header.
    - CMYK and YCCK files are decoded as CMYK and turned into colour by convertInkRow; all others
      come out as alpha, red, green, blue (alpha 255).

    It lives in the caller's frame (or on the heap), never in a frame that sets a jump target,
    so a jump out of the library skips none of it; the library's object is destroyed with it.
    The functions that call into the library set err.jump themselves.

    Thread: one state per decode; any thread.
*/
struct JpegDecodeState
{
    /** A decode of the streamBytes bytes from input's position (input borrowed).
        @param stop  when not null and set by another thread, the decode fails at the library's
                     next progress report
    */
    JpegDecodeState (juce::InputStream& input, std::int64_t streamBytes, const std::atomic<bool>* stop = nullptr);

    /** Destroys the library's object when it was made. */
    ~JpegDecodeState();

    JpegDecodeState (const JpegDecodeState&) = delete;
    JpegDecodeState& operator= (const JpegDecodeState&) = delete;

    /** Makes the library's object on this state's stream, reads the header, chooses the output
        colours (see the notes) and works out the output size at full scale.

        @param beforeHeader  when not null, called once the object is made and before the header
                             is read (to set marker processors, say); it may call into the
                             library, whose errors land here
        @returns false when the library fails, memory ran out for the source buffer, or the
                 file's size is above the pixel cap or a side above the library's limit
                 (65,500): then tooLarge is set
    */
    bool readHeader (void (*beforeHeader) (JpegDecodeState&) = nullptr);

    /** The cost rules for the header read (see the notes); sets the scan limit the progress
        monitor holds the decode to.
        @returns false when the file holds too few bytes for its blocks
    */
    bool checkCost();

    /** Starts the library's output (jpeg_start_decompress: for a file of several scans this
        reads them all) after the header and any scale are set.
        @returns false when the library fails or does not give 4 bytes a pixel
    */
    bool startOutput();

    /** Reads to the end of the compressed data (jpeg_finish_decompress), once every row is read.
        @returns false when the library fails
    */
    bool finish();

    /** The blocks of every component of the file: what its coefficients cost at 128 bytes each. */
    std::int64_t countBlocks() const noexcept;

    /** The bytes of the stream the library has taken (the end of the compressed data, once it
        has read the end marker).
    */
    std::int64_t bytesConsumed() const noexcept;

    /** True once another thread has asked the decode to stop. */
    bool stopAsked() const noexcept  { return stop != nullptr && stop->load (std::memory_order_relaxed); }

    /** The rows of the file's picture (at full scale) whose data was read before it ended, of
        its height; every row when the data did not end early. For a file of several scans, the
        rows the scan under way when the data ended had reached. Meaningful once the header is read.
    */
    TruncationRule::RowsRead rowsRead() const noexcept;

    /** The state a library object of ours belongs to. */
    static JpegDecodeState& of (j_common_ptr cinfo) noexcept;

    /** Copies numBytes from the source into dest, refilling it as needed (the truncation rule
        holds); for marker processors.
    */
    static void readSourceBytes (j_decompress_ptr cinfo, std::uint8_t* dest, std::size_t numBytes);

    /** Skips numBytes of the source (the library's skip_input_data). */
    static void skipSourceBytes (j_decompress_ptr cinfo, long numBytes);

    /** Turns a row of the library's CMYK output into opaque alpha, red, green, blue (each colour
        times the black's complement; Adobe files store every ink inverted).
    */
    static void convertInkRow (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width,
                               bool inkInverted) noexcept;

    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
    jpeg_source_mgr source;
    bool created = false;

    juce::InputStream& input;
    const std::int64_t streamBytes;     // what the stream holds from the decode's start
    const std::atomic<bool>* const stop;
    juce::HeapBlock<JOCTET> buffer;
    std::int64_t bytesRead = 0;
    bool dataEnded = false;
    int iMcuRowsAtEnd = 0;      // the iMCU rows of the scan under way when the data ended
    int maxScans;

    bool tooLarge = false;      // readHeader refused the file for its size
    bool cmyk = false;          // the library delivers C, M, Y, K
    bool inkInverted = false;   // Adobe files store 255 - ink
};
