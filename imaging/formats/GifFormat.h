#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>

/** The GIF picture format, read by a decoder of our own (GIF is never written).

    Reading takes the first image of the file, at the size its image descriptor gives (its
    position on the logical screen is ignored), with its local colour table or else the global
    one; an index beyond the table is opaque black. A graphic control extension before the image
    may name a transparent index: its pixels become four zero bytes, and the picture property
    "originalImageHadAlpha" (bool) says whether there was one. Interlaced images are put back in
    row order.

    What a file may cost is bounded by what it holds, not by what its header claims:
    - a stream that is not a GIF, has no image, names a code size outside 1 to 8, or holds an
      LZW code the dictionary does not have yet is refused; so is a picture above
      PixelLimits::maxPixels, before any pixel memory is allocated;
    - the truncation rule: an image whose data ends (stream end, end code or empty sub-block)
      before one eighth of its rows is refused; one that ends later gives the picture with the
      rows decoded so far, the missing pixels transparent black (opaque black without a
      transparent index);
    - a stream too short to hold that eighth even at LZW's largest ratio (a 12-bit code stands
      for at most 4,094 pixels, so at most 2,730 pixels a byte) is refused before anything is
      allocated;
    - a picture claiming more than 1,024 pixels a byte of its data (blank pictures, and crafted
      headers) is decoded once without being stored, up to that eighth, before the picture is
      allocated; data that does not reach it is refused;
    - decoding stops at the picture's last pixel, so the work is bounded by the picture's size
      plus the stream's length; besides the picture the decoder needs about 16 KB.
    The two checks that weigh the stream's length against the claim need a stream that knows
    its length (files and memory do).

    Thread: stateless; any thread.
*/
class GIFImageFormat : public juce::ImageFileFormat
{
public:
    GIFImageFormat() = default;
    ~GIFImageFormat() override = default;

    /** "GIF". */
    juce::String getFormatName() override;

    /** True when 4 bytes could be read and the first three are "GIF". */
    bool canUnderstand (juce::InputStream& input) override;

    /** True for the extension "gif" in any letter case. */
    bool usesFileExtension (const juce::File& possibleFile) override;

    /** Decodes a GIF stream into a new picture (see the class notes).
        @param input           the stream, at the file's first byte
        @param properties      receives "originalImageHadAlpha" (cleared first)
        @param refusedForSize  when not null, receives whether the file was refused for its size:
                               its first image descriptor, after whatever blocks come before it,
                               claims more than PixelLimits::maxPixels
        @param rowsRead        when not null, receives the rows the data reached of the
                               picture's height (TruncationRule::RowsRead), set with the picture
        @returns the picture, or null when the file is refused or memory runs out
    */
    static KwRef<KwImageRgbaBytes> decodePicture (juce::InputStream& input, juce::NamedValueSet& properties,
                                                  bool* refusedForSize = nullptr,
                                                  TruncationRule::RowsRead* rowsRead = nullptr);

    /** Reads only the blocks before the first image's data: the size decodePicture() would
        give, checked against PixelLimits::maxPixels, with no image data read.
        @returns false when the stream has no image or its size is refused
    */
    static bool readPictureSize (juce::InputStream& input, int& width, int& height);

    /** Decodes a GIF stream at a size no larger than maxEdge on either side, with no picture at
        the file's own size on the way.

        A file within maxEdge x maxEdge gives what decodePicture() gives it. A larger one gets
        ReducedDecode::reducedSize, each pixel the box average of the image's pixels
        (ScatteredBoxReducer), every row added as it is decoded (in the passes' order for an
        interlaced image): the bytes decodePicture() and a RowBoxReducer would give, at the cost
        of the reduced picture, its sums and one row. Every rule of the class notes holds.

        Every pixel the image declares is decoded, whatever the edge, so a caller that wants a
        small picture at a small cost bounds the declared size with maxSourcePixels.

        @param input            the stream, at the file's first byte
        @param maxEdge          the longest side the picture may have (at least 1)
        @param hasAlpha         receives whether the image has a transparent index
        @param stop             when not null and set by another thread, the decode ends early with null
        @param maxSourcePixels  when above 0, an image declaring more pixels than this is refused
                                before any of its data is read
        @returns the picture, or null when the file is refused, stopped or memory runs out
    */
    static KwRef<KwImageRgbaBytes> decodeReducedPicture (juce::InputStream& input, int maxEdge, bool& hasAlpha,
                                                         const std::atomic<bool>* stop = nullptr,
                                                         std::int64_t maxSourcePixels = 0);

    /** decodePicture() as a framework picture (ARGB premultiplied with a transparent index,
        else RGB) carrying the properties; the null picture on failure.
    */
    juce::Image decodeImage (juce::InputStream& input) override;

    /** GIF is never written.
        @returns false
    */
    bool writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream) override;
};
