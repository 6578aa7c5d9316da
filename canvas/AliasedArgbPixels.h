#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** Framework ARGB pixel data over premultiplied memory it does not own (4 bytes a pixel, a given
    line stride), drawn into by the framework's software renderer.

    Several of these over one memory let several threads draw into, or write, rows of it at once:
    each thread goes through an object of its own, and nothing here notifies listeners (the
    owner of the memory notifies once, on its own thread, if it must). The memory must outlive
    the object and every framework image made from it.
*/
class AliasedArgbPixels : public juce::ImagePixelData
{
public:
    /** @param memory      the pixel at (0, 0); width x height pixels follow, lineStride bytes a row
        @param lineStride  at least width x 4
    */
    AliasedArgbPixels (std::uint8_t* memory, int width, int height, int lineStride);

    /** A framework image over memory (see the constructor). */
    static juce::Image makeImage (std::uint8_t* memory, int width, int height, int lineStride);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override;

private:
    std::uint8_t* const memory;
    const int lineStride;

    JUCE_DECLARE_NON_COPYABLE (AliasedArgbPixels)
};
