#pragma once

#include <cstdint>
#include <vector>

/** Small picture files written byte by byte, so tests can make the hostile ones no encoder
    would: size claims the data cannot back, strips beyond the end, undecodable data.
*/
namespace HostileFiles
{
    using Bytes = std::vector<std::uint8_t>;

    /** One directory entry. The value is the value itself for a single SHORT (type 3) or LONG
        (type 4), otherwise the file offset of the values.
    */
    struct Entry
    {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };

    /** A little-endian TIFF: the 8-byte header, then data (whose first byte is thus at offset
        8), then one directory holding entries (sorted here by tag).
    */
    Bytes tiff (std::vector<Entry> entries, const Bytes& data);

    /** An uncompressed 8-bit RGB file claiming side x side pixels in one strip, backed by
        dataBytes bytes of data.
    */
    Bytes tiffClaimingRawRows (std::uint32_t side, std::uint32_t dataBytes);

    /** An uncompressed 8-bit RGB file claiming width x height pixels in one strip, backed by
        dataBytes bytes of data, which come before its directory.
    */
    Bytes tiffClaimingRawRows (std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes);

    /** A 64-pixel-wide 8-bit RGB file of `rows` strips of one row each (uncompressed, or
        PackBits when packBits), of which only the first lies inside the file: the others point
        past its end.
    */
    Bytes tiffStripsBeyondTheEnd (std::uint32_t rows, bool packBits);

    /** A 64 x 64 8-bit RGB file with one strip holding dataBytes bytes of noise, stored under
        the compression code given (an unknown one, or a real one the noise does not decode in).
    */
    Bytes tiffNoiseUnderCompression (std::uint16_t compression, std::uint32_t dataBytes);

    /** A side x side 8-bit RGB file, all grey 0x80, uncompressed in strips of 16 rows (or tiles
        of 16 x 16 when tiled), whose directory comes first and its pixel data last, so a file cut
        short still opens and loses only data. side is a multiple of 16, at least 32.
    */
    Bytes tiffDirectoryFirst (std::uint32_t side, bool tiled);

    /** A 35-byte GIF whose image claims side x side pixels (side at most 65535) over two bytes
        of data.
    */
    Bytes gifClaiming (std::uint32_t side);

    /** A GIF whose image claims width x height pixels (each at most 65535) over two bytes of
        data, after a comment extension of commentBytes bytes (none for 0).
    */
    Bytes gifClaiming (std::uint32_t width, std::uint32_t height, std::uint32_t commentBytes);

    /** A JRA stream whose header claims width x height pixels without alpha, over 16 bytes. */
    Bytes jraClaiming (std::uint32_t width, std::uint32_t height);

    /** A valid 2 x 1 GIF: a red pixel, then a blue one. */
    Bytes gifRedBlue();

    /** A valid 1-bit greyscale PNG of width x height (each at least 1), every pixel black and
        not interlaced, its image data (from byte 41, inside its first IDAT chunk) deflated as
        runs, so a picture of any size is written at once and takes about a byte for every
        thousand pixels.
    */
    Bytes pngBlack (std::uint32_t width, std::uint32_t height);

    /** A valid interlaced 8-bit greyscale PNG of side x side, every pixel grey, deflated as runs. */
    Bytes pngInterlacedGrey (std::uint32_t side, std::uint8_t grey);

    /** A valid side x side GIF (side 1 to 65535) of one colour (0x336699), from byte 36 its LZW
        data naming ever longer runs of the colour, one new dictionary entry a code, so a
        picture of any size takes about a byte for every thousand pixels.
    */
    Bytes gifOneColour (std::uint32_t side);

    /** A valid baseline greyscale JPEG of width x height (each at most 65535), every pixel 128:
        one-code Huffman tables give each 8 x 8 block two bits, so a picture of any size is
        written at once and takes a byte for every four blocks.
    */
    Bytes jpegFlatGrey (std::uint32_t width, std::uint32_t height);
}
