/*
 * Copies whole rows and columns between a picture and arrays of packed colours, one element a
 * pixel. The two readers size and zero the array before checking the index, so its length is right
 * even for a refused one. The two writers finish their checks before the first store, so a refused
 * call leaves the picture untouched.
 */
#include "imaging/pixels/RowColumnAccess.h"

#include "imaging/pixels/PixelColour.h"

#include <algorithm>

void getRow (const KwImageRgbaBytes& self, int y, std::vector<std::uint32_t>& out)
{
    const int width = self.getWidth();
    out.assign (static_cast<std::size_t> (width), 0u);

    if (y < 0 || y >= self.getHeight())
        return;

    const std::uint8_t* row = self.getRowPointer (y);

    for (int x = 0; x < width; ++x)
        out[static_cast<std::size_t> (x)] = PixelColour::load (row + x * 4);
}

bool setRow (KwImageRgbaBytes& self, int y, const std::vector<std::uint32_t>& in) noexcept
{
    const int width = self.getWidth();

    if (y < 0 || y >= self.getHeight() || in.size() < static_cast<std::size_t> (width))
        return false;

    std::uint8_t* row = self.getRowPointer (y);

    for (int x = 0; x < width; ++x)
        PixelColour::store (row + x * 4, in[static_cast<std::size_t> (x)]);

    return true;
}

void getColumn (const KwImageRgbaBytes& self, int x, std::vector<std::uint32_t>& out)
{
    const int height = self.getHeight();
    out.assign (static_cast<std::size_t> (height), 0u);

    if (x < 0 || x >= self.getWidth())
        return;

    // Neighbouring pixels of a column lie in different rows, so the row pointer is fetched for
    // each y. The byte offset stays the same: x = 3 is 12 bytes into every row.
    for (int y = 0; y < height; ++y)
        out[static_cast<std::size_t> (y)] = PixelColour::load (self.getRowPointer (y) + x * 4);
}

bool setColumn (KwImageRgbaBytes& self, int x, const std::vector<std::uint32_t>& in) noexcept
{
    const int height = self.getHeight();

    if (x < 0 || x >= self.getWidth() || in.size() < static_cast<std::size_t> (height))
        return false;

    for (int y = 0; y < height; ++y)
        PixelColour::store (self.getRowPointer (y) + x * 4, in[static_cast<std::size_t> (y)]);

    return true;
}
