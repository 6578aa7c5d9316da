/*
 * Moves pixels between the application's pictures, straight alpha in the order a, r, g, b, and
 * JUCE images, premultiplied in the order b, g, r, a. Whole pictures reach the framework by three
 * routes: pixel data over a premultiplied copy, pixel data over the picture's own buffer converted
 * in place, or a plain framework software image filled row by row. The two adapter classes differ
 * only in where their bytes live and how they clone; their shared base hands out bitmaps and
 * drawing contexts. Partial updates go through one clipped pixel loop that takes the per-pixel
 * conversion as a callable.
 */
#include "imaging/formats/JuceImageConversion.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/PixelRows.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
    /** Our (a, r, g, b) rows to the framework's premultiplied (b, g, r, a), with the float
        factor a / 255.0f and truncation. src and dest may be the same buffer.
    */
    /** The frame both partial updates share: for every pixel of rect (already clipped to the
        source) that lies inside a framework ARGB picture, writePixel (x, y, pixel bytes). A null
        picture or another format is left alone.
    */
    template <class WritePixel>
    void writeRectPixels (juce::Image& image, const KwFloatRect& rect, WritePixel&& writePixel)
    {
        if (! image.isValid())
            return;

        juce::Image::BitmapData bitmap (image, 0, 0, image.getWidth(), image.getHeight(),
                                        juce::Image::BitmapData::readWrite);

        if (bitmap.pixelFormat != juce::Image::ARGB)
            return;

        // The rectangle's edges are inclusive: top 10 and bottom 12 mean rows 10, 11 and 12, hence
        // the + 1 in the row count below.
        const int firstRow = (int) rect.top;
        // The caller has clipped the rectangle to the source only, and the framework picture may
        // be smaller, so the far edges are limited again here.
        const int lastRow = juce::jmin (image.getHeight() - 1, (int) rect.bottom);
        const int lastColumn = juce::jmin (image.getWidth() - 1, (int) rect.right);

        // Rows in bands: the bitmap was opened once, here, and each band writes its own rows.
        ParallelRows::run (lastRow - firstRow + 1, [&] (int, int r0, int r1)
        {
            // r0 and r1 count from the first row of the rectangle, not of the picture, so firstRow
            // is added back.
            for (int y = firstRow + r0; y < firstRow + r1; ++y)
            {
                std::uint8_t* d = bitmap.getLinePointer (y);

                for (int x = (int) rect.left; x <= lastColumn; ++x)
                    writePixel (x, y, d + x * bitmap.pixelStride);
            }
        }, lastRow - firstRow + 1 >= 64 ? 0 : 1);
    }

    void premultiplyBand (const std::uint8_t* src, std::uint8_t* dest, int width, int y0, int y1) noexcept
    {
        for (int y = y0; y < y1; ++y)
        {
            // The product is formed in size_t because an int could overflow on a big picture. Both
            // buffers are taken as tightly packed, width x 4 bytes a row.
            const std::size_t rowOffset = (std::size_t) y * (std::size_t) width * 4;
            const std::uint8_t* s = src + rowOffset;
            std::uint8_t* d = dest + rowOffset;

            for (int x = 0; x < width; ++x, s += 4, d += 4)
            {
                // All four bytes are read before the first write. This is what lets
                // convertToImageInPlace pass one buffer as both source and destination.
                const std::uint8_t a = s[0], r = s[1], g = s[2], b = s[3];
                // For a = 128 the factor is about 0.502, so a colour of 200 becomes 100.39 and is
                // stored as 100; at a = 255 colours stay unchanged.
                const float f = (float) a / 255.0f;
                d[0] = (std::uint8_t) (int) ((float) b * f);
                d[1] = (std::uint8_t) (int) ((float) g * f);
                d[2] = (std::uint8_t) (int) ((float) r * f);
                d[3] = a;
            }
        }
    }

    void premultiplyRows (const std::uint8_t* src, std::uint8_t* dest, int width, int height)
    {
        // Bands also share out the first touches of a fresh destination's pages.
        ParallelRows::run (height, [=] (int, int y0, int y1)
        {
            premultiplyBand (src, dest, width, y0, y1);
        }, height >= 64 ? 0 : 1);
    }
}

//==============================================================================
RgbaPixelDataBase::RgbaPixelDataBase (int w, int h)
    : juce::ImagePixelData (juce::Image::ARGB, w, h),
      lineStride (w * 4)
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> RgbaPixelDataBase::createLowLevelContext()
{
    // Sent before any drawing, so that whoever listens to this pixel data drops what it derived
    // from the old pixels. The Image made from *this takes a reference, which keeps the pixels
    // alive as long as the renderer uses them.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

std::unique_ptr<juce::ImageType> RgbaPixelDataBase::createType() const
{
    // The framework asks for this type when it makes a related image, so those become ordinary
    // software images and not further adapters.
    return std::make_unique<juce::SoftwareImageType>();
}

void RgbaPixelDataBase::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                              juce::Image::BitmapData::ReadWriteMode mode)
{
    const auto offset = (std::size_t) x * (std::size_t) pixelStride + (std::size_t) y * (std::size_t) lineStride;
    bitmap.data = getPixelMemory() + offset;
    // What remains from the first requested byte to the end of the buffer. For a 10 x 4 picture
    // opened at (2, 1) the offset is 48 and the size 160 - 48 = 112.
    bitmap.size = (std::size_t) juce::jmax (1, height) * (std::size_t) lineStride - offset;
    bitmap.pixelFormat = juce::Image::ARGB;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;

    // The message goes out when a writable bitmap is opened, not when the writing is done.
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

//==============================================================================
ImageRGBAPixelData::ImageRGBAPixelData (const KwImageRgbaBytes& sourceToUse)
    : RgbaPixelDataBase (sourceToUse.getWidth(), sourceToUse.getHeight()),
      source (sourceToUse)
{
    const auto bytes = (std::size_t) juce::jmax (1, height) * (std::size_t) lineStride;
    // The deleter carries the byte count because freeing the buffer needs the size it was
    // allocated with.
    copy = std::unique_ptr<std::uint8_t, PixelBufferDeleter> (PixelLimits::allocateZeroedBytes (bytes), PixelBufferDeleter { bytes });

    // A constructor cannot return a failure, so running out of memory leaves as an exception,
    // which toImage passes on to its caller.
    if (copy == nullptr)
        throw std::bad_alloc();

    if (source.isValid())
        premultiplyRows (source.getPixels(), copy.get(), width, height);
}

void PixelBufferDeleter::operator() (std::uint8_t* buffer) const noexcept
{
    PixelLimits::freeBuffer (buffer, bytes);
}

juce::ImagePixelData::Ptr ImageRGBAPixelData::clone()
{
    // Reads the source again, so it must still be in the a, r, g, b layout. After
    // convertToImageInPlace on the same picture, a clone would take blue bytes for alpha.
    return *new ImageRGBAPixelData (source);
}

//==============================================================================
ImageRGBAPixelDataNoCopy::ImageRGBAPixelDataNoCopy (KwImageRgbaBytes& pictureToUse)
    : RgbaPixelDataBase (pictureToUse.getWidth(), pictureToUse.getHeight()),
      picture (KwRef<KwImageRgbaBytes>::share (&pictureToUse))
{
}

juce::ImagePixelData::Ptr ImageRGBAPixelDataNoCopy::clone()
{
    // A clone the framework draws into must not reach the picture: copy the premultiplied rows.
    juce::Image copy (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    if (! copy.isValid())
        return {};

    juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);

    // Copied row by row because the framework image has its own line stride. The bytes are already
    // premultiplied and need no conversion.
    for (int y = 0; y < height; ++y)
        std::memcpy (target.getLinePointer (y), getPixelMemory() + (std::size_t) y * (std::size_t) lineStride, (std::size_t) lineStride);

    return copy.getPixelData();
}

//==============================================================================
KwImageRgbaBytes::KwImageRgbaBytes (const juce::Image& image)
{
    // On a null image or a failed allocation the constructor just stops; callers find out through
    // isValid().
    if (! image.isValid() || ! reallocate (image.getWidth(), image.getHeight()))
        return;

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto format = bitmap.pixelFormat;

    if (format != juce::Image::RGB && format != juce::Image::SingleChannel && format != juce::Image::ARGB)
        return;

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            const std::uint8_t* __restrict s = bitmap.getLinePointer (y);
            std::uint8_t* __restrict d = getRowPointer (y);

            // The row converters step over tightly packed pixels, so they are used only when the
            // bitmap's pixel stride matches.
            if (format == juce::Image::RGB && bitmap.pixelStride == 3)
            {
                PixelRows::frameworkRgbToStraight (s, d, width);
            }
            else if (format == juce::Image::ARGB && bitmap.pixelStride == 4)
            {
                PixelRows::frameworkArgbToStraight (s, d, width);
            }
            else
            {
                for (int x = 0; x < width; ++x, s += bitmap.pixelStride, d += 4)
                {
                    // Alpha comes first in this layout, so a single-channel byte v becomes the
                    // opaque grey (255, v, v, v).
                    d[0] = 255;
                    d[1] = d[2] = d[3] = format == juce::Image::SingleChannel ? *s : 0;
                }
            }
        }
    }, height >= 64 ? 0 : 1);
}

//==============================================================================
void toImage (const KwImageRgbaBytes& self, juce::Image& out)
{
    if (! self.isValid())
    {
        out = {};
        return;
    }

    // The new pixel data keeps a reference to self for clone(), so self must stay alive while the
    // framework might duplicate this image.
    out = juce::Image (juce::ImagePixelData::Ptr (new ImageRGBAPixelData (self)));
}

void convertToImageInPlace (KwImageRgbaBytes& self, juce::ImagePixelData::Ptr& out)
{
    if (! self.isValid())
    {
        out = nullptr;
        return;
    }

    // Run this once per picture: a second pass would read the stored blue bytes as alpha and scale
    // the colours again.
    premultiplyRows (self.getPixels(), self.getPixels(), self.getWidth(), self.getHeight());
    // The adapter holds its own reference to the picture, so out stays usable after the caller
    // lets go of its handle.
    out = new ImageRGBAPixelDataNoCopy (self);
}

juce::Image toSoftwareImage (const KwImageRgbaBytes& self, bool withAlpha)
{
    if (! self.isValid())
        return {};

    // The false leaves the new pixels uncleared, which is fine because the loop below writes each
    // row in full.
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, self.getWidth(), self.getHeight(), false,
                       juce::SoftwareImageType());

    if (! image.isValid())
        return {};

    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < self.getHeight(); ++y)
    {
        if (withAlpha)
            PixelRows::straightToFrameworkArgb (self.getRowPointer (y), bitmap.getLinePointer (y), self.getWidth());
        else
            PixelRows::straightToFrameworkRgb (self.getRowPointer (y), bitmap.getLinePointer (y), self.getWidth());
    }

    return image;
}

void copyRectToImage (const KwImageRgbaBytes& self, juce::Image& image, KwFloatRect& rect)
{
    // Clipping comes before the validity test, so the caller's rectangle changes even when no
    // pixel is written.
    rect.clipTo (self.getFullRect());

    if (self.isValid())
    {
        writeRectPixels (image, rect, [&self] (int x, int y, std::uint8_t* q)
        {
            const std::uint8_t* p = self.getRowPointer (y) + x * 4;
            const int a = p[0];

            // The formula below would give the same zeros, since 127 >> 8 is 0; the branch merely
            // skips the arithmetic.
            if (a == 0)
            {
                q[0] = q[1] = q[2] = q[3] = 0;
            }
            else
            {
                // Integer rounding that differs from premultiplyBand: colour 200 at alpha 128
                // gives 25727 >> 8 = 100 in both, but 255 at alpha 255 gives 65152 >> 8 = 254 here
                // and 255 there.
                q[0] = (std::uint8_t) ((p[3] * a + 127) >> 8);
                q[1] = (std::uint8_t) ((p[2] * a + 127) >> 8);
                q[2] = (std::uint8_t) ((p[1] * a + 127) >> 8);
                q[3] = (std::uint8_t) a;
            }
        });
    }
}

void toImage (const KwImageAlphaByte& self, juce::Image& out)
{
    if (! self.isValid())
    {
        out = {};
        return;
    }

    juce::Image image (juce::Image::ARGB, self.getWidth(), self.getHeight(), false, juce::NativeImageType());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < self.getHeight(); ++y)
    {
        const std::uint8_t* __restrict s = self.getRowPointer (y);
        std::uint8_t* __restrict d = bitmap.getLinePointer (y);

        // The native image type chooses its own pixel layout in memory, so the step comes from the
        // bitmap and is not assumed to be 4.
        for (int x = 0; x < self.getWidth(); ++x, d += bitmap.pixelStride)
        {
            // With alpha 255 premultiplied and straight colours are equal, so the mask byte goes
            // in unscaled.
            d[0] = d[1] = d[2] = s[x];
            d[3] = 255;
        }
    }

    out = image;
}

void copyRectToImage (const KwImageAlphaByte& self, juce::Image& image, KwFloatRect& rect)
{
    // The casts cut towards zero: a left edge of 2.9 becomes 2 and -0.5 becomes 0. The caller sees
    // these values, further clipped by the next step.
    rect = KwFloatRect ((float) (int) rect.left, (float) (int) rect.top, (float) (int) rect.right, (float) (int) rect.bottom);
    rect.clipTo (KwFloatRect (0.0f, 0.0f, (float) (self.getWidth() - 1), (float) (self.getHeight() - 1)));

    if (self.isValid())
    {
        writeRectPixels (image, rect, [&self] (int x, int y, std::uint8_t* q)
        {
            q[0] = q[1] = q[2] = self.getRowPointer (y)[x];
            q[3] = 255;
        });
    }
}

KwRef<KwImageAlphaByte> createAlphaImageFromMemory (const void* data, std::size_t numBytes)
{
    const auto picture = loadPictureFromMemory (data, numBytes);

    if (picture == nullptr)
        return nullptr;

    auto mask = KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (*picture));

    // A mask without pixels is turned into a null handle, so callers have one failure to test for.
    if (! mask->isValid())
        return nullptr;

    return mask;
}

juce::Image toSoftwareImageWithProperties (const KwImageRgbaBytes* picture, bool withAlpha,
                                           const juce::NamedValueSet& properties)
{
    if (picture == nullptr)
        return {};

    auto image = toSoftwareImage (*picture, withAlpha);

    // A null image has no property set to point to, so the dereference needs this test. The
    // assignment replaces the whole set, which all handles to the same pixels share.
    if (image.isValid())
        *image.getProperties() = properties;

    return image;
}
