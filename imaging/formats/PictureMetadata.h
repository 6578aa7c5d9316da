#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

/** The colour profile, Exif and XMP a picture carries, in every format.

    A picture's properties hold its metadata as kept JPEG markers ("markerCount", "Marker" + k,
    "MarkerData" + k, see JpegMarkers), whatever file it came from: the ICC profile as APP2
    "ICC_PROFILE\0" chunks (sequence number and chunk count after the name), the Exif block as an
    APP1 "Exif\0\0" + TIFF structure, the XMP packet as an APP1 "http://ns.adobe.com/xap/1.0/\0"
    + the packet. The JPEG writer writes the markers as they are; the PNG and TIFF writers take
    the three pieces out with pieces() and store them in their own places.

    Each helper walks the markers once and copies only the bytes it gives back, so a picture with
    many large markers (comments) costs what they hold.

    Thread: pure functions over the caller's properties.
*/
namespace PictureMetadata
{
    /** The three pieces a PNG or TIFF file stores in places of its own. */
    struct Pieces
    {
        juce::MemoryBlock icc;      ///< as iccProfile() gives it
        juce::MemoryBlock exif;     ///< as exifTiff() gives it
        juce::MemoryBlock xmp;      ///< as xmpPacket() gives it
    };

    /** Which of the three pieces a kept marker holds. */
    enum class Piece { none, iccChunk, exif, xmp };

    /** The most bytes of a payload's start that pieceOf() looks at (XMP's name and its zero). */
    constexpr std::size_t pieceNameBytes = 29;

    /** The most chunks a profile is stored in (the chunk count is one byte). */
    constexpr int maxIccChunks = 255;

    /** Which piece a marker is, from its code and the start of its payload: an APP2
        "ICC_PROFILE\0" chunk (with its sequence number and count), an APP1 "Exif\0\0" block or
        an APP1 "http://ns.adobe.com/xap/1.0/\0" block; none for anything else.
        @param payload   the payload's first numBytes bytes (pieceNameBytes suffice)
    */
    Piece pieceOf (int code, const void* payload, std::size_t numBytes) noexcept;

    /** The profile, the Exif TIFF structure and the XMP packet, from one walk over the markers. */
    Pieces pieces (const juce::NamedValueSet& properties);

    /** The ICC profile of the kept APP2 chunks, joined in sequence order.
        @returns an empty block when there is none, or when the chunks disagree on their count,
                 repeat or miss a sequence number
    */
    juce::MemoryBlock iccProfile (const juce::NamedValueSet& properties);

    /** True when a profile's header is sound (at least 132 bytes, the size field equal to the
        size, "acsp" at byte 36) and says it describes RGB data, so it fits an RGB picture.
    */
    bool isRgbProfile (const juce::MemoryBlock& profile) noexcept;

    /** The TIFF structure of the first kept Exif block, without its "Exif\0\0"; empty when none. */
    juce::MemoryBlock exifTiff (const juce::NamedValueSet& properties);

    /** The packet of the first kept XMP block, as a file that holds XMP whole (PNG, TIFF) stores
        it: without a pointer to an extension (HasExtendedXMP), which only JPEG files carry in
        segments of their own (a packet whose pointer cannot be taken out is left out); empty
        when none. */
    juce::MemoryBlock xmpPacket (const juce::NamedValueSet& properties);

    /** Appends a profile as APP2 chunks; nothing when it is empty or would need more than 255. */
    void addIccProfile (juce::NamedValueSet& properties, const void* profile, std::size_t numBytes);

    /** Appends an Exif TIFF structure as an APP1 Exif block; nothing when empty or too large
        for one marker.
    */
    void addExifTiff (juce::NamedValueSet& properties, const void* tiff, std::size_t numBytes);

    /** Appends an XMP packet read from a file that holds XMP whole (PNG, TIFF) as an APP1 XMP
        block, without a pointer to an extension such a file cannot hold (as xmpPacket() gives
        it); nothing when empty or too large for one marker. */
    void addXmpPacket (juce::NamedValueSet& properties, const void* packet, std::size_t numBytes);

    /** The properties a saved picture of width x height carries: the same, with the metadata
        made true of the saved picture.
        - every Exif block is rewritten by ExifRewrite::forSavedPicture (size tags, thumbnail),
          with the thumbnail makeThumbnail gives (called at most once, and only when a block
          has a thumbnail to replace; null or an empty result drops the old one); a block that is
          not readable Exif goes;
        - APP2 "MPF" and "FPXR" blocks go: they describe pictures stored after the photo's own
          data (larger previews, further frames), which the saved file does not hold;
        - an APP13 "Photoshop 3.0" block loses its thumbnail resources (0x0409, 0x040C), small
          pictures of the photo; its other resources (IPTC and the rest) stay;
        - every XMP packet, main or extended, says the orientation is 1 where it said 2 to 8
          (XmpOrientation::makeUprightInProperties), as the Exif block does: the saved pixels
          are stored as they are shown;
        - everything else (the profile, the rest of the XMP, comments, other properties) stays
          as it is, its payloads shared with properties rather than copied; the kept markers are
          numbered again from 1.
    */
    juce::NamedValueSet forSavedPicture (const juce::NamedValueSet& properties, int width, int height,
                                         const std::function<juce::MemoryBlock()>& makeThumbnail);
}
