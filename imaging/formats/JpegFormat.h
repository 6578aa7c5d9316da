#pragma once

#include <juce_graphics/juce_graphics.h>

/** The JPEG picture format on the system libjpeg-turbo.

    Reading gives an RGB picture and sets the picture properties:
    - "originalImageHadAlpha" = false;
    - "resX", "resY" (int, dots per inch): 72, or the JFIF densities when the JFIF unit is dots per
      inch and neither density is 0 or 1;
    - "markerCount", "Marker" + k, "MarkerData" + k: every APP0 to APP15 and COM marker in file
      order (see JpegMarkers); "markerCount" is absent when there are none.
    CMYK and YCCK files are converted to RGB (Adobe files store their inks inverted); their
    CMYK ICC profile (APP2 "ICC_PROFILE") and Adobe APP14 marker are not kept, since they would
    describe the RGB result wrongly.

    Failures give the null picture: 16 bytes or fewer, a corrupt stream, or an output size above
    PixelLimits::maxPixels (checked before any pixel memory is allocated). A stream that ends
    inside the compressed data decodes to a whole picture whose missing part is the decoder's
    deterministic fill (flat grey blocks), as other viewers show it.

    Writing produces a baseline JFIF file with float DCT and optimised Huffman tables: the JFIF
    header carries "resX" / "resY" rounded to the nearest integer (72 when absent, kept within
    1 to 65535), then the kept markers follow in order, except JFIF and Adobe APP0 markers (the
    library writes its own) and anything other than APPn or COM. Alpha is dropped (colours
    un-premultiplied). writeImageToStream() returns false when any write to the stream fails.

    Thread: one object may be used by one thread at a time; distinct objects are independent.
*/
class JPEGImageFormat : public juce::ImageFileFormat
{
public:
    /** A format writing at the default quality (0.85). */
    JPEGImageFormat() = default;
    ~JPEGImageFormat() override = default;

    /** Sets the writing quality: 0.0 to 1.0, or negative for the default 0.85. */
    void setQuality (float newQuality) noexcept  { quality = newQuality; }

    /** "JPEG". */
    juce::String getFormatName() override;

    /** True when the stream starts with FF D8 FF (reads 24 bytes and needs them all). */
    bool canUnderstand (juce::InputStream& input) override;

    /** True for the extensions "jpg" and "jpeg" in any letter case. */
    bool usesFileExtension (const juce::File& possibleFile) override;

    /** Reads the whole stream and decodes it; the null picture on failure (see the class notes).
        On success the stream is left just behind the compressed data.
    */
    juce::Image decodeImage (juce::InputStream& input) override;

    /** Encodes the picture as JPEG.
        @returns false for a null picture, a libjpeg failure or any failed stream write
    */
    bool writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream) override;

private:
    float quality = -1.0f;
};
