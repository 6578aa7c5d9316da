#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <memory>

/** Crossings between our pictures and framework pictures.

    The framework keeps ARGB pixels premultiplied, in memory order blue, green, red, alpha; our
    KwImageRgbaBytes are straight alpha in the order alpha, red, green, blue. Every crossing
    converts. (The KwImageRgbaBytes constructor from a juce::Image is defined with these.)

    Thread: a conversion touches its pictures only; one thread at a time per picture.
*/

/** What both pixel-data adapters below share: framework ARGB pixel data over 4-byte pixels
    with a line stride of width x 4, drawn into by the framework's software renderer.
*/
class RgbaPixelDataBase : public juce::ImagePixelData
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override;

protected:
    RgbaPixelDataBase (int width, int height);

    /** The first byte of the premultiplied pixels the bitmaps point into. */
    virtual std::uint8_t* getPixelMemory() noexcept = 0;

    const int pixelStride = 4;
    const int lineStride;
};

/** Frees a buffer that PixelLimits allocated, of the given size. */
struct PixelBufferDeleter
{
    std::size_t bytes = 0;
    void operator() (std::uint8_t* buffer) const noexcept;
};

/** Framework pixel data holding a premultiplied copy of a KwImageRgbaBytes.

    The copy is max(1, height) x width x 4 bytes, each pixel (a, r, g, b) stored as the bytes
    int(b x f), int(g x f), int(r x f), a with f = a / 255.0f (truncated). Every bitmap access,
    reading or writing, and every drawing goes to the copy, never to the source.

    The source is not retained: it must outlive every clone() call (a clone converts the source
    afresh, so what was drawn into the copy is not carried over).
*/
class ImageRGBAPixelData : public RgbaPixelDataBase
{
public:
    /** Converts source (which must be valid) into a new premultiplied copy. */
    explicit ImageRGBAPixelData (const KwImageRgbaBytes& source);
    ~ImageRGBAPixelData() override = default;

    juce::ImagePixelData::Ptr clone() override;

private:
    const KwImageRgbaBytes& source;
    std::unique_ptr<std::uint8_t, PixelBufferDeleter> copy;

    std::uint8_t* getPixelMemory() noexcept override { return copy.get(); }
};

/** Framework pixel data over a KwImageRgbaBytes's own buffer, with no copy.

    The buffer must already be in the framework's premultiplied order (convertToImageInPlace does
    that). The picture is retained for the lifetime of this object, so drawing through it stays
    valid; the buffer is freed by the picture, never here.
*/
class ImageRGBAPixelDataNoCopy : public RgbaPixelDataBase
{
public:
    explicit ImageRGBAPixelDataNoCopy (KwImageRgbaBytes& picture);
    ~ImageRGBAPixelDataNoCopy() override = default;

    /** A framework software copy of the pixels: drawing into the copy leaves the picture alone. */
    juce::ImagePixelData::Ptr clone() override;

private:
    KwRef<KwImageRgbaBytes> picture;

    std::uint8_t* getPixelMemory() noexcept override { return picture->getPixels(); }
};

//==============================================================================
/** Replaces out by a framework picture over a new ImageRGBAPixelData of self (a premultiplied
    copy). An empty self gives the null picture. Later changes to either side do not reach the
    other.
*/
void toImage (const KwImageRgbaBytes& self, juce::Image& out);

/** Premultiplies self's own buffer in place into the framework's order and stores a new
    ImageRGBAPixelDataNoCopy over it in out. Afterwards the buffer is no longer in our layout.
    An empty self leaves out null.
*/
void convertToImageInPlace (KwImageRgbaBytes& self, juce::ImagePixelData::Ptr& out);

/** A new framework software picture of self: ARGB premultiplied as the framework does it
    (see PixelRows::straightToFrameworkArgb) when withAlpha, else RGB with alpha dropped.
    The null picture for an empty self or when memory runs out.
*/
juce::Image toSoftwareImage (const KwImageRgbaBytes& self, bool withAlpha);

/** What a reader's decodeImage() hands the framework: toSoftwareImage() of a decoded picture,
    carrying the properties the reader found; the null picture for a null or empty one.
*/
juce::Image toSoftwareImageWithProperties (const KwImageRgbaBytes* picture, bool withAlpha,
                                           const juce::NamedValueSet& properties);

/** Writes the pixels of rect, premultiplied as (c x a + 127) >> 8 (alpha 0 gives four zero
    bytes), into the same positions of a framework ARGB picture.

    rect is clipped in place to (0, 0, width - 1, height - 1) and the caller sees the clipped
    rectangle; the writing is further kept inside the framework picture. A framework picture of
    another format is left alone.
*/
void copyRectToImage (const KwImageRgbaBytes& self, juce::Image& image, KwFloatRect& rect);

/** Replaces out by a new framework ARGB picture of the mask's size whose pixels are opaque grey
    (v, v, v) of the mask bytes v. An empty mask gives the null picture.
*/
void toImage (const KwImageAlphaByte& self, juce::Image& out);

/** Writes the mask bytes of rect as opaque grey pixels into the same positions of a framework
    ARGB picture. rect's values are truncated to integers in place, then clipped in place to the
    mask's bounds; the writing is further kept inside the framework picture. A framework picture
    of another format is left alone.
*/
void copyRectToImage (const KwImageAlphaByte& self, juce::Image& image, KwFloatRect& rect);

/** Decodes image-file bytes (any format of getImageFormatRegistry(), see loadPictureFromMemory)
    into a grey mask, (red + green + blue) / 3 of the decoded picture.
    @returns a new mask, or a null handle for a null pointer, fewer
             than 5 bytes or bytes that do not decode
*/
KwRef<KwImageAlphaByte> createAlphaImageFromMemory (const void* data, std::size_t numBytes);
