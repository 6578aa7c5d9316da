#include "imaging/formats/JuceImageConversion.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/pixels/KwSmartPtr.h"

#include <cstdint>
#include <cstring>

namespace
{
    /** Our (a, r, g, b) rows to the framework's premultiplied (b, g, r, a), with the float
        factor a / 255.0f and truncation. src and dest may be the same buffer.
    */
    void premultiplyRows (const std::uint8_t* src, std::uint8_t* dest, int width, int height)
    {
        for (int y = 0; y < height; ++y)
        {
            const std::size_t rowOffset = (std::size_t) y * (std::size_t) width * 4;
            const std::uint8_t* s = src + rowOffset;
            std::uint8_t* d = dest + rowOffset;

            for (int x = 0; x < width; ++x, s += 4, d += 4)
            {
                const std::uint8_t a = s[0], r = s[1], g = s[2], b = s[3];
                const float f = (float) a / 255.0f;
                d[0] = (std::uint8_t) (int) ((float) b * f);
                d[1] = (std::uint8_t) (int) ((float) g * f);
                d[2] = (std::uint8_t) (int) ((float) r * f);
                d[3] = a;
            }
        }
    }

    void fillBitmapData (juce::Image::BitmapData& bitmap, std::uint8_t* base, int height, int lineStride, int x, int y)
    {
        const auto offset = (std::size_t) x * 4 + (std::size_t) y * (std::size_t) lineStride;
        bitmap.data = base + offset;
        bitmap.size = (std::size_t) juce::jmax (1, height) * (std::size_t) lineStride - offset;
        bitmap.pixelFormat = juce::Image::ARGB;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 4;
    }
}

//==============================================================================
ImageRGBAPixelData::ImageRGBAPixelData (const KwImageRgbaBytes& sourceToUse)
    : juce::ImagePixelData (juce::Image::ARGB, sourceToUse.getWidth(), sourceToUse.getHeight()),
      source (sourceToUse),
      lineStride (sourceToUse.getWidth() * 4)
{
    copy.calloc ((std::size_t) juce::jmax (1, height) * (std::size_t) lineStride);

    if (source.isValid())
        premultiplyRows (source.getPixels(), copy, width, height);
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelData::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

juce::ImagePixelData::Ptr ImageRGBAPixelData::clone()
{
    return *new ImageRGBAPixelData (source);
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                               juce::Image::BitmapData::ReadWriteMode mode)
{
    fillBitmapData (bitmap, copy, height, lineStride, x, y);

    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

//==============================================================================
ImageRGBAPixelDataNoCopy::ImageRGBAPixelDataNoCopy (KwImageRgbaBytes& pictureToUse)
    : juce::ImagePixelData (juce::Image::ARGB, pictureToUse.getWidth(), pictureToUse.getHeight()),
      picture (pictureToUse)
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelDataNoCopy::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

juce::ImagePixelData::Ptr ImageRGBAPixelDataNoCopy::clone()
{
    return *new ImageRGBAPixelDataNoCopy (picture);
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelDataNoCopy::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelDataNoCopy::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                                     juce::Image::BitmapData::ReadWriteMode mode)
{
    fillBitmapData (bitmap, picture.getPixels(), height, width * 4, x, y);

    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

//==============================================================================
KwImageRgbaBytes::KwImageRgbaBytes (const juce::Image& image)
{
    if (! image.isValid() || ! reallocate (image.getWidth(), image.getHeight()))
        return;

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto format = bitmap.pixelFormat;

    if (format != juce::Image::RGB && format != juce::Image::SingleChannel && format != juce::Image::ARGB)
        return;

    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* __restrict s = bitmap.getLinePointer (y);
        std::uint8_t* __restrict d = getRowPointer (y);

        if (format == juce::Image::RGB)
        {
            for (int x = 0; x < width; ++x, s += bitmap.pixelStride, d += 4)
            {
                const auto* p = reinterpret_cast<const juce::PixelRGB*> (s);
                d[0] = 255;
                d[1] = p->getRed();
                d[2] = p->getGreen();
                d[3] = p->getBlue();
            }
        }
        else if (format == juce::Image::SingleChannel)
        {
            for (int x = 0; x < width; ++x, s += bitmap.pixelStride, d += 4)
            {
                d[0] = 255;
                d[1] = d[2] = d[3] = *s;
            }
        }
        else
        {
            for (int x = 0; x < width; ++x, s += bitmap.pixelStride, d += 4)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (s);
                const int a = p->getAlpha();

                if (a == 0)
                {
                    d[0] = d[1] = d[2] = d[3] = 0;
                }
                else if (a == 255)
                {
                    d[0] = 255;
                    d[1] = p->getRed();
                    d[2] = p->getGreen();
                    d[3] = p->getBlue();
                }
                else
                {
                    d[0] = (std::uint8_t) a;
                    d[1] = (std::uint8_t) juce::jmin (255, p->getRed() * 255 / a);
                    d[2] = (std::uint8_t) juce::jmin (255, p->getGreen() * 255 / a);
                    d[3] = (std::uint8_t) juce::jmin (255, p->getBlue() * 255 / a);
                }
            }
        }
    }
}

//==============================================================================
void toImage (const KwImageRgbaBytes& self, juce::Image& out)
{
    if (! self.isValid())
    {
        out = {};
        return;
    }

    out = juce::Image (juce::ImagePixelData::Ptr (new ImageRGBAPixelData (self)));
}

void convertToImageInPlace (KwImageRgbaBytes& self, juce::ImagePixelData::Ptr& out)
{
    if (! self.isValid())
    {
        out = nullptr;
        return;
    }

    premultiplyRows (self.getPixels(), self.getPixels(), self.getWidth(), self.getHeight());
    out = new ImageRGBAPixelDataNoCopy (self);
}

void copyRectToImage (const KwImageRgbaBytes& self, juce::Image& image, KwFloatRect& rect)
{
    rect.clipTo (self.getFullRect());

    if (! image.isValid() || ! self.isValid())
        return;

    juce::Image::BitmapData bitmap (image, 0, 0, image.getWidth(), image.getHeight(),
                                    juce::Image::BitmapData::readWrite);

    if (bitmap.pixelFormat != juce::Image::ARGB)
        return;

    const int lastRow = juce::jmin (image.getHeight() - 1, (int) rect.bottom);
    const int lastColumn = juce::jmin (image.getWidth() - 1, (int) rect.right);

    for (int y = (int) rect.top; y <= lastRow; ++y)
    {
        const std::uint8_t* __restrict s = self.getRowPointer (y);
        std::uint8_t* __restrict d = bitmap.getLinePointer (y);

        for (int x = (int) rect.left; x <= lastColumn; ++x)
        {
            const std::uint8_t* p = s + x * 4;
            std::uint8_t* q = d + x * bitmap.pixelStride;
            const int a = p[0];

            if (a == 0)
            {
                q[0] = q[1] = q[2] = q[3] = 0;
            }
            else
            {
                q[0] = (std::uint8_t) ((p[3] * a + 127) >> 8);
                q[1] = (std::uint8_t) ((p[2] * a + 127) >> 8);
                q[2] = (std::uint8_t) ((p[1] * a + 127) >> 8);
                q[3] = (std::uint8_t) a;
            }
        }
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

        for (int x = 0; x < self.getWidth(); ++x, d += bitmap.pixelStride)
        {
            d[0] = d[1] = d[2] = s[x];
            d[3] = 255;
        }
    }

    out = image;
}

void copyRectToImage (const KwImageAlphaByte& self, juce::Image& image, KwFloatRect& rect)
{
    rect = KwFloatRect ((float) (int) rect.left, (float) (int) rect.top, (float) (int) rect.right, (float) (int) rect.bottom);
    rect.clipTo (KwFloatRect (0.0f, 0.0f, (float) (self.getWidth() - 1), (float) (self.getHeight() - 1)));

    if (! image.isValid() || ! self.isValid())
        return;

    juce::Image::BitmapData bitmap (image, 0, 0, image.getWidth(), image.getHeight(),
                                    juce::Image::BitmapData::readWrite);

    if (bitmap.pixelFormat != juce::Image::ARGB)
        return;

    const int lastRow = juce::jmin (image.getHeight() - 1, (int) rect.bottom);
    const int lastColumn = juce::jmin (image.getWidth() - 1, (int) rect.right);

    for (int y = (int) rect.top; y <= lastRow; ++y)
    {
        const std::uint8_t* __restrict s = self.getRowPointer (y);
        std::uint8_t* __restrict d = bitmap.getLinePointer (y);

        for (int x = (int) rect.left; x <= lastColumn; ++x)
        {
            std::uint8_t* q = d + x * bitmap.pixelStride;
            q[0] = q[1] = q[2] = s[x];
            q[3] = 255;
        }
    }
}

KwRef<KwImageAlphaByte> createAlphaImageFromMemory (const void* data, std::size_t numBytes)
{
    const auto image = loadImageFromMemory (data, numBytes);

    if (! image.isValid())
        return nullptr;

    const KwImageRgbaBytes picture (image);
    auto mask = KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (picture));

    if (! mask->isValid())
        return nullptr;

    return mask;
}
