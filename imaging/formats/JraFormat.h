#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** The raw "JRA" picture format: a framework picture's pixel memory byte for byte.

    Layout (integers 32-bit little-endian, signed): "JRA", width, height, alpha flag (0 = no
    alpha, any other value = alpha; the writer writes 1), then height rows, top first.
    Without alpha a row is 3-byte pixels blue, green, red, padded to 3 x width rounded up to a
    multiple of 4; with alpha it is 4-byte pixels blue, green, red, alpha (colours premultiplied),
    4 x width bytes.

    Decoding refuses (null picture) a width or height below 1, a size above
    PixelLimits::maxPixels, and a stream that ends before the first pixel byte; these are
    checked before the picture is allocated. As for PNG and JPEG, a stream that ends before one
    eighth of the rows is refused (before allocating when the stream knows its length); one that
    ends later gives the picture with the rows read so far, the rest cleared (transparent black,
    or black).

    Thread: stateless; any thread.
*/
class RAWJuceImageFormat : public juce::ImageFileFormat
{
public:
    RAWJuceImageFormat() = default;
    ~RAWJuceImageFormat() override = default;

    /** "JRA". */
    juce::String getFormatName() override;

    /** True when exactly 3 bytes could be read and they are "JRA". */
    bool canUnderstand (juce::InputStream& input) override;

    /** True for the extension "jra" in any letter case. */
    bool usesFileExtension (const juce::File& possibleFile) override;

    /** Decodes a JRA stream (positioned at its "JRA") into a new picture of ours (colours
        un-premultiplied as the framework does it; opaque without alpha). No properties are set.
        @param refusedForSize  when not null, receives whether the stream was refused for its
                               size: its header claims more than PixelLimits::maxPixels
        @param rowsRead        when not null, receives the rows the data reached of the
                               picture's height (TruncationRule::RowsRead), set with the picture
        @returns the picture, or null on failure (see the class notes)
    */
    static KwRef<KwImageRgbaBytes> decodePicture (juce::InputStream& input, bool* refusedForSize = nullptr,
                                                  TruncationRule::RowsRead* rowsRead = nullptr);

    /** Reads only the header of a JRA stream (positioned at its "JRA"): the size
        decodePicture() would give, with the same checks, and no pixels read.
        @returns false when the header is refused
    */
    static bool readPictureSize (juce::InputStream& input, int& width, int& height);

    /** Decodes a JRA stream at a size no larger than maxEdge on either side, with no picture
        at the file's own size on the way: decodePicture()'s picture when it fits, else
        ReducedDecode::reducedSize with each pixel the box average of the file's (as
        decodePicture() and a RowBoxReducer would give), the rows read one at a time.
        @param hasAlpha  receives whether the file has alpha
        @param stop      when not null and set by another thread, the decode ends early with null
        @returns the picture, or null on failure (see the class notes), when stopped or when
                 memory runs out
    */
    static KwRef<KwImageRgbaBytes> decodeReducedPicture (juce::InputStream& input, int maxEdge, bool& hasAlpha,
                                                         const std::atomic<bool>* stop = nullptr);

    /** Decodes a JRA stream into a framework picture holding the stored pixel memory unchanged;
        the null picture on failure.
    */
    juce::Image decodeImage (juce::InputStream& input) override;

    /** Writes the picture's pixel memory: an RGB picture without alpha, any other picture as
        premultiplied ARGB (a single-channel picture is converted first).
        @returns false for a null picture or when any write to the stream fails
    */
    bool writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream) override;
};
