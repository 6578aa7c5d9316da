/*
 * Builds whole picture files in memory as byte vectors, some claiming far more than they hold and
 * some valid but highly compressed. Most TIFF makers describe a picture as directory entries plus
 * a data block and let one writer lay them out; the directory-first maker must work out its own
 * offsets. The PNG makers share one streaming deflate routine, while the GIF, JPEG and JRA makers
 * write their headers and codes directly. No state is kept between calls, so the same arguments
 * give the same bytes.
 */
#include "support/HostileFiles.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

namespace HostileFiles
{
namespace
{
    // Low byte first, as TIFF's "II" order and GIF need; bits above the sixteenth are dropped, so
    // 0x1234 becomes 34 12.
    void put16 (Bytes& out, std::uint32_t v) { out.push_back ((std::uint8_t) v); out.push_back ((std::uint8_t) (v >> 8)); }
    void put32 (Bytes& out, std::uint32_t v) { put16 (out, v & 0xffff); put16 (out, v >> 16); }

    constexpr std::uint16_t shortType = 3, longType = 4;
    // Four bytes of signature and a four-byte directory offset come first, so data begins at 8.
    // Entries that point into the data count from here.
    constexpr std::uint32_t dataStart = 8;

    /** The entries of an 8-bit RGB picture stored in strips (offsets and counts given). */
    std::vector<Entry> rgbEntries (std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                                   std::uint32_t rowsPerStrip, Entry offsets, Entry counts)
    {
        // BitsPerSample is given once so that it fits inside its entry; three SHORTs would take
        // six bytes and need a place elsewhere in the file.
        return { { 256, longType, 1, width }, { 257, longType, 1, height }, { 258, shortType, 1, 8 },
                 { 259, shortType, 1, compression }, { 262, shortType, 1, 2 }, offsets,
                 { 277, shortType, 1, 3 }, { 278, longType, 1, rowsPerStrip }, counts };
    }
}

Bytes tiff (std::vector<Entry> entries, const Bytes& data)
{
    // TIFF wants tags in ascending order, so callers may list entries in any order. The vector is
    // a copy, and the caller's own is left as it was.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.tag < b.tag; });

    Bytes out = { 'I', 'I', 42, 0 };
    // The directory follows the data: with 100 data bytes it starts at 108.
    put32 (out, dataStart + (std::uint32_t) data.size());
    out.insert (out.end(), data.begin(), data.end());
    put16 (out, (std::uint32_t) entries.size());

    for (const auto& e : entries)
    {
        put16 (out, e.tag);
        put16 (out, e.type);
        put32 (out, e.count);

        // A lone SHORT sits in the first two bytes of the four-byte value field, and the other two
        // are padding. Each entry thus takes 12 bytes.
        if (e.type == shortType && e.count == 1)
        {
            put16 (out, e.value);
            put16 (out, 0);
        }
        else
        {
            put32 (out, e.value);
        }
    }

    // A next-directory offset of zero ends the chain.
    put32 (out, 0);
    return out;
}

Bytes tiffClaimingRawRows (std::uint32_t side, std::uint32_t dataBytes)
{
    return tiffClaimingRawRows (side, side, dataBytes);
}

Bytes tiffClaimingRawRows (std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes)
{
    // RowsPerStrip equals the height, which makes it a single strip. Its byte count is the true
    // dataBytes, not the size implied: 1000 x 1000 implies 3,000,000 bytes even when only 16 are
    // there.
    return tiff (rgbEntries (width, height, 1, height, { 273, longType, 1, dataStart }, { 279, longType, 1, dataBytes }),
                  Bytes (dataBytes, 0x55));
}

Bytes tiffStripsBeyondTheEnd (std::uint32_t rows, bool packBits)
{
    const std::uint32_t width = 64, rowBytes = width * 3;

    // The one real strip: a grey row, stored plain or as PackBits literal runs of 96 bytes.
    Bytes strip;

    if (packBits)
        for (int run = 0; run < 2; ++run)
        {
            // A PackBits header n below 128 announces n + 1 literal bytes, so 95 covers 96. Two
            // runs make the 192-byte row, and the packed strip is 194 bytes long.
            strip.push_back (95);
            strip.insert (strip.end(), 96, 0x80);
        }
    else
        strip.assign (rowBytes, 0x80);

    // Data: the strip, then the offset and byte count arrays. Every strip after the first
    // points far beyond the end of the file.
    Bytes data = strip;
    const auto offsetsAt = dataStart + (std::uint32_t) data.size();
    Bytes arrays;

    // Strip 1 is placed at 0x100000 + 192. The plain file grows by eight bytes a row, so that lies
    // past the end only while rows stays below about 131,000.
    for (std::uint32_t i = 0; i < rows; ++i)
        put32 (arrays, i == 0 ? dataStart : 0x100000 + i * rowBytes);

    // For 10 uncompressed rows the offsets array is at 8 + 192 = 200 and the counts array at 200 +
    // 40 = 240.
    const auto countsAt = offsetsAt + (std::uint32_t) arrays.size();

    for (std::uint32_t i = 0; i < rows; ++i)
        put32 (arrays, (std::uint32_t) strip.size());

    data.insert (data.end(), arrays.begin(), arrays.end());

    // A single value is stored in the entry itself.
    const Entry offsets { 273, longType, rows, rows == 1 ? dataStart : offsetsAt };
    const Entry counts { 279, longType, rows, rows == 1 ? (std::uint32_t) strip.size() : countsAt };
    return tiff (rgbEntries (width, rows, packBits ? 32773 : 1, 1, offsets, counts), data);
}

Bytes tiffNoiseUnderCompression (std::uint16_t compression, std::uint32_t dataBytes)
{
    Bytes noise (dataBytes);
    // A fixed seed makes the noise the same on every run. The top byte is taken because the low
    // bits of such a generator repeat after short periods.
    std::uint32_t state = 12345;

    for (auto& b : noise)
    {
        state = state * 1103515245u + 12345u;
        b = (std::uint8_t) (state >> 24);
    }

    return tiff (rgbEntries (64, 64, compression, 64, { 273, longType, 1, dataStart }, { 279, longType, 1, dataBytes }),
                  noise);
}

Bytes tiffDirectoryFirst (std::uint32_t side, bool tiled)
{
    const std::uint32_t block = 16;
    // For side 32 this gives 4 tiles of 768 bytes or 2 strips of 1536. The side must be at least
    // 32 because a single strip or tile would need its offset and count inside the entries, not in
    // arrays.
    const std::uint32_t count = tiled ? (side / block) * (side / block) : side / block;
    const std::uint32_t blockBytes = block * (tiled ? block : side) * 3;

    std::vector<Entry> entries = { { 256, longType, 1, side }, { 257, longType, 1, side }, { 258, shortType, 1, 8 },
                                   { 259, shortType, 1, 1 }, { 262, shortType, 1, 2 }, { 277, shortType, 1, 3 } };
    // The final number of entries is needed before they are all added, since their values depend
    // on the directory's length. A tag added to either layout must be counted here too.
    const auto arraysEntries = entries.size() + (tiled ? 4u : 3u);
    // Directory layout: a two-byte entry count, 12 bytes an entry and a four-byte next offset.
    // Tiled with side 32, the offsets land at 8 + 2 + 120 + 4 = 134, the counts at 150 and the
    // pixels at 166.
    const auto offsetsAt = dataStart + 2 + (std::uint32_t) arraysEntries * 12 + 4;
    const auto countsAt = offsetsAt + count * 4;
    const auto pixelsAt = countsAt + count * 4;

    if (tiled)
        entries.insert (entries.end(), { { 322, longType, 1, block }, { 323, longType, 1, block },
                                         { 324, longType, count, offsetsAt }, { 325, longType, count, countsAt } });
    else
        entries.insert (entries.end(), { { 273, longType, count, offsetsAt }, { 278, longType, 1, block },
                                         { 279, longType, count, countsAt } });

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.tag < b.tag; });

    Bytes out = { 'I', 'I', 42, 0 };
    put32 (out, dataStart);
    put16 (out, (std::uint32_t) entries.size());

    for (const auto& e : entries)
    {
        put16 (out, e.tag);
        put16 (out, e.type);
        put32 (out, e.count);

        // Every SHORT entry here has a count of 1, so the type alone decides the form.
        if (e.type == shortType)
        {
            put16 (out, e.value);
            put16 (out, 0);
        }
        else
        {
            put32 (out, e.value);
        }
    }

    put32 (out, 0);

    for (std::uint32_t i = 0; i < count; ++i)
        put32 (out, pixelsAt + i * blockBytes);

    for (std::uint32_t i = 0; i < count; ++i)
        put32 (out, blockBytes);

    out.resize (out.size() + (std::size_t) count * blockBytes, 0x80);
    return out;
}

Bytes gifClaiming (std::uint32_t side)
{
    return gifClaiming (side, side, 0);
}

Bytes gifClaiming (std::uint32_t width, std::uint32_t height, std::uint32_t commentBytes)
{
    // GIF sizes are 16 bits wide, low byte first; a larger value would silently lose its upper
    // bits.
    const auto w0 = (std::uint8_t) width, w1 = (std::uint8_t) (width >> 8);
    const auto h0 = (std::uint8_t) height, h1 = (std::uint8_t) (height >> 8);
    Bytes out = { 'G', 'I', 'F', '8', '9', 'a', w0, w1, h0, h1, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff };

    if (commentBytes > 0)
    {
        out.insert (out.end(), { '!', 0xfe });

        // A sub-block's length is one byte, so 600 comment bytes are split into 255, 255 and 90.
        // The zero length after the loop ends the comment.
        for (std::uint32_t left = commentBytes; left > 0;)
        {
            const auto block = std::min<std::uint32_t> (left, 255);
            out.push_back ((std::uint8_t) block);
            out.insert (out.end(), block, 'x');
            left -= block;
        }

        out.push_back (0);
    }

    out.insert (out.end(), { ',', 0, 0, 0, 0, w0, w1, h0, h1, 0, 1, 2, 0x4c, 0x01, 0, ';' });
    return out;
}

Bytes jraClaiming (std::uint32_t width, std::uint32_t height)
{
    Bytes out = { 'J', 'R', 'A' };
    put32 (out, width);
    put32 (out, height);
    put32 (out, 0);
    // The result is 31 bytes long whatever size is claimed: a 15-byte header and 16 bytes of
    // filler.
    out.resize (out.size() + 16, 0x55);
    return out;
}

Bytes gifRedBlue()
{
    // Two colours; 3-bit codes: clear (4), 0, 1, end (5), least significant bit first.
    return { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0xff,
             ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0a, 0, ';' };
}

namespace
{
    void putBigEndian32 (Bytes& out, std::uint32_t v)
    {
        out.insert (out.end(), { (std::uint8_t) (v >> 24), (std::uint8_t) (v >> 16), (std::uint8_t) (v >> 8), (std::uint8_t) v });
    }

    void appendPngChunk (Bytes& out, const char* type, const Bytes& data)
    {
        putBigEndian32 (out, (std::uint32_t) data.size());
        // The checksum covers the type and the data but not the length, so its start is marked
        // after the length is written.
        const auto start = out.size();
        out.insert (out.end(), type, type + 4);
        out.insert (out.end(), data.begin(), data.end());
        putBigEndian32 (out, (std::uint32_t) crc32 (0, out.data() + start, (uInt) (out.size() - start)));
    }

    /** A greyscale PNG of the bit depth given whose every byte of pixel data is fill (with
        filter type 0 on every row of every pass), deflated as runs into IDAT chunks of up to 1 MB.
    */
    Bytes greyPng (std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, bool interlaced, std::uint8_t fill)
    {
        Bytes out = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        Bytes header;
        putBigEndian32 (header, width);
        putBigEndian32 (header, height);
        header.insert (header.end(), { bitDepth, 0, 0, 0, (std::uint8_t) (interlaced ? 1 : 0) });
        appendPngChunk (out, "IHDR", header);

        z_stream z {};

        // Z_RLE looks only for repeats of the previous byte, which suits rows of one value and
        // keeps large pictures quick to write.
        if (deflateInit2 (&z, Z_BEST_SPEED, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK)
            throw std::runtime_error ("zlib refused to start");

        Bytes compressed (1 << 20), row;

        const auto feed = [&] (const Bytes& data, int flush)
        {
            z.next_in = const_cast<Bytef*> (data.data());
            z.avail_in = (uInt) data.size();

            // A full output buffer may mean that more is waiting, so deflate runs again until room
            // is left. By then the input is used up, and the row can be fed again. Calls that
            // yield nothing add no chunk.
            do
            {
                z.next_out = compressed.data();
                z.avail_out = (uInt) compressed.size();
                deflate (&z, flush);
                const auto made = compressed.size() - z.avail_out;

                if (made > 0)
                    appendPngChunk (out, "IDAT", Bytes (compressed.begin(), compressed.begin() + (long) made));
            }
            while (z.avail_out == 0);
        };

        // Adam7: pass p holds every stepX-th pixel from startX of every stepY-th row from startY.
        const std::uint32_t startX[] = { 0, 4, 0, 2, 0, 1, 0 }, stepX[] = { 8, 8, 4, 4, 2, 2, 1 };
        const std::uint32_t startY[] = { 0, 0, 4, 0, 2, 0, 1 }, stepY[] = { 8, 8, 8, 4, 4, 2, 2 };
        const auto count = [] (std::uint32_t length, std::uint32_t start, std::uint32_t step)
        {
            // Rounds up, and the test keeps the unsigned subtraction from wrapping. For length 5,
            // start 4 and step 8 it gives 1; for length 4 it gives 0.
            return length > start ? (length - start + step - 1) / step : 0u;
        };

        for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
        {
            const auto columns = interlaced ? count (width, startX[pass], stepX[pass]) : width;
            const auto rows = interlaced ? count (height, startY[pass], stepY[pass]) : height;

            // A pass without columns has no bytes at all, not even filter bytes, so its rows must
            // not be fed.
            if (columns == 0)
                continue;

            // Pixels are rounded up to whole bytes, plus one for the filter type: 10 pixels of 1
            // bit take 2 + 1 = 3 bytes.
            row.assign (((std::size_t) columns * bitDepth + 7) / 8 + 1, fill);
            row[0] = 0;

            for (std::uint32_t r = 0; r < rows; ++r)
                feed (row, Z_NO_FLUSH);
        }

        // Deflate holds data back until told to finish, so this must come before the stream is
        // closed and IEND is written.
        feed ({}, Z_FINISH);
        deflateEnd (&z);
        appendPngChunk (out, "IEND", {});
        return out;
    }
}

Bytes pngBlack (std::uint32_t width, std::uint32_t height)
{
    return greyPng (width, height, 1, false, 0);
}

Bytes pngInterlacedGrey (std::uint32_t side, std::uint8_t grey)
{
    return greyPng (side, side, 8, true, grey);
}

Bytes gifOneColour (std::uint32_t side)
{
    Bytes out = { 'G', 'I', 'F', '8', '9', 'a', (std::uint8_t) side, (std::uint8_t) (side >> 8),
                  (std::uint8_t) side, (std::uint8_t) (side >> 8), 0x80, 0, 0, 0x33, 0x66, 0x99, 0xff, 0xff, 0xff,
                  ',', 0, 0, 0, 0, (std::uint8_t) side, (std::uint8_t) (side >> 8), (std::uint8_t) side,
                  (std::uint8_t) (side >> 8), 0, 2 };

    // With a minimum code size of 2, codes 0 to 3 are colours, 4 clears, 5 ends, and 6 is the
    // first free entry. Codes therefore start at three bits.
    constexpr int clearCode = 4, endCode = 5;
    Bytes data;
    std::uint32_t bits = 0;
    int bitCount = 0, width = 3, next = clearCode + 2, previous = -1;
    std::int64_t previousLength = 0, pixelsLeft = (std::int64_t) side * side;

    const auto emit = [&] (int code)
    {
        // Codes are packed from the lowest bit up. At most 7 bits remain from before, so a 12-bit
        // code always fits the accumulator.
        bits |= (std::uint32_t) code << bitCount;

        for (bitCount += width; bitCount >= 8; bitCount -= 8, bits >>= 8)
            data.push_back ((std::uint8_t) bits);
    };

    emit (clearCode);

    while (pixelsLeft > 0)
    {
        // The first code after a clear must be a plain colour and makes no dictionary entry, so
        // the run starts again at one pixel.
        if (previous < 0)
        {
            emit (0);
            previous = 0;
            previousLength = 1;
            --pixelsLeft;
        }
        else if (next == 4096)
        {
            // The dictionary is full at 4096 entries. The clear code still goes out at the old
            // width, so the width is reset only afterwards.
            emit (clearCode);
            width = 3;
            next = clearCode + 2;
            previous = -1;
        }
        else
        {
            // The entry not made yet: the previous run and one pixel more.
            emit (next);
            // Runs grow by one: 2 pixels for code 6, 3 for code 7. The last may pass the picture's
            // end, which is why the count is signed: side 2 goes 4, 3, 1, -2.
            pixelsLeft -= ++previousLength;
            previous = next;

            // The reader adds each entry as its code arrives, so the width grows right after code
            // 7 is sent, and code 8 takes four bits. Twelve bits is GIF's limit.
            if (++next == (1 << width) && width < 12)
                ++width;
        }
    }

    emit (endCode);

    if (bitCount > 0)
        data.push_back ((std::uint8_t) bits);

    for (std::size_t i = 0; i < data.size(); i += 255)
    {
        const auto n = std::min<std::size_t> (255, data.size() - i);
        out.push_back ((std::uint8_t) n);
        out.insert (out.end(), data.begin() + (long) i, data.begin() + (long) (i + n));
    }

    out.insert (out.end(), { 0, ';' });
    return out;
}

Bytes jpegFlatGrey (std::uint32_t width, std::uint32_t height)
{
    const auto segment = [] (Bytes& out, std::uint8_t marker, const Bytes& payload)
    {
        // A JPEG segment's length counts its own two bytes but not the marker.
        const auto length = (std::uint32_t) payload.size() + 2;
        out.insert (out.end(), { 0xff, marker, (std::uint8_t) (length >> 8), (std::uint8_t) length });
        out.insert (out.end(), payload.begin(), payload.end());
    };

    // One code of one bit in each table: DC difference 0, and end-of-block.
    Bytes huffmanTable (17, 0);
    // The first byte holds the table's class and number, and the next sixteen count the codes of
    // each length. One code of length 1 is thus the bit 0, standing for symbol 0.
    huffmanTable[1] = 1;
    huffmanTable.push_back (0);
    Bytes dc = huffmanTable, ac = huffmanTable;
    dc[0] = 0x00;
    ac[0] = 0x10;

    Bytes quantisation (65, 1);
    // Byte 0 is the table's number, followed by 64 steps of 1. All coefficients are zero, so the
    // steps do not affect the picture.
    quantisation[0] = 0;

    Bytes out = { 0xff, 0xd8 };
    segment (out, 0xdb, quantisation);
    segment (out, 0xc0, { 8, (std::uint8_t) (height >> 8), (std::uint8_t) height, (std::uint8_t) (width >> 8), (std::uint8_t) width,
                          1, 1, 0x11, 0 });
    segment (out, 0xc4, dc);
    segment (out, 0xc4, ac);
    segment (out, 0xda, { 1, 1, 0x00, 0, 63, 0 });

    // Partial blocks count as whole ones: 100 x 50 gives 13 x 7 = 91 blocks, 182 bits and so 23
    // bytes. Zero bytes also need none of the stuffing that 0xff would.
    const std::uint64_t blocks = (std::uint64_t) ((width + 7) / 8) * ((height + 7) / 8);
    out.insert (out.end(), (std::size_t) ((blocks * 2 + 7) / 8), 0);
    out.insert (out.end(), { 0xff, 0xd9 });
    return out;
}
}
