/*
 * Makes small PNG files through libpng from a formula, and works out from the same formula the
 * colours a decoder must give for them. The sample and palette functions are the shared source:
 * storedRow packs their values into the file, expectedPixels turns them into 8-bit colours, and
 * differences holds a decoded picture against the result. A change to a formula therefore moves
 * both the file and the expectation. damagedFiles starts from files that write made, and spoils
 * either single bytes or the chunks that PictureFileWalkers found in them.
 */
#include "support/PngFixtures.h"

#include "imaging/pixels/PixelColour.h"
#include "support/PictureFileWalkers.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace PngFixtures
{
namespace
{
    using Chunks = std::vector<PictureFileWalkers::PngChunk>;

    int channelsOf (int colourType)
    {
        switch (colourType)
        {
            case PNG_COLOR_TYPE_GRAY:        return 1;
            case PNG_COLOR_TYPE_GRAY_ALPHA:  return 2;
            case PNG_COLOR_TYPE_RGB:         return 3;
            case PNG_COLOR_TYPE_RGB_ALPHA:   return 4;
            default:                         return 1;     // a palette index
        }
    }

    bool hasAlphaChannel (const Kind& kind) { return (kind.colourType & PNG_COLOR_MASK_ALPHA) != 0; }

    /** An 8-bit value that changes from pixel to pixel and from channel to channel. */
    int pattern (int x, int y, int channel)
    {
        return (x * 37 + y * 91 + channel * 53 + x * y * 11 + 5) & 0xff;
    }

    /** The sample stored for channel c of pixel (x, y), at the kind's depth. The alpha channel
        is 0 in the first column and the depth's maximum in the second. A 16-bit sample is its
        8-bit value b times 257, moved by 32 or 64 (odd columns) towards the middle: its high byte
        and its nearest 8-bit value stay b, its low byte is not b, and two neighbours that share
        b (columns 2k and 2k + 1) differ in their low bytes.
    */
    int sample (const Kind& kind, int x, int y, int c)
    {
        // The highest value the depth can hold: 1 for 1 bit, 15 for 4 bits, 65535 for 16 bits.
        const int max = (1 << kind.bitDepth) - 1;

        if (hasAlphaChannel (kind) && c == channelsOf (kind.colourType) - 1 && x < 2)
            return x == 0 ? 0 : max;

        // Shallow depths keep the low bits of the pattern: pixel (1, 1) of channel 0 has the
        // pattern 144, which is stored as 144 at 8 bits and as 0 at 4 bits.
        if (kind.bitDepth < 16)
            return pattern (x, y, c) & max;

        // Halving x gives columns 0 and 1 the same b. In row 1 of channel 0, b is 96 for both, and
        // the samples are 24704 (0x6080) and 24736 (0x60a0): equal high bytes, different low ones.
        // The shift goes upwards below 128 and downwards from there on, so it never carries into
        // the high byte or leaves the 16-bit range.
        const int b = pattern (x / 2, y, c);
        const int shift = (x & 1) != 0 ? 64 : 32;
        return b * 257 + (b < 128 ? shift : -shift);
    }

    /** A sample's 8-bit value. */
    int eightBit (const Kind& kind, int value)
    {
        switch (kind.bitDepth)
        {
            case 16: return value >> 8;
            case 8:  return value;
            // The division is exact, because 255 is a multiple of 1, 3 and 15: the 4-bit sample 5
            // becomes 85, the 2-bit sample 2 becomes 170, and the depth's maximum becomes 255.
            default: return value * 255 / ((1 << kind.bitDepth) - 1);
        }
    }

    // At 8 bits the palette stops at 200 entries, fewer than the 256 an index could address;
    // paletteIndex takes its remainder by this size, so no stored index points past the end.
    int paletteSize (const Kind& kind) { return kind.bitDepth < 8 ? 1 << kind.bitDepth : 200; }
    // Half the palette gets an alpha, so the tRNS chunk is shorter than the palette and a reader
    // has to treat the remaining entries as opaque: 100 of 200 at 8 bits, 1 of 2 at 1 bit.
    int paletteAlphas (const Kind& kind) { return std::max (1, paletteSize (kind) / 2); }

    // The casts wrap at 256, so entry 4 has the red 281 - 256 = 25. The multipliers are odd, which
    // makes each channel differ between any two entries of a palette of up to 256; a wrong index
    // shows as a wrong colour.
    png_color paletteColour (int i)
    {
        return { (png_byte) (i * 67 + 13), (png_byte) (i * 151 + 71), (png_byte) (i * 29 + 200) };
    }

    // Entry 0 is fully transparent, entry 1 has 97, entry 2 has 194 and entry 3 wraps to 35.
    // Within a palette only entry 0 gets the alpha 0.
    png_byte paletteAlpha (int i) { return (png_byte) (i * 97); }

    int paletteIndex (const Kind& kind, int x, int y) { return pattern (x, y, 0) % paletteSize (kind); }

    /** The colour key of a grey or RGB file with tRNS: the samples of pixel (1, 1). */
    png_color_16 colourKey (const Kind& kind)
    {
        // Taking the key from a real pixel ensures that at least one pixel matches it. At low
        // depths many others do too: a 1-bit grey key is 0 here, so each 0 sample turns
        // transparent.
        png_color_16 key {};
        key.gray = (png_uint_16) sample (kind, 1, 1, 0);
        key.red = key.gray;
        key.green = (png_uint_16) sample (kind, 1, 1, 1);
        key.blue = (png_uint_16) sample (kind, 1, 1, 2);
        return key;
    }

    // Compares samples at their stored depth, before any reduction to 8 bits. In a 16-bit grey
    // file pixel (1, 1) matches, while (0, 1) has the same high byte but another low byte and
    // stays opaque; a reader that compares only high bytes would get the second one wrong.
    bool matchesKey (const Kind& kind, int x, int y)
    {
        const auto key = colourKey (kind);

        if (kind.colourType == PNG_COLOR_TYPE_GRAY)
            return sample (kind, x, y, 0) == key.gray;

        return sample (kind, x, y, 0) == key.red && sample (kind, x, y, 1) == key.green && sample (kind, x, y, 2) == key.blue;
    }

    /** One stored row: the samples packed as the depth packs them (big-endian at 16 bits). */
    std::vector<png_byte> storedRow (const Kind& kind, int y)
    {
        const int channels = channelsOf (kind.colourType);
        // Rounded up to whole bytes: 13 samples of 1 bit take 2 bytes. The row must start as
        // zeros, since samples below 16 bits are merged in with an OR and the unused bits at the
        // end are left as they are.
        std::vector<png_byte> row (((std::size_t) kind.width * (std::size_t) (channels * kind.bitDepth) + 7) / 8, 0);
        std::size_t bit = 0;

        for (int x = 0; x < kind.width; ++x)
            for (int c = 0; c < channels; ++c, bit += (std::size_t) kind.bitDepth)
            {
                const int value = kind.colourType == PNG_COLOR_TYPE_PALETTE ? paletteIndex (kind, x, y) : sample (kind, x, y, c);

                if (kind.bitDepth == 16)
                {
                    row[bit / 8] = (png_byte) (value >> 8);
                    row[bit / 8 + 1] = (png_byte) value;
                }
                else
                {
                    // The leftmost sample goes into the highest bits. At 4 bits the first is
                    // shifted by 4 and the second by 0; at 2 bits the third, at bit 4, is shifted
                    // by 2; at 8 bits the shift is always 0.
                    row[bit / 8] |= (png_byte) (value << (8 - kind.bitDepth - (int) (bit % 8)));
                }
            }

        return row;
    }

    // The pointer libpng hands back is the one given to png_set_write_fn, so that call must pass a
    // juce::MemoryOutputStream: the cast has no way to check it.
    void appendBytes (png_structp png, png_bytep data, size_t length)
    {
        static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
    }

    // Needed although it does nothing: given a null flush function, libpng installs its default
    // one, which treats the stream pointer as a FILE*.
    void noFlush (png_structp) {}

    /** Writes the file; every libpng call that may fail is in this frame, which set the jump target. */
    bool writeWithLibpng (const Kind& kind, juce::MemoryOutputStream& out, png_structp png, png_infop info)
    {
        // On an error libpng jumps back here and setjmp returns a second time, now with a non-zero
        // value. What out holds by then may be part of a file, so the caller has to discard it.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_set_write_fn (png, &out, appendBytes, noFlush);
        png_set_compression_level (png, kind.compressionLevel);
        // libpng emits an IDAT chunk whenever this buffer fills, so its size caps the chunk
        // length; 16 bytes spread the image over many chunks.
        png_set_compression_buffer_size (png, kind.idatBytes);
        png_set_IHDR (png, info, (png_uint_32) kind.width, (png_uint_32) kind.height, kind.bitDepth, kind.colourType,
                      kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

        std::vector<png_color> palette;
        std::vector<png_byte> alphas;

        if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
        {
            for (int i = 0; i < paletteSize (kind); ++i)
                palette.push_back (paletteColour (i));

            png_set_PLTE (png, info, palette.data(), (int) palette.size());
        }

        if (kind.transparency)
        {
            if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
            {
                for (int i = 0; i < paletteAlphas (kind); ++i)
                    alphas.push_back (paletteAlpha (i));

                png_set_tRNS (png, info, alphas.data(), (int) alphas.size(), nullptr);
            }
            else
            {
                auto key = colourKey (kind);
                png_set_tRNS (png, info, nullptr, 0, &key);
            }
        }

        // Unit 0 is a real value (unknown) and still writes the chunk; only a negative unit leaves
        // it out.
        if (kind.physUnit >= 0)
            png_set_pHYs (png, info, kind.physX, kind.physY, kind.physUnit);

        // libpng takes an array of row pointers, while rows owns the bytes behind them; both have
        // to live until png_write_image returns.
        std::vector<std::vector<png_byte>> rows;
        std::vector<png_bytep> rowPointers;

        for (int y = 0; y < kind.height; ++y)
            rows.push_back (storedRow (kind, y));

        for (auto& row : rows)
            rowPointers.push_back (row.data());

        png_write_info (png, info);
        // Rows are handed over whole for interlaced files as well: png_write_image runs the seven
        // Adam7 passes itself and picks the pixels of each.
        png_write_image (png, rowPointers.data());
        png_write_end (png, info);
        return true;
    }

    void appendChunk (juce::MemoryOutputStream& out, const std::string& type, const std::vector<std::uint8_t>& data)
    {
        const auto put32 = [&out] (std::uint32_t v)
        {
            const std::uint8_t b[] = { (std::uint8_t) (v >> 24), (std::uint8_t) (v >> 16), (std::uint8_t) (v >> 8), (std::uint8_t) v };
            out.write (b, 4);
        };

        // The length field counts the data alone, without the type or the CRC.
        put32 ((std::uint32_t) data.size());
        out.write (type.data(), 4);
        out.write (data.data(), data.size());
        auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type.data()), 4);
        crc = crc32 (crc, data.data(), (uInt) data.size());
        put32 ((std::uint32_t) crc);
    }

    /** The signature and the chunks, each with its right CRC. */
    juce::MemoryBlock assemble (const Chunks& chunks)
    {
        juce::MemoryOutputStream out;
        const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        out.write (signature, 8);

        for (const auto& chunk : chunks)
            appendChunk (out, chunk.type, chunk.data);

        return out.getMemoryBlock();
    }

    // Works on its own copy, so the caller's block stays as it was and calls can be nested to
    // change several bytes. The position must lie inside the block.
    juce::MemoryBlock withByte (juce::MemoryBlock bytes, std::size_t at, std::uint8_t value)
    {
        bytes[at] = (char) value;
        return bytes;
    }

    /** The bytes with every byte `from` that is not already one of the pair turned into `to`
        (a text-mode copy's line endings). */
    juce::MemoryBlock convertLineEndings (const juce::MemoryBlock& bytes, bool toCrLf)
    {
        juce::MemoryOutputStream out;
        const auto* p = static_cast<const std::uint8_t*> (bytes.getData());

        // The signature itself shows both directions: its CR LF pair stays when converting to CR
        // LF, but the lone LF at its end gains a CR; converting to LF drops the CR of the pair.
        // Either way the first 8 bytes no longer match.
        for (std::size_t i = 0; i < bytes.getSize(); ++i)
        {
            if (toCrLf && p[i] == '\n' && (i == 0 || p[i - 1] != '\r'))
                out.writeByte ('\r');

            if (! toCrLf && p[i] == '\r' && i + 1 < bytes.getSize() && p[i + 1] == '\n')
                continue;

            out.writeByte ((char) p[i]);
        }

        return out.getMemoryBlock();
    }

    /** The chunks with the header's bytes from `at` (0: the first of the width) set. */
    Chunks withHeader (Chunks chunks, std::size_t at, std::initializer_list<std::uint8_t> values)
    {
        // IHDR must be the first chunk, and the values must fit within its 13 bytes of data, as
        // copy does not extend them.
        std::copy (values.begin(), values.end(), chunks.front().data.begin() + (std::ptrdiff_t) at);
        return chunks;
    }

    Chunks without (Chunks chunks, const char* type)
    {
        chunks.erase (std::remove_if (chunks.begin(), chunks.end(), [type] (const auto& c) { return c.type == type; }), chunks.end());
        return chunks;
    }
}

juce::String describe (const Kind& kind)
{
    static const char* const names[] = { "grey", "", "RGB", "palette", "grey + alpha", "", "RGBA" };
    juce::String text = juce::String (names[kind.colourType & 7]) + " " + juce::String (kind.bitDepth) + "-bit";

    if (kind.interlaced)           text << ", interlaced";
    if (kind.transparency)         text << ", tRNS";
    if (kind.physUnit >= 0)        text << ", pHYs unit " << kind.physUnit;
    // 8192 and 6 are the defaults of Kind, so a message names the chunk size and level only where
    // a kind departs from them.
    if (kind.idatBytes < 8192)     text << ", IDAT of " << (int) kind.idatBytes << " bytes";
    if (kind.compressionLevel != 6) text << ", level " << kind.compressionLevel;
    return text;
}

std::vector<Kind> everyKind()
{
    // PNG forbids tRNS in the colour types that have an alpha channel, hence the flag. The table
    // yields 20 grey, 8 RGB, 16 palette, 4 grey + alpha and 4 RGBA kinds; with the four added
    // below that makes 56.
    struct Depths { int colourType; std::vector<int> depths; bool transparency; };
    const Depths table[] = {
        { PNG_COLOR_TYPE_GRAY, { 1, 2, 4, 8, 16 }, true },
        { PNG_COLOR_TYPE_RGB, { 8, 16 }, true },
        { PNG_COLOR_TYPE_PALETTE, { 1, 2, 4, 8 }, true },
        { PNG_COLOR_TYPE_GRAY_ALPHA, { 8, 16 }, false },
        { PNG_COLOR_TYPE_RGB_ALPHA, { 8, 16 }, false },
    };

    std::vector<Kind> kinds;

    for (const auto& entry : table)
        for (const int depth : entry.depths)
            for (const bool interlaced : { false, true })
                for (const bool transparency : { false, true })
                    if (! transparency || entry.transparency)
                    {
                        Kind kind;
                        kind.colourType = entry.colourType;
                        kind.bitDepth = depth;
                        kind.interlaced = interlaced;
                        kind.transparency = transparency;
                        kinds.push_back (kind);
                    }

    // pHYs in metres and in no unit; image data split into small chunks, stored or compressed hard.
    Kind perMetre, noUnit, split, stored;
    perMetre.physUnit = 1;
    noUnit.physUnit = 0;
    split.idatBytes = 16;
    split.interlaced = true;
    split.compressionLevel = 9;
    stored.compressionLevel = 0;
    stored.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    stored.bitDepth = 16;
    kinds.insert (kinds.end(), { perMetre, noUnit, split, stored });
    return kinds;
}

juce::MemoryBlock write (const Kind& kind)
{
    juce::MemoryOutputStream out;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    const bool written = info != nullptr && writeWithLibpng (kind, out, png, info);
    // Runs after success and failure alike, and copes with a null png or info, so neither struct
    // leaks when creating one of them or writing fails.
    png_destroy_write_struct (&png, &info);
    return written ? out.getMemoryBlock() : juce::MemoryBlock();
}

std::vector<std::uint32_t> expectedPixels (const Kind& kind)
{
    std::vector<std::uint32_t> pixels;

    for (int y = 0; y < kind.height; ++y)
        for (int x = 0; x < kind.width; ++x)
        {
            int a = 255, r = 0, g = 0, b = 0;
            const auto at = [&] (int c) { return eightBit (kind, sample (kind, x, y, c)); };

            switch (kind.colourType)
            {
                case PNG_COLOR_TYPE_PALETTE:
                {
                    const int i = paletteIndex (kind, x, y);
                    const auto colour = paletteColour (i);
                    r = colour.red; g = colour.green; b = colour.blue;
                    a = kind.transparency && i < paletteAlphas (kind) ? paletteAlpha (i) : 255;
                    break;
                }
                case PNG_COLOR_TYPE_GRAY:       r = g = b = at (0); break;
                case PNG_COLOR_TYPE_GRAY_ALPHA: r = g = b = at (0); a = at (1); break;
                case PNG_COLOR_TYPE_RGB:        r = at (0); g = at (1); b = at (2); break;
                default:                        r = at (0); g = at (1); b = at (2); a = at (3); break;
            }

            // The key only makes a pixel transparent or leaves it opaque. Palette files are left
            // out because their tRNS alphas were applied above, entry by entry.
            if (kind.transparency && kind.colourType != PNG_COLOR_TYPE_PALETTE && matchesKey (kind, x, y))
                a = 0;

            // A transparent pixel loses its colour too, so a decoder that keeps the stored colour
            // under alpha 0 counts as different.
            pixels.push_back (a == 0 ? 0u : PixelColour::pack (a, r, g, b));
        }

    return pixels;
}

juce::String differences (const KwImageRgbaBytes& picture, const Kind& kind)
{
    // The size has to agree before pixels are compared, because the loops below use the kind's
    // width and height for both pictures.
    if (picture.getWidth() != kind.width || picture.getHeight() != kind.height)
        return "a picture of " + juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight());

    const auto expected = expectedPixels (kind);
    const auto hex = [] (std::uint32_t colour) { return juce::String::toHexString ((juce::int64) colour).paddedLeft ('0', 8); };
    juce::String text;
    int shown = 0;

    for (int y = 0; y < kind.height; ++y)
        for (int x = 0; x < kind.width; ++x)
            if (const auto want = expected[(std::size_t) (y * kind.width + x)], got = picture.getPixel (x, y); got != want && shown++ < 4)
                text << (text.isEmpty() ? "" : "; ") << x << "," << y << ": " << hex (got) << " instead of " << hex (want);

    return text;
}

std::vector<Damaged> damagedFiles()
{
    Kind grey, palette;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    // With the default size the image is 11 rows of 14 bytes (a filter byte and 13 samples), 154
    // bytes before compression. That is far below idatBytes, so there is a single IDAT chunk,
    // which the offset from the end of the file relies on.
    const auto good = write (grey);
    const auto chunks = PictureFileWalkers::readPngChunks (good);
    const auto paletteChunks = PictureFileWalkers::readPngChunks (write (palette));

    // IHDR's data: width 0-3, height 4-7, bit depth 8, colour type 9; in the file its CRC is
    // bytes 29-32. The one IDAT chunk's CRC is the 4 bytes before the 12 of IEND.
    constexpr std::size_t depthAt = 8, typeAt = 9;
    auto undecodable = chunks;

    // The first two bytes, the zlib header, stay valid, so a reader gets as far as the deflate
    // data. There 0xff announces a block of type 3, which deflate reserves, and inflating fails at
    // once.
    for (auto& chunk : undecodable)
        if (chunk.type == "IDAT")
            std::fill (chunk.data.begin() + 2, chunk.data.end(), (std::uint8_t) 0xff);

    // Cases made with withByte keep the old CRCs, so a spoiled CRC byte is the only thing wrong in
    // those two files. Header cases go through assemble, which computes the CRC of the changed
    // header anew: a reader has to refuse the value itself, not a checksum. A depth of 16 is legal
    // for other colour types and wrong only together with a palette.
    return {
        { "the signature's first byte without its high bit", withByte (good, 0, 0x09) },
        { "the signature's P made Q", withByte (good, 1, 'Q') },
        { "the signature in lower case", withByte (withByte (withByte (good, 1, 'p'), 2, 'n'), 3, 'g') },
        { "the signature's end-of-file byte made a space", withByte (good, 6, ' ') },
        { "line endings made CR LF", convertLineEndings (good, true) },
        { "line endings made LF", convertLineEndings (good, false) },
        { "the header's CRC wrong", withByte (good, 32, (std::uint8_t) (good[32] ^ 0x01)) },
        { "the image data's CRC wrong", withByte (good, good.getSize() - 13, (std::uint8_t) (good[good.getSize() - 13] ^ 0x80)) },
        { "colour type 1", assemble (withHeader (chunks, typeAt, { 1 })) },
        { "colour type 9", assemble (withHeader (chunks, typeAt, { 9 })) },
        { "bit depth 0", assemble (withHeader (chunks, depthAt, { 0 })) },
        { "bit depth 3", assemble (withHeader (chunks, depthAt, { 3 })) },
        { "bit depth 99", assemble (withHeader (chunks, depthAt, { 99 })) },
        { "a palette of 16 bits", assemble (withHeader (paletteChunks, depthAt, { 16 })) },
        { "width 0", assemble (withHeader (chunks, 0, { 0, 0, 0, 0 })) },
        { "no header chunk", assemble (without (chunks, "IHDR")) },
        { "no image data", assemble (without (chunks, "IDAT")) },
        { "a palette picture without its palette", assemble (without (paletteChunks, "PLTE")) },
        { "image data that does not inflate", assemble (undecodable) },
    };
}
}
