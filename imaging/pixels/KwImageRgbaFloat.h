#pragma once

#include "imaging/pixels/KwSmartPtr.h"

#include <cstddef>

/** A float RGBA picture: four floats a pixel in the order alpha, red, green, blue (the byte
    picture's order), rows of width x 4 floats, shared by reference count.

    It either owns its buffer (made by the size constructor, freed at the end) or works on a
    buffer the caller owns and keeps alive (never freed here).
*/
class KwImageRgbaFloat : public KwSmartPtr
{
public:
    static constexpr int floatsPerPixel = 4;

    /** A width x height picture of zeros owning its buffer; empty (no buffer, width and height
        0) when the size is refused (PixelLimits) or memory runs out.
    */
    KwImageRgbaFloat (int width, int height);

    /** A picture over the caller's buffer of width x height x 4 floats, which it does not own. */
    KwImageRgbaFloat (float* buffer, int width, int height) noexcept;

    ~KwImageRgbaFloat() override;

    KwImageRgbaFloat (const KwImageRgbaFloat&) = delete;
    KwImageRgbaFloat& operator= (const KwImageRgbaFloat&) = delete;

    bool isValid() const noexcept     { return pixels != nullptr; }
    bool ownsBuffer() const noexcept  { return owned; }
    int getWidth() const noexcept     { return width; }
    int getHeight() const noexcept    { return height; }

    float* getPixels() noexcept             { return pixels; }
    const float* getPixels() const noexcept { return pixels; }

    /** The first float of row y (no bounds check). */
    float* getRowPointer (int y) noexcept { return pixels + static_cast<std::size_t> (y) * static_cast<std::size_t> (width) * floatsPerPixel; }

private:
    float* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool owned = false;
};
