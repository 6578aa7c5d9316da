#include "imaging/formats/JpegBandDecoder.h"

#include "imaging/formats/JpegErrorManager.h"
#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace JpegBandDecoder
{
namespace
{
    // A restart marker must stand at the start of an MCU row at least this often.
    constexpr int maxRestartPeriodRows = 4;
    constexpr int minMcuRows = 8;

    // Bands a thread, so that a slow band leaves the others work; and the fewest rows a band
    // holds, in restart periods (its neighbours' rows it decodes too cost two periods).
    constexpr int bandsPerThread = 2;
    constexpr int minBandPeriods = 8;

    struct Piece
    {
        const std::uint8_t* data;
        std::size_t size;
    };

    const std::uint8_t restartMarkers[8][2] = { { 0xff, 0xd0 }, { 0xff, 0xd1 }, { 0xff, 0xd2 }, { 0xff, 0xd3 },
                                                { 0xff, 0xd4 }, { 0xff, 0xd5 }, { 0xff, 0xd6 }, { 0xff, 0xd7 } };
    const std::uint8_t endMarker[2] = { 0xff, 0xd9 };

    /** The file's MCU grid as the library lays out a scan: one MCU a block for a scan of one
        component, else max sampling factors x 8 pixels. */
    struct Grid
    {
        int mcuWidth = 0, mcuHeight = 0;
        int mcusPerRow = 0, mcuRows = 0;
        int restartInterval = 0;
        int periodRows = 0;     // MCU rows from one row-starting restart marker to the next
    };

    Grid gridOf (const jpeg_decompress_struct& h) noexcept
    {
        Grid g;

        if (h.num_components == 1)
        {
            const auto& c = h.comp_info[0];
            g.mcuWidth = DCTSIZE * h.max_h_samp_factor / std::max (1, c.h_samp_factor);
            g.mcuHeight = DCTSIZE * h.max_v_samp_factor / std::max (1, c.v_samp_factor);
        }
        else
        {
            g.mcuWidth = DCTSIZE * h.max_h_samp_factor;
            g.mcuHeight = DCTSIZE * h.max_v_samp_factor;
        }

        if (g.mcuWidth <= 0 || g.mcuHeight <= 0)
            return {};

        g.mcusPerRow = (int) ((h.image_width + (JDIMENSION) g.mcuWidth - 1) / (JDIMENSION) g.mcuWidth);
        g.mcuRows = (int) ((h.image_height + (JDIMENSION) g.mcuHeight - 1) / (JDIMENSION) g.mcuHeight);
        g.restartInterval = (int) h.restart_interval;

        if (g.restartInterval > 0)
        {
            // The first row after row 0 whose start is a restart: rows x per row divisible by the interval.
            for (int rows = 1; rows <= maxRestartPeriodRows; ++rows)
                if (((std::int64_t) rows * g.mcusPerRow) % g.restartInterval == 0)
                {
                    g.periodRows = rows;
                    break;
                }
        }

        return g;
    }

    //==============================================================================
    /** What the walk over the file finds: the header segments a band's picture needs (the
        application and comment segments left out, but JFIF and Adobe kept, which decide the
        colour space), where the frame's height stands in them, and the restart intervals. */
    struct Layout
    {
        std::vector<std::uint8_t> header;
        std::size_t heightAt = 0;
        std::vector<Piece> intervals;
    };

    bool isDroppedSegment (int code) noexcept
    {
        return (code > JPEG_APP0 && code < JPEG_APP0 + 14) || code == JPEG_APP0 + 15 || code == JPEG_COM;
    }

    bool isFrameMarker (int code) noexcept
    {
        return code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
    }

    /** The segments from SOI to the end of SOS; returns where the scan's data begins, 0 when
        the header is not one plain frame. */
    std::size_t walkHeader (const std::uint8_t* file, std::size_t size, Layout& layout)
    {
        if (size < 4 || file[0] != 0xff || file[1] != 0xd8)
            return 0;

        layout.header.assign (file, file + 2);
        std::size_t pos = 2;
        bool sawFrame = false;

        for (;;)
        {
            if (pos >= size || file[pos] != 0xff)
                return 0;

            while (pos < size && file[pos] == 0xff)
                ++pos;

            if (pos >= size)
                return 0;

            const int code = file[pos++];

            if (code == 0x01)   // TEM stands alone
                continue;

            if (code == 0x00 || code == 0xd8 || code == 0xd9 || (code >= 0xd0 && code <= 0xd7) || pos + 2 > size)
                return 0;

            const std::size_t length = (std::size_t) file[pos] << 8 | file[pos + 1];

            if (length < 2 || length > size - pos)
                return 0;

            if (! isDroppedSegment (code))
            {
                if (isFrameMarker (code))
                {
                    if (sawFrame || length < 8)
                        return 0;

                    sawFrame = true;
                    layout.heightAt = layout.header.size() + 5;
                }

                layout.header.push_back (0xff);
                layout.header.push_back ((std::uint8_t) code);
                layout.header.insert (layout.header.end(), file + pos, file + pos + length);
            }

            pos += length;

            if (code == 0xda)
                return sawFrame ? pos : 0;
        }
    }

    /** The restart intervals of the scan from start: the markers must come in turn, and the
        end marker after the last; the pieces leave out the markers (and any fill bytes before
        them). Returns false for any other marker or a file without its end. */
    bool findIntervals (const std::uint8_t* file, std::size_t size, std::size_t start, std::size_t expected,
                        Layout& layout, std::size_t& fileEnd)
    {
        layout.intervals.clear();
        layout.intervals.reserve (expected);
        std::size_t pos = start, intervalStart = start;

        while (pos < size)
        {
            const auto* found = static_cast<const std::uint8_t*> (std::memchr (file + pos, 0xff, size - pos));

            if (found == nullptr)
                return false;

            const std::size_t markerStart = (std::size_t) (found - file);
            std::size_t next = markerStart + 1;

            while (next < size && file[next] == 0xff)
                ++next;

            if (next >= size)
                return false;

            const int code = file[next];

            if (code == 0x00)
            {
                pos = next + 1;
                continue;
            }

            const bool restart = code >= 0xd0 && code <= 0xd7;

            if (! restart && code != 0xd9)
                return false;

            if (restart && code != 0xd0 + (int) (layout.intervals.size() & 7))
                return false;

            layout.intervals.push_back ({ file + intervalStart, markerStart - intervalStart });

            if (! restart)
            {
                fileEnd = next + 1;
                return layout.intervals.size() == expected;
            }

            if (layout.intervals.size() >= expected)
                return false;

            pos = intervalStart = next + 1;
        }

        return false;
    }

    //==============================================================================
    /** Plain data for one band's decode, in the band's frame, so nothing in it is skipped by
        the library's error jump. */
    struct BandDecode
    {
        jpeg_decompress_struct cinfo;
        JpegErrorManager err;
        jpeg_source_mgr source;
        bool created = false;

        const Piece* pieces = nullptr;
        std::size_t numPieces = 0, nextPiece = 0;
        bool ranOut = false;
    };

    BandDecode& decodeOf (j_decompress_ptr cinfo)
    {
        return *static_cast<BandDecode*> (cinfo->client_data);
    }

    void initPieces (j_decompress_ptr) {}
    void termPieces (j_decompress_ptr) {}

    boolean nextPiece (j_decompress_ptr cinfo)
    {
        auto& band = decodeOf (cinfo);

        while (band.nextPiece < band.numPieces && band.pieces[band.nextPiece].size == 0)
            ++band.nextPiece;

        if (band.nextPiece < band.numPieces)
        {
            const auto& piece = band.pieces[band.nextPiece++];
            band.source.next_input_byte = piece.data;
            band.source.bytes_in_buffer = piece.size;
            return TRUE;
        }

        // Read past the end marker: the band is not what it should be.
        band.ranOut = true;
        band.source.next_input_byte = endMarker;
        band.source.bytes_in_buffer = sizeof (endMarker);
        return TRUE;
    }

    void skipPieces (j_decompress_ptr cinfo, long numBytes)
    {
        auto& source = *cinfo->src;

        while (numBytes > (long) source.bytes_in_buffer)
        {
            numBytes -= (long) source.bytes_in_buffer;
            source.bytes_in_buffer = 0;
            nextPiece (cinfo);
        }

        if (numBytes > 0)
        {
            source.next_input_byte += numBytes;
            source.bytes_in_buffer -= (size_t) numBytes;
        }
    }

    /** Which rows of the band's picture go where. */
    struct BandRows
    {
        int top = 0;                 // the picture row of the band picture's first row
        int height = 0;              // the band picture's rows
        int keepFirst = 0, keepEnd = 0;
    };

    bool decodeBand (BandDecode* band, const jpeg_decompress_struct* header, KwImageRgbaBytes* picture,
                     const BandRows* rows, std::uint8_t* scratch)
    {
        auto& cinfo = band->cinfo;

        if (setjmp (band->err.jump) != 0)
            return false;

        cinfo.err = &band->err.pub;
        jpeg_create_decompress (&cinfo);
        band->created = true;
        cinfo.client_data = band;

        band->source.init_source = initPieces;
        band->source.fill_input_buffer = nextPiece;
        band->source.skip_input_data = skipPieces;
        band->source.resync_to_restart = jpeg_resync_to_restart;
        band->source.term_source = termPieces;
        band->source.next_input_byte = nullptr;
        band->source.bytes_in_buffer = 0;
        cinfo.src = &band->source;

        jpeg_read_header (&cinfo, TRUE);
        cinfo.jpeg_color_space = header->jpeg_color_space;
        cinfo.out_color_space = JCS_EXT_ARGB;
        jpeg_start_decompress (&cinfo);

        if ((int) cinfo.output_width != picture->getWidth() || (int) cinfo.output_height != rows->height
             || cinfo.output_components != 4)
            return false;

        constexpr int maxRowsPerCall = 16;
        JSAMPROW out[maxRowsPerCall];

        while (cinfo.output_scanline < cinfo.output_height)
        {
            const int first = (int) cinfo.output_scanline;
            const int count = std::min (maxRowsPerCall, rows->height - first);

            for (int i = 0; i < count; ++i)
            {
                const int y = rows->top + first + i;
                out[i] = y >= rows->keepFirst && y < rows->keepEnd ? picture->getRowPointer (y) : scratch;
            }

            if (jpeg_read_scanlines (&cinfo, out, (JDIMENSION) count) == 0)
                return false;
        }

        jpeg_finish_decompress (&cinfo);
        return band->err.pub.num_warnings == 0 && ! band->ranOut;
    }

    /** One band: its pieces (header with the band's height, intervals, restart markers
        numbered from RST0, end marker) through its own decompressor. */
    bool decodeBandRows (const Layout& layout, const Grid& grid, const jpeg_decompress_struct& header,
                         KwImageRgbaBytes& picture, int firstRow, int endRow) noexcept
    {
        const int height = picture.getHeight();
        const int period = grid.periodRows;

        // One restart period of neighbouring rows above and below, decoded and dropped.
        const int decodeFirst = firstRow > 0 ? firstRow - period : 0;
        const int decodeEnd = endRow < grid.mcuRows ? std::min (grid.mcuRows, endRow + period) : grid.mcuRows;

        BandRows rows;
        rows.top = decodeFirst * grid.mcuHeight;
        rows.height = std::min (height, decodeEnd * grid.mcuHeight) - rows.top;
        rows.keepFirst = firstRow * grid.mcuHeight;
        rows.keepEnd = std::min (height, endRow * grid.mcuHeight);

        const auto mcuOf = [&] (int row) { return (std::size_t) row * (std::size_t) grid.mcusPerRow; };
        const std::size_t firstInterval = mcuOf (decodeFirst) / (std::size_t) grid.restartInterval;
        const std::size_t endInterval = decodeEnd == grid.mcuRows ? layout.intervals.size()
                                                                  : mcuOf (decodeEnd) / (std::size_t) grid.restartInterval;

        try
        {
            std::vector<std::uint8_t> bandHeader (layout.header);
            bandHeader[layout.heightAt] = (std::uint8_t) (rows.height >> 8);
            bandHeader[layout.heightAt + 1] = (std::uint8_t) rows.height;

            std::vector<Piece> pieces;
            pieces.reserve (2 * (endInterval - firstInterval) + 2);
            pieces.push_back ({ bandHeader.data(), bandHeader.size() });

            for (std::size_t i = firstInterval; i < endInterval; ++i)
            {
                pieces.push_back (layout.intervals[i]);

                if (i + 1 < endInterval)
                    pieces.push_back ({ restartMarkers[(i - firstInterval) & 7], 2 });
            }

            pieces.push_back ({ endMarker, sizeof (endMarker) });

            std::unique_ptr<BandDecode> band (new BandDecode());
            std::unique_ptr<std::uint8_t[]> scratch (new std::uint8_t[(std::size_t) picture.getWidth() * 4]);
            band->err.setUp();
            band->pieces = pieces.data();
            band->numPieces = pieces.size();

            const bool decoded = decodeBand (band.get(), &header, &picture, &rows, scratch.get());

            if (band->created)
                jpeg_destroy_decompress (&band->cinfo);

            return decoded;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }
}

bool suits (const jpeg_decompress_struct& h, std::int64_t minimumPixels) noexcept
{
    if (h.progressive_mode || h.arith_code || h.data_precision != 8 || h.out_color_space != JCS_EXT_ARGB
         || h.output_width != h.image_width || h.output_height != h.image_height
         || ! (h.num_components == 1 || (h.num_components == 3 && h.comps_in_scan == 3)))
        return false;

    if ((std::int64_t) h.image_width * (std::int64_t) h.image_height < minimumPixels)
        return false;

    const auto grid = gridOf (h);
    return grid.periodRows > 0 && grid.mcuRows >= minMcuRows;
}

bool decode (const std::uint8_t* file, std::size_t size, const jpeg_decompress_struct& header,
             KwImageRgbaBytes& picture, std::size_t& fileEnd)
{
    if (! suits (header, 0) || picture.getWidth() != (int) header.output_width || picture.getHeight() != (int) header.output_height)
        return false;

    const auto grid = gridOf (header);
    const auto totalMcus = (std::size_t) grid.mcusPerRow * (std::size_t) grid.mcuRows;
    const auto expectedIntervals = (totalMcus + (std::size_t) grid.restartInterval - 1) / (std::size_t) grid.restartInterval;

    Layout layout;

    try
    {
        const auto scanStart = walkHeader (file, size, layout);

        if (scanStart == 0 || ! findIntervals (file, size, scanStart, expectedIntervals, layout, fileEnd))
            return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    // Bands of whole restart periods, two a thread, none too short to be worth its neighbours.
    const int periods = (grid.mcuRows + grid.periodRows - 1) / grid.periodRows;
    const int wanted = std::max (1, ParallelRows::defaultBandCount() * bandsPerThread);
    const int periodsPerBand = std::max (minBandPeriods, (periods + wanted - 1) / wanted);
    const int bandRows = periodsPerBand * grid.periodRows;
    const int numBands = (grid.mcuRows + bandRows - 1) / bandRows;

    std::vector<char> decoded ((std::size_t) numBands, 0);

    ParallelRows::runTasks (numBands, [&] (int b)
    {
        decoded[(std::size_t) b] = decodeBandRows (layout, grid, header, picture, b * bandRows,
                                                   std::min (grid.mcuRows, (b + 1) * bandRows)) ? 1 : 0;
    });

    return std::all_of (decoded.begin(), decoded.end(), [] (char ok) { return ok != 0; });
}
}
