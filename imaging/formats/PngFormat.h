#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>

/** The PNG picture format on the system libpng.

    The program's own pictures go through decodePicture() and writePicture(): libpng writes its
    rows straight into a KwImageRgbaBytes (straight alpha, no premultiplying) and reads them
    straight out of one. decodeImage() and writeImageToStream() serve the framework's image
    searches with the same decoder and encoder.

    Reading expands every PNG kind (palette, grey, 1- to 16-bit, tRNS, interlaced) to 8-bit
    pixels, opaque unless the file has alpha (a fully transparent pixel is four zero bytes), and
    sets the picture properties:
    - "resX", "resY" (double, dots per inch) from a pHYs chunk whose unit is the metre
      (pixels per metre as float / 39.3701f); absent without pHYs or with unit 0;
    - "originalImageHadAlpha" (bool): the picture has an alpha channel (alpha colour type or tRNS);
    - the colour profile (iCCP), Exif block (eXIf) and XMP packet (iTXt "XML:com.adobe.xmp")
      stored before the image data, as kept markers (PictureMetadata), so a save in any format
      carries them on.

    What a file may cost is bounded by what it holds, not by what its header claims:
    - a stream that is not a PNG, is corrupt (bad CRC, bad header, missing image data) or holds
      a picture above PixelLimits::maxPixels is refused; the size is checked before any pixel
      memory is allocated, and any side the format allows (up to 2^31 - 1, libpng's default
      limit of 1,000,000 lifted) is taken within that cap;
    - the truncation rule: a file whose data ends before one eighth of its rows (of all passes'
      rows, for an interlaced file) is refused; one that ends later gives the picture with the
      rows decoded so far, the missing rows transparent black (opaque black without alpha);
    - a file too small to hold that eighth even at deflate's largest ratio (1032 to 1) is
      refused before anything is allocated;
    - libpng's row buffers (at most about 16 bytes a column) must stay within half the picture's
      own size plus 256 MiB, so decoding a picture of N pixels needs at most about 4.5 N bytes
      plus 256 MiB: a picture of one row opens up to 19,173,952 pixels wide (16,777,216 x 1
      does), and a wider one is refused as too large.

    Writing stores 8-bit RGB (RGBA for a picture with alpha, colours straight) of any size the
    format allows (libpng's default limit of 1,000,000 a side is lifted), always a pHYs
    chunk in pixels per metre, truncate(double(float(res)) x 39.3701), res being "resX" /
    "resY" of the properties or 72 when absent, and the properties' metadata (PictureMetadata):
    an RGB colour profile as iCCP, the Exif block as eXIf, the XMP packet as iTXt
    "XML:com.adobe.xmp". The image data is Paeth-filtered and deflated in row bands on the
    worker pool (PngImageData), the same bytes with any number of threads. The writers return false when any write to the
    stream fails.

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

    /** Decodes a PNG stream straight into a new picture (see the class notes).

        @param input           the stream, at the file's first byte
        @param properties      receives the properties above (cleared first)
        @param refusedForSize  when not null, receives whether the file was refused for its size:
                               its header claims more than PixelLimits::maxPixels, or rows too
                               long for libpng's row buffers (see the class notes)
        @param rowsRead        when not null, receives the rows the data reached of the
                               picture's height (TruncationRule::RowsRead), set with the picture
        @returns the picture, or null when the file is refused or memory runs out
    */
    static KwRef<KwImageRgbaBytes> decodePicture (juce::InputStream& input, juce::NamedValueSet& properties,
                                                  bool* refusedForSize = nullptr,
                                                  TruncationRule::RowsRead* rowsRead = nullptr);

    /** Reads only the chunks before the image data: the size decodePicture() would give,
        with the same checks of the header, and no pixels decoded.
        @returns false when the header is refused
    */
    static bool readPictureSize (juce::InputStream& input, int& width, int& height);

    /** Decodes a PNG stream at a size no larger than maxEdge on either side, with no picture
        at the file's own size on the way.

        A file within maxEdge x maxEdge gives what decodePicture() gives it. A larger one gets
        ReducedDecode::reducedSize, each pixel the box average of the file's pixels
        (ScatteredBoxReducer), the rows added as libpng decodes them (each pass of an
        interlaced file as it comes): the bytes decodePicture() and a RowBoxReducer would give,
        at the cost of the reduced picture, its sums and a few rows. Every rule of the class
        notes holds (the truncation rule judges the rows alike); a file whose rows are wider
        than 4 million pixels is refused.

        Every pixel the file declares is inflated, whatever the edge, so a caller that wants a
        small picture at a small cost bounds the declared size with maxSourcePixels.

        @param input            the stream, at the file's first byte
        @param maxEdge          the longest side the picture may have (at least 1)
        @param hasAlpha         receives whether the file has alpha (the picture's colours are straight)
        @param stop             when not null and set by another thread, the decode ends early with null
        @param maxSourcePixels  when above 0, a file declaring more pixels than this is refused
                                before any of its image data is read
        @returns the picture, or null when the file is refused, stopped or memory runs out
    */
    static KwRef<KwImageRgbaBytes> decodeReducedPicture (juce::InputStream& input, int maxEdge, bool& hasAlpha,
                                                         const std::atomic<bool>* stop = nullptr,
                                                         std::int64_t maxSourcePixels = 0);

    /** decodePicture() as a framework picture (ARGB premultiplied when the file has alpha, else
        RGB) carrying the properties; the null picture on failure.
    */
    juce::Image decodeImage (juce::InputStream& input) override;

    /** Encodes one of our pictures as 8-bit RGBA with the resolution of properties.
        @returns false for an empty picture, a libpng failure or any failed stream write
    */
    static bool writePicture (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties, juce::OutputStream& destStream);

    /** Encodes a framework picture with its own properties: RGB stays RGB, any other picture is
        written as RGBA (colours un-premultiplied; a single-channel picture as white with alpha).
        @returns false for a null picture, a libpng failure or any failed stream write
    */
    bool writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream) override;
};
