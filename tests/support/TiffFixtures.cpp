/*
 * Writes TIFF test files through libtiff, one function for each layout: RGB tiles followed by a
 * page of RGB strips, or a single palette strip. Both set a page's fields before its pixels, since
 * libtiff lays out the data from them. A failed write clears a flag that stops further writes, and
 * the handle is closed either way before the flag is returned.
 */
#include "support/TiffFixtures.h"

#include <tiffio.h>

#include <algorithm>
#include <vector>

namespace TiffFixtures
{
namespace
{
    /** Sets the fields of an uncompressed, contiguous page. */
    void setPage (TIFF* tif, std::uint32_t width, std::uint32_t height, std::uint16_t samplesPerPixel, std::uint16_t photometric)
    {
        TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 8);
        TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
        TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField (tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
}

bool writeTwoPages (const juce::File& file, const KwImageRgbaBytes& first, std::uint32_t secondWidth, std::uint32_t secondHeight)
{
    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");

    if (tif == nullptr)
        return false;

    const auto width = (std::uint32_t) first.getWidth(), height = (std::uint32_t) first.getHeight();
    const std::uint32_t side = 16;
    setPage (tif, width, height, 3, PHOTOMETRIC_RGB);
    TIFFSetField (tif, TIFFTAG_TILEWIDTH, side);
    TIFFSetField (tif, TIFFTAG_TILELENGTH, side);
    std::vector<std::uint8_t> tile (side * side * 3);
    bool ok = true;

    for (std::uint32_t ty = 0; ty < height; ty += side)
        for (std::uint32_t tx = 0; tx < width; tx += side)
        {
            // Each tile is written at full size, so pixels past the picture's edge are set to 0:
            // at width 40 the tile at tx 32 takes 8 columns from the picture and pads 8. The
            // source has 4 bytes a pixel, and + 1 skips the first.
            for (std::uint32_t y = 0; y < side; ++y)
                for (std::uint32_t x = 0; x < side; ++x)
                    for (std::uint32_t s = 0; s < 3; ++s)
                        tile[(y * side + x) * 3 + s] = tx + x < width && ty + y < height
                                                         ? first.getRowPointer ((int) (ty + y))[(tx + x) * 4 + 1 + s] : 0;

            ok = ok && TIFFWriteTile (tif, tile.data(), tx, ty, 0, 0) > 0;
        }

    // Ends the first page and starts an empty directory, which is why setPage runs again for the
    // second.
    ok = ok && TIFFWriteDirectory (tif) == 1;

    const std::uint32_t rowsPerStrip = 64;
    setPage (tif, secondWidth, secondHeight, 3, PHOTOMETRIC_RGB);
    TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const std::vector<std::uint8_t> strip ((std::size_t) secondWidth * 3 * rowsPerStrip, 0x80);

    // The last strip may be shorter: at height 100, strip 1 holds min (64, 36) = 36 rows, and only
    // their bytes are passed.
    for (std::uint32_t s = 0, n = TIFFNumberOfStrips (tif); ok && s < n; ++s)
        ok = TIFFWriteEncodedStrip (tif, s, const_cast<std::uint8_t*> (strip.data()), (tmsize_t) TIFFVStripSize (tif, std::min (rowsPerStrip, secondHeight - s * rowsPerStrip))) > 0;

    TIFFClose (tif);
    return ok;
}

bool writePalette (const juce::File& file, std::uint32_t width, std::uint32_t height)
{
    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");

    if (tif == nullptr)
        return false;

    setPage (tif, width, height, 1, PHOTOMETRIC_PALETTE);
    TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, height);

    // Colour map entries are 16 bits a channel.
    std::vector<std::uint16_t> red (256), green (256), blue (256);

    for (std::uint32_t i = 0; i < 256; ++i)
    {
        red[i] = (std::uint16_t) (i * 257);
        // 67 is odd, so the 256 greens are all different; index 4 gives 268 & 0xff = 12, stored as
        // 3084.
        green[i] = (std::uint16_t) (((i * 67) & 0xff) * 257);
        blue[i] = (std::uint16_t) ((255 - i) * 257);
    }

    TIFFSetField (tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());

    std::vector<std::uint8_t> row (width);
    bool ok = true;

    for (std::uint32_t y = 0; ok && y < height; ++y)
    {
        // The cast wraps at 256, and as 7 is odd, 256 neighbouring pixels use every index.
        for (std::uint32_t x = 0; x < width; ++x)
            row[x] = (std::uint8_t) (x * 7 + y * 13);

        ok = TIFFWriteScanline (tif, row.data(), y, 0) == 1;
    }

    TIFFClose (tif);
    return ok;
}
}
