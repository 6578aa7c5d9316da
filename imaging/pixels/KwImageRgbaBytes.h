#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwPixelBuffer.h"
#include "imaging/pixels/PixelColour.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class KwImageAlphaByte;
class KwPropertySet;

/** An 8-bit straight-alpha RGBA picture.

    Pixels are 4 bytes in memory order alpha, red, green, blue; rows run top to bottom with a
    stride of width x 4 bytes, so pixel (x, y) starts at byte (x + y x width) x 4. A packed
    colour (see PixelColour) is the same 4 bytes read as one 32-bit word.

    Pictures are shared by reference count (KwSmartPtr): the constructor's caller holds the
    first reference. The pixels carry no lock; one thread at a time touches a picture.

    Every buffer is allocated through PixelLimits: a size that is not accepted (width or height
    <= 0, more than 2^28 pixels) or an allocation that fails leaves an empty picture (no buffer,
    width and height 0). Use create() where the caller must know. The buffer, its size and its
    allocation are KwPixelBuffer's.
*/
class KwImageRgbaBytes : public KwPixelBuffer<KwImageRgbaBytes, 4>
{
public:
    /** An empty picture: no buffer, width and height 0. */
    KwImageRgbaBytes() noexcept = default;

    /** A new picture of width x height pixels, every byte 0; empty when the size is refused. */
    KwImageRgbaBytes (int width, int height);

    /** A copy with its own buffer. */
    KwImageRgbaBytes (const KwImageRgbaBytes& other);

    /** Converts a framework picture (premultiplied there, straight here). */
    explicit KwImageRgbaBytes (const juce::Image& image);

    KwImageRgbaBytes& operator= (const KwImageRgbaBytes&) = delete;

    //==============================================================================
    /** True when this picture allocated its buffer and frees it: whenever it has one. */
    bool ownsBuffer() const noexcept { return isValid(); }

    /** The first byte of the buffer (nullptr for an empty picture). */
    std::uint8_t* getPixels() noexcept             { return pixels; }
    const std::uint8_t* getPixels() const noexcept { return pixels; }

    /** The integer rectangle (0, 0, width, height). */
    juce::Rectangle<int> getBounds() const noexcept { return { 0, 0, width, height }; }

    /** The rectangle (0, 0, width - 1, height - 1) in inclusive coordinates. */
    KwFloatRect getFullRect() const noexcept;

    //==============================================================================
    /** Writes colour at (x, y); the caller keeps (x, y) inside. */
    void setPixel (std::uint32_t colour, int x, int y) noexcept { PixelColour::store (getRowPointer (y) + x * 4, colour); }

    /** The pixel at (x, y), or 0 outside the picture. */
    std::uint32_t getPixel (int x, int y) const noexcept { return contains (x, y) ? PixelColour::load (getRowPointer (y) + x * 4) : 0u; }

    /** Copies the pixel at (x, y) into out when (x, y) lies inside; otherwise out keeps its value. */
    void readPixel (int x, int y, std::uint32_t& out) const noexcept { if (contains (x, y)) out = PixelColour::load (getRowPointer (y) + x * 4); }

    /** Sets every pixel to colour. */
    void fill (std::uint32_t colour) noexcept;

    /** Sets every byte to 0. */
    void clear() noexcept;

    /** Clips rect in place to (0, 0, width - 1, height - 1), then fills rows int(top)..int(bottom)
        and columns int(left)..int(right), inclusive, with colour.
    */
    void fillRect (KwFloatRect& rect, std::uint32_t colour) noexcept;

    /** Copies other's pixels: the whole buffer for equal sizes, else the overlapping top-left area. */
    void copyPixelsFrom (const KwImageRgbaBytes& other) noexcept;

    /** Every pixel of the overlapping area becomes (255, v, v, v), v the mask byte there. */
    void setFromMask (const KwImageAlphaByte& mask) noexcept;

    /** blendPixelTowards (colour, amount) on every pixel, all four bytes. */
    void tintTowards (std::uint32_t colour, float amount) noexcept;

    /** alpha = int(other alpha / 255.0 x alpha) for every pixel; other is at least as large. */
    void multiplyAlphaBy (const KwImageRgbaBytes& other) noexcept;

    /** Mirrors in place: true left to right, false top to bottom. */
    void flip (bool horizontal) noexcept;

    /** The bilinear sample at (x, y) with truncating blends; coordinates are clamped inside. */
    std::uint32_t sampleBilinear (float x, float y) const noexcept;

    /** Draws colour over every pixel of rect (the whole picture when rect is null), its alpha
        scaled by the mask byte there: int(colour alpha / 255.0 x mask). The rectangle is not
        clipped; the caller keeps it inside both pictures.
    */
    void paintColourThroughMask (std::uint32_t colour, const KwImageAlphaByte& mask, const KwFloatRect* rect = nullptr) noexcept;

    /** Stores the picture in a property set under baseKey (compressed unless plain). */
    void writeToPropertySet (KwPropertySet& set, const juce::String& baseKey, bool plain) const;
};
