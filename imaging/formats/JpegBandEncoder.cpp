#include "imaging/formats/JpegBandEncoder.h"

#include "imaging/formats/JpegErrorManager.h"
#include "imaging/formats/JpegHuffmanCoding.h"
#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

// The library's module interfaces: the band encoder takes each MCU's quantised blocks from the
// library in place of its entropy coder (see captureMcu).
#include <jpegint.h>

namespace JpegBandEncoder
{
namespace
{
    using namespace JpegHuffmanCoding;

    // The file is YCbCr with chroma halved both ways: an MCU covers 16 x 16 pixels.
    constexpr int mcuSide = 16;

    // About this many pixels a band: small enough to spread a picture over the cores and to
    // follow a painter's blocks of rows, large enough that a band's set-up does not count.
    constexpr int pixelsPerBand = 1 << 18;

    // Bands coded before their bytes are written: bounds the coded bytes held at once.
    constexpr int bandsPerRoundPerThread = 4;

    constexpr int maxComponents = 4;

    /** The zig-zag order: the k-th coefficient of a block's scan is at natural position zigZag[k]. */
    constexpr std::uint8_t zigZag[64] =
    {
         0,  1,  8, 16,  9,  2,  3, 10, 17, 24, 32, 25, 18, 11,  4,  5,
        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,  6,  7, 14, 21, 28,
        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63
    };

    /** Bit k of entry [i][bits] is set when bit (bits >> j & 1) of byte i, standing for the
        block's natural position 8 i + j, is the k-th of the zig-zag scan. */
    struct ZigZagBits
    {
        std::uint64_t fromByte[8][256];

        ZigZagBits() noexcept
        {
            int scanIndexOf[64] = {};

            for (int k = 0; k < 64; ++k)
                scanIndexOf[zigZag[k]] = k;

            for (int i = 0; i < 8; ++i)
                for (int bits = 0; bits < 256; ++bits)
                {
                    std::uint64_t mask = 0;

                    for (int j = 0; j < 8; ++j)
                        if ((bits >> j & 1) != 0)
                            mask |= std::uint64_t (1) << scanIndexOf[8 * i + j];

                    fromByte[i][bits] = mask;
                }
        }
    };

    const ZigZagBits zigZagBits;

    /** Bit k set when the k-th value of the block's zig-zag scan is not zero. */
    inline std::uint64_t nonZeroInZigZagOrder (const JCOEF* __restrict block) noexcept
    {
        std::uint64_t natural = 0;

       #if defined (__SSE2__)
        const __m128i zero = _mm_setzero_si128();

        for (int i = 0; i < 4; ++i)
        {
            const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (block + 16 * i));
            const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (block + 16 * i + 8));
            const __m128i isZero = _mm_packs_epi16 (_mm_cmpeq_epi16 (a, zero), _mm_cmpeq_epi16 (b, zero));
            natural |= (std::uint64_t) (~_mm_movemask_epi8 (isZero) & 0xffff) << (16 * i);
        }
       #else
        for (int n = 0; n < 64; ++n)
            natural |= (std::uint64_t) (block[n] != 0) << n;
       #endif

        std::uint64_t scan = 0;

        for (int i = 0; i < 8; ++i)
            scan |= zigZagBits.fromByte[i][(natural >> (8 * i)) & 0xff];

        return scan;
    }

    // What baseline Huffman coding can hold: DC differences of 11 bits, AC values of 10.
    constexpr int maxDcSize = 11;
    constexpr int maxAcSize = 10;

    //==============================================================================
    /** A band's symbols, kept from the first step to the second, in chunks of plain memory
        (filled from inside the library, where nothing may throw; never moved once written). */
    struct BandSymbols
    {
        static constexpr std::size_t entriesPerChunk = 16384;

        struct Chunk
        {
            Chunk* next;
            std::size_t used;
            Entry entries[entriesPerChunk];
        };

        Chunk* first = nullptr;
        Chunk* last = nullptr;
        Counts counts;

        BandSymbols() = default;
        BandSymbols (const BandSymbols&) = delete;
        BandSymbols& operator= (const BandSymbols&) = delete;
        ~BandSymbols() { release(); }

        void release() noexcept
        {
            while (first != nullptr)
                std::free (std::exchange (first, first->next));

            last = nullptr;
        }

        /** Where the next count entries (at most a chunk's) go; null when memory runs out. */
        Entry* room (std::size_t count) noexcept
        {
            if (last != nullptr && last->used + count <= entriesPerChunk)
                return last->entries + last->used;

            auto* chunk = static_cast<Chunk*> (std::malloc (sizeof (Chunk)));

            if (chunk == nullptr)
                return nullptr;

            chunk->next = nullptr;
            chunk->used = 0;
            (last != nullptr ? last->next : first) = chunk;
            last = chunk;
            return chunk->entries;
        }

        /** The entries up to end (in the room given last) are filled. */
        void filledUpTo (const Entry* end) noexcept  { last->used = (std::size_t) (end - last->entries); }
    };

    //==============================================================================
    /** The library's settings for every compressor of a file: the defaults (YCbCr, chroma halved
        both ways, the standard tables scaled to the quality), float DCT. */
    void configure (jpeg_compress_struct& cinfo, int width, int height, int quality)
    {
        cinfo.image_width = (JDIMENSION) width;
        cinfo.image_height = (JDIMENSION) height;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_XRGB;   // rows are alpha, red, green, blue; the library skips the first byte
        jpeg_set_defaults (&cinfo);
        cinfo.write_JFIF_header = FALSE;
        cinfo.dct_method = JDCT_FLOAT;
        cinfo.optimize_coding = FALSE;
        jpeg_set_quality (&cinfo, quality, TRUE);
    }

    //==============================================================================
    /** Plain data for one band's first step, in the band's frame, so nothing in it is skipped by
        the library's error jump. */
    struct BandCapture
    {
        jpeg_compress_struct cinfo;
        JpegErrorManager err;
        jpeg_destination_mgr dest;
        JOCTET discarded[4096];
        bool created = false;

        PixelRows::Source* rows = nullptr;
        std::uint8_t* scratch = nullptr;
        int firstRow = 0, endRow = 0;
        int quality = 85;

        BandSymbols* symbols = nullptr;
        int dcTable[maxComponents] = {};       // per scan component: lumaDc or chromaDc
        int lastDc[maxComponents] = {};
        int mcusPerRow = 0, mcusLeftInRow = 0;
        int mcuRow = 0, lastMcuRow = 0;        // in the whole picture
        bool outOfMemory = false, badCoefficient = false, rowMissing = false;
    };

    BandCapture& captureOf (j_compress_ptr cinfo)
    {
        return *static_cast<BandCapture*> (cinfo->client_data);
    }

    // The library writes its headers; the band needs none of them.
    void initDiscard (j_compress_ptr cinfo)
    {
        auto& band = captureOf (cinfo);
        band.dest.next_output_byte = band.discarded;
        band.dest.free_in_buffer = sizeof (band.discarded);
    }

    boolean emptyDiscard (j_compress_ptr cinfo)
    {
        initDiscard (cinfo);
        return TRUE;
    }

    void termDiscard (j_compress_ptr) {}

    void fail (j_compress_ptr cinfo, bool& reason)
    {
        reason = true;
        cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));
    }

    /** One block's symbols: the DC difference, then the AC values in zig-zag order as runs of
        zeros and sizes, ended by EOB unless the last value is not zero. */
    inline bool addBlock (const JCOEF* __restrict block, int dcTableIndex, int& lastDc, Entry*& outEntry,
                          std::uint64_t (&counts)[numTables][256]) noexcept
    {
        Entry* __restrict out = outEntry;
        const int acTableIndex = dcTableIndex + 1;

        const int difference = block[0] - lastDc;
        lastDc = block[0];
        const int dcSize = sizeOf (difference);

        if (dcSize > maxDcSize)
            return false;

        *out++ = symbolEntry (dcTableIndex, dcSize, extraBitsOf (difference, dcSize));
        ++counts[dcTableIndex][dcSize];

        // Which AC values of the zig-zag scan are not zero, one bit each: the loop below visits only those.
        std::uint64_t nonZero = nonZeroInZigZagOrder (block) & ~std::uint64_t (1);

        int last = 0;

        while (nonZero != 0)
        {
            const int k = __builtin_ctzll (nonZero);
            nonZero &= nonZero - 1;
            int run = k - last - 1;
            last = k;

            for (; run > 15; run -= 16)
            {
                *out++ = symbolEntry (acTableIndex, 0xf0, 0);
                ++counts[acTableIndex][0xf0];
            }

            const int value = block[zigZag[k]];
            const int size = sizeOf (value);

            if (size > maxAcSize)
                return false;

            const int symbol = run << 4 | size;
            *out++ = symbolEntry (acTableIndex, symbol, extraBitsOf (value, size));
            ++counts[acTableIndex][symbol];
        }

        if (last < 63)
        {
            *out++ = symbolEntry (acTableIndex, 0, 0);
            ++counts[acTableIndex][0];
        }

        outEntry = out;
        return true;
    }

    /** Takes the place of the library's entropy coder: the MCU's quantised blocks become
        symbols, and every MCU row but the picture's last ends in a restart marker. */
    boolean captureMcu (j_compress_ptr cinfo, JBLOCKROW* mcu)
    {
        auto& band = captureOf (cinfo);
        auto& symbols = *band.symbols;

        // At most 64 entries a block (a DC and 63 AC symbols), and a restart marker.
        Entry* out = symbols.room ((std::size_t) cinfo->blocks_in_MCU * 64 + 1);

        if (out == nullptr)
            fail (cinfo, band.outOfMemory);

        for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
        {
            const int c = cinfo->MCU_membership[b];

            if (! addBlock (mcu[b][0], band.dcTable[c], band.lastDc[c], out, symbols.counts.counts))
                fail (cinfo, band.badCoefficient);
        }

        if (--band.mcusLeftInRow == 0)
        {
            band.mcusLeftInRow = band.mcusPerRow;

            if (band.mcuRow < band.lastMcuRow)
            {
                *out++ = restartEntry (band.mcuRow & 7);

                for (auto& dc : band.lastDc)
                    dc = 0;
            }

            ++band.mcuRow;
        }

        symbols.filledUpTo (out);
        return TRUE;
    }

    void finishNothing (j_compress_ptr) {}

    /** The first step of one band: its rows through the library, its symbols kept. Returns
        false with a reason set in the capture when it fails. */
    bool captureBand (BandCapture* band)
    {
        auto& cinfo = band->cinfo;

        if (setjmp (band->err.jump) != 0)
            return false;

        cinfo.err = &band->err.pub;
        jpeg_create_compress (&cinfo);
        band->created = true;
        cinfo.client_data = band;

        band->dest.init_destination = initDiscard;
        band->dest.empty_output_buffer = emptyDiscard;
        band->dest.term_destination = termDiscard;
        cinfo.dest = &band->dest;

        configure (cinfo, band->rows->getWidth(), band->endRow - band->firstRow, band->quality);
        jpeg_start_compress (&cinfo, TRUE);

        // The library has set up its coder for this pass; from here on its MCUs come to us.
        cinfo.entropy->encode_mcu = captureMcu;
        cinfo.entropy->finish_pass = finishNothing;

        for (int c = 0; c < cinfo.comps_in_scan && c < maxComponents; ++c)
            band->dcTable[c] = cinfo.cur_comp_info[c]->dc_tbl_no == 0 ? lumaDc : chromaDc;

        band->mcusPerRow = (int) cinfo.MCUs_per_row;
        band->mcusLeftInRow = band->mcusPerRow;

        for (int y = band->firstRow; y < band->endRow; ++y)
        {
            JSAMPROW row = const_cast<JSAMPROW> (band->rows->getRow (y, band->scratch));

            if (row == nullptr)
            {
                band->rowMissing = true;
                return false;
            }

            jpeg_write_scanlines (&cinfo, &row, 1);
        }

        jpeg_finish_compress (&cinfo);
        return true;
    }

    /** One band's whole first step, with its own compressor and scratch row. */
    Status captureBandRows (PixelRows::Source& rows, int firstRow, int endRow, int quality, int lastMcuRow,
                            BandSymbols& symbols) noexcept
    {
        std::unique_ptr<BandCapture> band (new (std::nothrow) BandCapture());
        std::unique_ptr<std::uint8_t[]> scratch (new (std::nothrow) std::uint8_t[(std::size_t) rows.getWidth() * 4]);

        if (band == nullptr || scratch == nullptr)
            return Status::outOfMemory;

        band->err.setUp();
        band->rows = &rows;
        band->scratch = scratch.get();
        band->firstRow = firstRow;
        band->endRow = endRow;
        band->quality = quality;
        band->symbols = &symbols;
        band->mcuRow = firstRow / mcuSide;
        band->lastMcuRow = lastMcuRow;

        const bool captured = captureBand (band.get());

        if (band->created)
            jpeg_destroy_compress (&band->cinfo);

        if (captured)
            return Status::written;

        if (band->rowMissing)
            return Status::rowsMissing;

        // The library fails only when its own memory runs out (its settings are always sound).
        return band->badCoefficient ? Status::refused : Status::outOfMemory;
    }

    //==============================================================================
    /** The bytes in front of the bands, gathered and handed to the stream in pieces: a kept
        marker's payload goes from where it is straight to the stream.
    */
    class HeaderWriter
    {
    public:
        explicit HeaderWriter (juce::OutputStream& outToUse) : out (outToUse) {}

        void byte (int b)     { bytes.push_back ((std::uint8_t) b); }
        void word (int w)     { byte (w >> 8); byte (w & 0xff); }
        void marker (int m)   { byte (0xff); byte (m); }

        void segment (int code, int payloadBytes)
        {
            marker (code);
            word (payloadBytes + 2);
        }

        /** Writes what was gathered, then numBytes of data. @returns false when a write failed */
        bool flush (const std::uint8_t* data = nullptr, std::size_t numBytes = 0)
        {
            ok = ok && out.write (bytes.data(), bytes.size()) && (numBytes == 0 || out.write (data, numBytes));
            bytes.clear();
            return ok;
        }

    private:
        juce::OutputStream& out;
        std::vector<std::uint8_t> bytes;
        bool ok = true;
    };

    /** Writes the file's header to out.
        @returns Status::refused for a kept marker too long for a segment (nothing written), or
                 Status::writeFailed
    */
    Status writeHeader (const jpeg_compress_struct& cinfo, const Settings& settings, const Table (&tables)[numTables],
                        juce::OutputStream& out)
    {
        for (int i = 0; i < settings.numMarkers; ++i)
            if (settings.markers[i].length > 65533)
                return Status::refused;

        HeaderWriter w (out);
        w.marker (0xd8);

        if (settings.jfifHeader)
        {
            w.segment (0xe0, 14);

            for (const char c : { 'J', 'F', 'I', 'F', '\0' })
                w.byte (c);

            w.byte (1);     // version 1.01
            w.byte (1);
            w.byte (1);     // dots per inch
            w.word ((int) settings.dpiX);
            w.word ((int) settings.dpiY);
            w.byte (0);     // no thumbnail
            w.byte (0);
        }

        for (int i = 0; i < settings.numMarkers; ++i)
        {
            const auto& m = settings.markers[i];
            w.segment (m.code, (int) m.length);

            if (! w.flush (m.data, m.length))
                return Status::writeFailed;
        }

        // The quantisation tables the components use, each once, in the components' order.
        bool tableWritten[NUM_QUANT_TBLS] = {};
        bool baseline = true;

        for (int c = 0; c < cinfo.num_components; ++c)
        {
            const int t = cinfo.comp_info[c].quant_tbl_no;

            if (tableWritten[t])
                continue;

            tableWritten[t] = true;
            const auto& table = *cinfo.quant_tbl_ptrs[t];
            bool wide = false;

            for (int k = 0; k < DCTSIZE2; ++k)
                wide = wide || table.quantval[k] > 255;

            baseline = baseline && ! wide;
            w.segment (0xdb, 1 + DCTSIZE2 * (wide ? 2 : 1));
            w.byte ((wide ? 0x10 : 0) | t);

            for (int k = 0; k < DCTSIZE2; ++k)
            {
                const int q = table.quantval[zigZag[k]];

                if (wide)
                    w.word (q);
                else
                    w.byte (q);
            }
        }

        w.segment (baseline ? 0xc0 : 0xc1, 6 + 3 * cinfo.num_components);
        w.byte (8);
        w.word ((int) cinfo.image_height);
        w.word ((int) cinfo.image_width);
        w.byte (cinfo.num_components);

        for (int c = 0; c < cinfo.num_components; ++c)
        {
            const auto& comp = cinfo.comp_info[c];
            w.byte (comp.component_id);
            w.byte (comp.h_samp_factor << 4 | comp.v_samp_factor);
            w.byte (comp.quant_tbl_no);
        }

        for (int t = 0; t < numTables; ++t)
        {
            const auto& table = tables[t];
            w.segment (0xc4, 17 + table.numSymbols);
            w.byte ((t % 2 == 0 ? 0x00 : 0x10) | t / 2);

            for (int length = 1; length <= 16; ++length)
                w.byte (table.codesOfLength[length]);

            for (int i = 0; i < table.numSymbols; ++i)
                w.byte (table.symbols[i]);
        }

        // One MCU row a restart interval.
        const int mcusPerRow = ((int) cinfo.image_width + mcuSide - 1) / mcuSide;
        w.segment (0xdd, 2);
        w.word (mcusPerRow);

        w.segment (0xda, 4 + 2 * cinfo.num_components);
        w.byte (cinfo.num_components);

        for (int c = 0; c < cinfo.num_components; ++c)
        {
            const int tables01 = cinfo.comp_info[c].dc_tbl_no == 0 ? 0x00 : 0x11;
            w.byte (cinfo.comp_info[c].component_id);
            w.byte (tables01);
        }

        w.byte (0);     // spectral selection 0 to 63, no successive approximation
        w.byte (63);
        w.byte (0);

        return w.flush() ? Status::written : Status::writeFailed;
    }

    /** The template compressor: the settings every band uses, read for the file's header. */
    struct TemplateCompressor
    {
        jpeg_compress_struct cinfo;
        JpegErrorManager err;
        bool created = false;
    };

    bool makeTemplate (TemplateCompressor* t, int width, int height, int quality)
    {
        if (setjmp (t->err.jump) != 0)
            return false;

        t->cinfo.err = &t->err.pub;
        jpeg_create_compress (&t->cinfo);
        t->created = true;
        configure (t->cinfo, width, height, quality);

        // The library's default layout is the one the bands and the header assume.
        const auto* comps = t->cinfo.comp_info;
        return t->cinfo.num_components == 3
                && comps[0].h_samp_factor == 2 && comps[0].v_samp_factor == 2
                && comps[1].h_samp_factor == 1 && comps[1].v_samp_factor == 1
                && comps[2].h_samp_factor == 1 && comps[2].v_samp_factor == 1
                && comps[0].dc_tbl_no == 0 && comps[1].dc_tbl_no == 1 && comps[2].dc_tbl_no == 1;
    }

    //==============================================================================
    /** The first step of every band, in parallel: all at once for a whole picture, or in groups
        as a painter finishes their rows. */
    Status captureAllBands (PixelRows::Source& rows, int bandRows, int quality, std::vector<BandSymbols>& bands)
    {
        const int height = rows.getHeight();
        const int numBands = (int) bands.size();
        const int lastMcuRow = (height - 1) / mcuSide;
        std::vector<Status> results (bands.size(), Status::written);

        auto captureOne = [&] (int b)
        {
            results[(std::size_t) b] = captureBandRows (rows, b * bandRows, std::min (height, (b + 1) * bandRows),
                                                        quality, lastMcuRow, bands[(std::size_t) b]);
        };

        if (! rows.givesMadeRowsToSeveralThreads())
        {
            // Rows that come one at a time, in order, on this thread.
            for (int b = 0; b < numBands; ++b)
                captureOne (b);
        }
        else
        {
            // Every band whose rows are made, then the next ones as they are made.
            for (int next = 0; next < numBands;)
            {
                const int needed = std::min (height, (next + 1) * bandRows);
                const int made = rows.waitForRows (needed);

                if (made < needed)
                    return Status::rowsMissing;

                const int ready = made >= height ? numBands : made / bandRows;

                if (! ParallelRows::runTasks (ready - next, [&] (int b) { captureOne (next + b); }))
                    return Status::outOfMemory;

                next = ready;
            }
        }

        for (const auto status : results)
            if (status != Status::written)
                return status;

        return Status::written;
    }

    /** A band's second step: its symbols written with the file's codes. */
    struct CodedBand
    {
        Bytes bytes;
        bool ok = false;
    };
}

int rowsPerBand (int width, int) noexcept
{
    const int mcuRows = std::max (1, pixelsPerBand / (std::max (1, width) * mcuSide));
    return mcuRows * mcuSide;
}

Status encode (PixelRows::Source& rows, const Settings& settings, juce::OutputStream& out)
{
    const int width = rows.getWidth(), height = rows.getHeight();

    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return Status::refused;

    const int quality = juce::jlimit (1, 100, settings.quality);

    std::unique_ptr<TemplateCompressor> templ (new (std::nothrow) TemplateCompressor());

    if (templ == nullptr)
        return Status::outOfMemory;

    templ->err.setUp();
    Status status = Status::written;

    try
    {
        const int bandRows = rowsPerBand (width, height);
        const int numBands = (height + bandRows - 1) / bandRows;
        std::vector<BandSymbols> bands ((std::size_t) numBands);

        status = captureAllBands (rows, bandRows, quality, bands);

        if (status == Status::written)
        {
            Counts counts;

            for (const auto& band : bands)
                counts.add (band.counts);

            Table tables[numTables];
            Codes codes[numTables];

            for (int t = 0; t < numTables; ++t)
            {
                tables[t] = optimalTable (counts.counts[t]);
                codes[t] = codesOf (tables[t]);
            }

            const bool made = makeTemplate (templ.get(), width, height, quality);

            if (! made)
                status = Status::outOfMemory;
            else
                status = writeHeader (templ->cinfo, settings, tables, out);

            // The second step in rounds: a round's bands are coded in parallel, then written in order.
            const int perRound = std::max (1, ParallelRows::defaultBandCount() * bandsPerRoundPerThread);

            for (int roundStart = 0; status == Status::written && roundStart < numBands; roundStart += perRound)
            {
                const int roundBands = std::min (perRound, numBands - roundStart);
                std::vector<CodedBand> coded ((std::size_t) roundBands);

                const bool roundCoded = ParallelRows::runTasks (roundBands, [&] (int b)
                {
                    auto& band = bands[(std::size_t) (roundStart + b)];
                    auto& result = coded[(std::size_t) b];

                    BandWriter writer (codes, result.bytes);
                    result.ok = true;

                    for (auto* chunk = band.first; chunk != nullptr && result.ok; chunk = chunk->next)
                        result.ok = writer.write (chunk->entries, chunk->used);

                    result.ok = result.ok && writer.finish();
                    band.release();
                });

                // A band whose coding ran out of memory may say ok for the bytes it had made.
                if (! roundCoded)
                    status = Status::outOfMemory;

                for (const auto& band : coded)
                {
                    if (status != Status::written)
                        break;

                    if (! band.ok)
                        status = Status::outOfMemory;
                    else if (! out.write (band.bytes.data(), band.bytes.size()))
                        status = Status::writeFailed;
                }
            }

            const std::uint8_t end[] = { 0xff, 0xd9 };

            if (status == Status::written && ! out.write (end, sizeof (end)))
                status = Status::writeFailed;

            if (status == Status::written)
                out.flush();
        }
    }
    catch (const std::bad_alloc&)
    {
        status = Status::outOfMemory;
    }

    if (templ->created)
        jpeg_destroy_compress (&templ->cinfo);

    return status;
}
}
