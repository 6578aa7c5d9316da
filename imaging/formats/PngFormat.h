#pragma once

#include <juce_graphics/juce_graphics.h>

/** The PNG picture format on the system libpng.

    Reading expands every PNG kind (palette, grey, 1- to 16-bit, tRNS, interlaced) to 8-bit
    RGB or premultiplied ARGB, and sets the picture properties:
    - "resX", "resY" (double, dots per inch) from a pHYs chunk whose unit is the metre
      (pixels per metre as float / 39.3701f); absent without pHYs or with unit 0;
    - "originalImageHadAlpha" (bool): the picture has an alpha channel (alpha colour type or tRNS).

    Failures: a stream that is not a PNG, is corrupt (bad CRC, bad header, missing image data)
    or holds a picture above PixelLimits::maxPixels gives the null picture; the limit is checked
    before any pixel memory is allocated. A stream that ends inside the pixel data gives the
    picture with the rows decoded so far; the missing rows are transparent black (black without
    alpha).

    Writing stores 8-bit RGB (RGBA for a picture with alpha, colours un-premultiplied) and always
    a pHYs chunk in pixels per metre, truncate(double(float(res)) x 39.3701), res being "resX" /
    "resY" of the picture's properties or 72 when absent. writeImageToStream() returns false
    when any write to the stream fails.

    Thread: one object may be used by one thread at a time; distinct objects are independent.
*/
class PNGImageFormat : public juce::ImageFileFormat
{
public:
    PNGImageFormat() = default;
    ~PNGImageFormat() override = default;

    /** "PNG". */
    juce::String getFormatName() override;

    /** True when the stream's first 4 bytes hold "PNG" at bytes 1 to 3 (reads 4 bytes). */
    bool canUnderstand (juce::InputStream& input) override;

    /** True for the extension "png" in any letter case. */
    bool usesFileExtension (const juce::File& possibleFile) override;

    /** Decodes a PNG stream; the null picture on failure (see the class notes). */
    juce::Image decodeImage (juce::InputStream& input) override;

    /** Encodes the picture as PNG.
        @returns false for a null picture, a libpng failure or any failed stream write
    */
    bool writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream) override;
};
