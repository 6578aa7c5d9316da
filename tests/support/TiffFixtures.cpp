#include "support/TiffFixtures.h"

#include <tiffio.h>

#include <algorithm>
#include <vector>

namespace TiffFixtures
{
bool writeTwoPages (const juce::File& file, const KwImageRgbaBytes& first, std::uint32_t secondWidth, std::uint32_t secondHeight)
{
    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");

    if (tif == nullptr)
        return false;

    const auto setRgb = [tif] (std::uint32_t width, std::uint32_t height)
    {
        TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) 8);
        TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) 3);
        TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    };

    const auto width = (std::uint32_t) first.getWidth(), height = (std::uint32_t) first.getHeight();
    const std::uint32_t side = 16;
    setRgb (width, height);
    TIFFSetField (tif, TIFFTAG_TILEWIDTH, side);
    TIFFSetField (tif, TIFFTAG_TILELENGTH, side);
    std::vector<std::uint8_t> tile (side * side * 3);
    bool ok = true;

    for (std::uint32_t ty = 0; ty < height; ty += side)
        for (std::uint32_t tx = 0; tx < width; tx += side)
        {
            for (std::uint32_t y = 0; y < side; ++y)
                for (std::uint32_t x = 0; x < side; ++x)
                    for (std::uint32_t s = 0; s < 3; ++s)
                        tile[(y * side + x) * 3 + s] = tx + x < width && ty + y < height
                                                         ? first.getRowPointer ((int) (ty + y))[(tx + x) * 4 + 1 + s] : 0;

            ok = ok && TIFFWriteTile (tif, tile.data(), tx, ty, 0, 0) > 0;
        }

    ok = ok && TIFFWriteDirectory (tif) == 1;

    const std::uint32_t rowsPerStrip = 64;
    setRgb (secondWidth, secondHeight);
    TIFFSetField (tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const std::vector<std::uint8_t> strip ((std::size_t) secondWidth * 3 * rowsPerStrip, 0x80);

    for (std::uint32_t s = 0, n = TIFFNumberOfStrips (tif); ok && s < n; ++s)
        ok = TIFFWriteEncodedStrip (tif, s, const_cast<std::uint8_t*> (strip.data()), (tmsize_t) TIFFVStripSize (tif, std::min (rowsPerStrip, secondHeight - s * rowsPerStrip))) > 0;

    TIFFClose (tif);
    return ok;
}
}
