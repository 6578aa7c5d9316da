#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

/** Decodes a JPEG file that has restart markers in bands of MCU rows on the shared worker pool.

    A restart marker resets the entropy decoder, so the data after one decodes without what came
    before. Where restart markers stand at the start of MCU rows (at least every fourth row), the
    rows are cut into bands there. Each band is decoded as a picture of its own: the file's
    tables and frame (its height cut to the band's), the band's restart intervals (their markers
    numbered from RST0 again) and an end marker. Every band also decodes one restart period of
    rows above and below it, which it drops: the chroma upsampling of a row looks at the
    neighbouring chroma rows, and those rows give it the neighbours the whole file gives. So the
    rows are those one pass of the library over the file gives.

    Only a file whose structure keeps that promise is decoded so: a single sequential Huffman
    scan of every component, the restart markers in turn where the restart interval puts them,
    nothing but the end marker after the last one, and no band meeting anything the library
    warns about (damaged or missing data). Otherwise decode() says no, and the caller decodes the
    file in one pass, which gives whatever the library makes of it.

    Thread: blocking; the bands run on the pool (ParallelRows). Any thread.
*/
namespace JpegBandDecoder
{
    /** Pictures below this many pixels are not worth cutting. */
    constexpr std::int64_t defaultMinimumPixels = std::int64_t (1) << 19;

    /** True when a file with this header may be decoded in bands: read by jpeg_read_header,
        output as JCS_EXT_ARGB at full size (jpeg_calc_output_dimensions done), 8-bit samples,
        one sequential Huffman scan holding one component or all three, a restart interval that
        puts a marker at the start of an MCU row at least every fourth row, at least minimumPixels
        pixels and eight MCU rows.
    */
    bool suits (const jpeg_decompress_struct& header, std::int64_t minimumPixels = defaultMinimumPixels) noexcept;

    /** Decodes a whole file in memory into picture in bands.

        @param file     the file's bytes from its SOI
        @param size     how many
        @param header   the library's reading of the same file's header; suits (header) must hold
        @param picture  output_width x output_height; its rows are written (alpha 255)
        @param fileEnd  receives the offset just behind the end marker
        @returns false when the file's structure or data is not as promised (see the class notes)
                 or memory runs out; the picture's pixels are then undefined
    */
    bool decode (const std::uint8_t* file, std::size_t size, const jpeg_decompress_struct& header,
                 KwImageRgbaBytes& picture, std::size_t& fileEnd);
}
