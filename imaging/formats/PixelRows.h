#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** Row conversions between our straight-alpha pixels and the framework's pixel memory, and the
    row sources the picture writers pull from.

    Our pixels are 4 bytes alpha, red, green, blue, straight (KwImageRgbaBytes). The framework's
    ARGB pixels are 4 bytes blue, green, red, alpha, premultiplied; its RGB pixels are 3 bytes
    blue, green, red; its single-channel pixels are one alpha byte.

    Thread: pure functions over the caller's rows.
*/
namespace PixelRows
{
    /** Framework premultiplied ARGB to our straight pixels, as the framework un-premultiplies:
        alpha 0 gives four zero bytes, alpha 255 copies, any other alpha a gives
        min(255, c x 255 / a) (integer, truncated). src and dest may not overlap.
    */
    void frameworkArgbToStraight (const std::uint8_t* src, std::uint8_t* dest, int width) noexcept;

    /** Our straight pixels to framework premultiplied ARGB, as the framework premultiplies:
        alpha 0 gives four zero bytes, otherwise (c x a + 127) >> 8 (an opaque 255 stays 255 only
        for alpha 255). src and dest may be the same row.
    */
    void straightToFrameworkArgb (const std::uint8_t* src, std::uint8_t* dest, int width) noexcept;

    /** Framework RGB (3-byte blue, green, red) to our opaque pixels. */
    void frameworkRgbToStraight (const std::uint8_t* src, std::uint8_t* dest, int width) noexcept;

    /** Our pixels to framework RGB; alpha is dropped, colours kept. */
    void straightToFrameworkRgb (const std::uint8_t* src, std::uint8_t* dest, int width) noexcept;

    /** Sets every pixel of an alpha picture whose alpha is 0 to four zero bytes, the form every
        conversion of ours gives a fully transparent pixel.
    */
    void clearTransparentPixels (std::uint8_t* row, int width) noexcept;

    //==============================================================================
    /** Rows of straight pixels (4 bytes alpha, red, green, blue) handed to a picture writer one
        at a time, so no writer needs a second full-size copy of the picture.
    */
    class Source
    {
    public:
        virtual ~Source() = default;

        int getWidth() const noexcept  { return width; }
        int getHeight() const noexcept { return height; }

        /** True when the picture's alpha is to be written (the format can hold it). */
        bool hasAlpha() const noexcept { return alpha; }

        /** Row y (0 <= y < height) as width x 4 straight bytes: either a pointer into the picture
            itself or scratch (width x 4 bytes, owned by the caller) filled with the row.
        */
        virtual const std::uint8_t* getRow (int y, std::uint8_t* scratch) noexcept = 0;

        /** True when getRow() may be called for any row, in any order and from several threads
            at once (each with its own scratch), so a writer may encode bands of rows in parallel.
            A source that hands out rows as they are made answers false.
        */
        virtual bool givesRowsInAnyOrder() const noexcept { return false; }

    protected:
        int width = 0, height = 0;
        bool alpha = true;
    };

    /** The rows of one of our pictures, handed out in place (no copy). */
    class PictureSource final : public Source
    {
    public:
        PictureSource (const KwImageRgbaBytes& picture, bool withAlpha);
        const std::uint8_t* getRow (int y, std::uint8_t* scratch) noexcept override;
        bool givesRowsInAnyOrder() const noexcept override { return true; }

    private:
        const KwImageRgbaBytes& picture;
    };

    /** The rows of a framework picture, converted into scratch: RGB opaque, ARGB un-premultiplied,
        single-channel as white with that alpha (alpha 0 as four zero bytes). hasAlpha() is false
        for an RGB picture. The picture must be valid.
    */
    class FrameworkImageSource final : public Source
    {
    public:
        explicit FrameworkImageSource (const juce::Image& image);
        const std::uint8_t* getRow (int y, std::uint8_t* scratch) noexcept override;
        bool givesRowsInAnyOrder() const noexcept override { return true; }

    private:
        juce::Image::BitmapData bitmap;
    };
}
