#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Makes a kept Exif block tell the truth about the picture saved with it.

    An opened photo's Exif block (an APP1 payload "Exif\0\0" followed by a TIFF structure)
    describes the photo: its size and a small picture of it (the thumbnail in the second IFD).
    The saved picture is a painting of it, perhaps cropped, so before the block goes into a file:
    - the orientation (0x0112, as ExifOrientation::resetInPayload writes it) says 1: a saved picture's pixels are stored as
      they are shown (the opened photo was turned upright);
    - the size tags say the saved size: ImageWidth / ImageLength (0x0100 / 0x0101) of the first
      IFD and PixelXDimension / PixelYDimension (0xA002 / 0xA003) of the Exif IFD, where present
      (a SHORT too small for the size becomes a LONG);
    - the thumbnail's bytes (a JPEG thumbnail, or the strips of an uncompressed one) are zeroed,
      and the second IFD then points at the saved picture's thumbnail, appended at the block's
      end; without a new thumbnail, or when it would not fit, or for an uncompressed thumbnail,
      the second IFD is unlinked. Old thumbnail bytes at the block's end are cut off. A
      thumbnail region (or strip) that overlaps the block's own structure (the TIFF header, the
      table of the first, Exif, GPS, interoperability or second IFD, or a value one of their
      entries points at) is no thumbnail: only its bytes outside the structure are zeroed, and
      the second IFD is unlinked, so the block stays whole.
    Everything else stays byte for byte as it was; a block without a thumbnail gets none.

    The block comes from outside: every offset is checked against the block before it is read or
    written, no link is followed more than once, and nothing is allocated beyond the block and the
    new thumbnail.

    Thread: pure functions over the caller's bytes.
*/
namespace ExifRewrite
{
    /** The largest APP1 payload a JPEG marker can carry. */
    constexpr std::size_t maxPayloadBytes = 65533;

    /** True when the payload is an Exif block whose second IFD holds a thumbnail (a JPEG one or
        strips), so a rewrite would replace or drop it.
    */
    bool hasThumbnail (const void* payload, std::size_t numBytes);

    /** The payload rewritten for a saved picture of width x height (see the class notes).

        @param payload    an APP1 payload
        @param numBytes   its size
        @param width      the saved picture's width
        @param height     the saved picture's height
        @param thumbnail  a JPEG stream of the saved picture to put in place of the old thumbnail;
                          empty to drop it
        @returns the new payload (at most maxPayloadBytes when the old one was), or an empty
                 block when the payload is no Exif block or its first IFD cannot be read
    */
    juce::MemoryBlock forSavedPicture (const void* payload, std::size_t numBytes, int width, int height,
                                       const juce::MemoryBlock& thumbnail);
}
