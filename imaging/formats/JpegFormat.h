#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/formats/PixelRows.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

/** The JPEG picture format on the system libjpeg-turbo.

    The program's own pictures go through decodePicture() and writePicture(): the library
    writes its rows straight into a KwImageRgbaBytes and reads them straight out of one, with no
    framework picture and no intermediate full-size copy. decodeImage() and writeImageToStream()
    serve the framework's image searches with the same decoder and encoder.

    Reading gives an opaque picture and sets the picture properties:
    - "originalImageHadAlpha" = false;
    - "resX", "resY" (int, dots per inch): the JFIF densities when the JFIF unit is dots per inch
      (1) and neither density is 0 or 1; with the unit dots per centimetre (2) the densities
      x 2.54, rounded to the nearest integer and kept within 1 to 65535; otherwise 72 (unit 0,
      an aspect ratio only, or no JFIF header);
    - "markerCount", "Marker" + k, "MarkerData" + k: every APP0 to APP15 and COM marker in file
      order, up to JpegMarkers::maxKeptMarkers of them (see JpegMarkers); beyond that count only
      the metadata a save carries on is still kept (the first Exif block, the first XMP packet
      with up to 255 segments of the extension it names, and up to 255 colour profile chunks:
      see PictureMetadata and ExtendedXmp), so a photo's Exif after thousands of comments still
      turns it upright; an XMP packet naming an extension whose segments were not all kept loses
      its pointer, with the segments kept. "markerCount" is absent when there are none. Each payload is read from the stream into memory of its own once, so the markers
      cost what they hold.
    CMYK and YCCK files are converted to RGB (Adobe files store their inks inverted); their
    CMYK ICC profile (APP2 "ICC_PROFILE") and Adobe APP14 marker are not kept, since they would
    describe the RGB result wrongly.

    What a file may cost is bounded by what it holds, not by what its header claims:
    - 16 bytes or fewer, a corrupt stream, or an output size above PixelLimits::maxPixels are
      refused before any pixel memory is allocated;
    - the truncation rule: a file whose data ends before one eighth of its rows (of its first
      scan, for a file of several scans) is refused as soon as the end is met; one that ends
      later decodes to a whole picture whose missing part is the decoder's deterministic fill
      (flat grey blocks), as other viewers show it;
    - a complete file needs at least one bit a block (8 x 8 samples of a component) and two in
      a single scan; a file of one scan holding less than 1/64 byte a block, or of several
      scans (progressive) holding less than 1/8 byte a block, is refused before anything is
      allocated, so the coefficient buffer of a progressive file (128 bytes a block) stays
      within 1024 times the file's size;
    - the scans of a progressive file are limited to 500, and to 1024 block passes for each
      byte of the file.
    The stream is read in 64 KiB pieces (never whole), so decoding a single-scan file of N
    pixels needs the picture's 4 N bytes plus a constant (the library's row buffers: JPEG sides
    are below 65536); a progressive file adds the library's coefficient buffer (1.5 to 6 N).
    Arithmetic-coded files are held to the same bounds.

    Writing produces a baseline JFIF file with float DCT and optimised Huffman tables: the JFIF
    header carries "resX" / "resY" in dots per inch (unit 1) rounded to the nearest integer (72
    when absent, kept within 1 to 65535), then the kept markers follow in order, except JFIF and
    Adobe APP0 markers (the library writes its own) and anything other than APPn or COM. Alpha
    is dropped (colours straight). Sides up to libjpeg's 65,500 (JPEG_MAX_DIMENSION, below the
    65,535 the format's fields hold) are written; a longer one fails the write. The writers
    return false when any write to the stream fails.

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

    /** Whether the writers begin with a JFIF header (the default). A stream embedded in another
        file (an Exif thumbnail) goes without one, holding no application marker at all.
    */
    void setWritesJfifHeader (bool shouldWrite) noexcept  { jfifHeader = shouldWrite; }

    /** "JPEG". */
    juce::String getFormatName() override;

    /** True when the stream starts with FF D8 FF (reads 24 bytes and needs them all). */
    bool canUnderstand (juce::InputStream& input) override;

    /** True for the extensions "jpg" and "jpeg" in any letter case. */
    bool usesFileExtension (const juce::File& possibleFile) override;

    /** Decodes a JPEG stream straight into a new opaque picture (see the class notes).

        @param input           the stream, at the file's first byte; on success it is left
                               just behind the compressed data
        @param properties      receives the properties above (cleared first)
        @param refusedForSize  when not null, receives whether the file was refused for its size:
                               its frame header, after whatever markers come before it, claims
                               more than PixelLimits::maxPixels or a side above the library's
                               65,500
        @param rowsRead        when not null, receives the rows the data reached of the
                               picture's height (TruncationRule::RowsRead), set with the picture
        @returns the picture, or null when the file is refused or memory runs out
    */
    static KwRef<KwImageRgbaBytes> decodePicture (juce::InputStream& input, juce::NamedValueSet& properties,
                                                  bool* refusedForSize = nullptr,
                                                  TruncationRule::RowsRead* rowsRead = nullptr);

    /** Reads only the header of a JPEG stream: the size decodePicture() would give, with the
        same checks, and no pixels decoded.
        @param properties  when not null, receives the kept markers decodePicture() would give
                           (cleared first; an Exif block's orientation is read from them), and
                           nothing else
        @returns false when the header is refused
    */
    static bool readPictureSize (juce::InputStream& input, int& width, int& height,
                                 juce::NamedValueSet* properties = nullptr);

    /** decodePicture() as a framework RGB picture carrying the properties; the null picture on
        failure.
    */
    juce::Image decodeImage (juce::InputStream& input) override;

    /** Encodes one of our pictures (alpha dropped) with the resolution and kept markers of
        properties (see the class notes).
        @returns false for an empty picture, a libjpeg failure or any failed stream write
    */
    bool writePicture (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties, juce::OutputStream& destStream);

    /** Encodes the rows of a source, pulled top to bottom one at a time, as writePicture does
        (alpha dropped); a source whose getRow() gives null stops the write.
        @returns false for an empty source, a null row, a libjpeg failure or any failed stream write
    */
    bool writeRows (PixelRows::Source& rows, const juce::NamedValueSet& properties, juce::OutputStream& destStream);

    /** Encodes a framework picture with its own properties (colours un-premultiplied).
        @returns false for a null picture, a libjpeg failure or any failed stream write
    */
    bool writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream) override;

private:
    float quality = -1.0f;
    bool jfifHeader = true;
};
