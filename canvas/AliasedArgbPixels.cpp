/*
 * Wraps borrowed pixel memory so that framework drawing and bitmap access land directly in it.
 * Images and renderers share the wrapper by reference count, while clone alone yields pixels in
 * storage of their own.
 */
#include "canvas/AliasedArgbPixels.h"

#include <cstring>

AliasedArgbPixels::AliasedArgbPixels (std::uint8_t* memoryToUse, int w, int h, int stride)
    : juce::ImagePixelData (juce::Image::ARGB, w, h), memory (memoryToUse), lineStride (stride)
{
    jassert (memory != nullptr && lineStride >= w * 4);
}

juce::Image AliasedArgbPixels::makeImage (std::uint8_t* memoryToUse, int w, int h, int stride)
{
    return juce::Image (juce::ImagePixelData::Ptr (new AliasedArgbPixels (memoryToUse, w, h, stride)));
}

std::unique_ptr<juce::LowLevelGraphicsContext> AliasedArgbPixels::createLowLevelContext()
{
    // The image takes a counted reference to this object, so the object must live on the heap and
    // be held by a Ptr.
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

juce::ImagePixelData::Ptr AliasedArgbPixels::clone()
{
    // A clone the framework draws into must not reach the memory: copy the rows.
    juce::Image copy (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    if (! copy.isValid())
        return {};

    juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);

    // Rows are copied one at a time because the two strides may differ.
    for (int y = 0; y < height; ++y)
        std::memcpy (target.getLinePointer (y), memory + (std::size_t) y * (std::size_t) lineStride, (std::size_t) width * 4);

    return copy.getPixelData();
}

std::unique_ptr<juce::ImageType> AliasedArgbPixels::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void AliasedArgbPixels::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode)
{
    // With 100 rows of 400 bytes, pixel (10, 2) gives offset 840 and leaves a size of 39160. The
    // access mode is ignored, as reads and writes both use the memory itself.
    const auto offset = (std::size_t) y * (std::size_t) lineStride + (std::size_t) x * 4;
    bitmap.data = memory + offset;
    bitmap.size = (std::size_t) height * (std::size_t) lineStride - offset;
    bitmap.pixelFormat = juce::Image::ARGB;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = 4;
}
