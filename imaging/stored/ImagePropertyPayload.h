#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/StoredPictureBudget.h"

#include <juce_core/juce_core.h>

/** Pictures stored as text values of a property set.

    The compressed form, the one every caller uses, lives under the base key followed by
    "_data": a payload of
        flag (uint8, 0 = pixels in memory order), width (int16 LE), height (int16 LE),
        the pixel bytes exactly as in memory, rows top to bottom
    deflated as one zlib stream at level 9 and written in the framework's memory-block text
    form (MemoryBlockText). The plain form (base key + "_width", "_height", "_data" with the
    raw pixel bytes as memory-block text) is written but never read.

    KwImageRgbaBytes::writeToPropertySet and KwImageAlphaByte::writeToPropertySet
    forward to the writers here.
*/
class KwPropertySet;

namespace ImagePropertyPayload
{
    /** The largest width or height the int16 size fields can hold. */
    constexpr int maxStoredSide = 32767;

    /** Writes a picture under baseKey.

        The compressed form refuses a picture wider or higher than maxStoredSide (the int16
        fields would store another size): it then removes any value under baseKey + "_data",
        so that no stale picture stays behind, and returns false. An empty picture is stored
        as its 0 x 0 header.

        @returns true when the value was stored (or was already equal)
    */
    bool write (KwPropertySet& set, const juce::String& baseKey, const KwImageRgbaBytes& image, bool plain);

    /** The same for a mask (one byte a pixel). */
    bool write (KwPropertySet& set, const juce::String& baseKey, const KwImageAlphaByte& mask, bool plain);

    /** Decodes a stored "_data" text into an RGBA picture.

        The pixels are inflated straight into the picture's own buffer, so a picture costs its
        size once. The buffer is allocated only when the compressed bytes could hold the size the
        header claims (deflate packs at most about 1032 bytes into one) and the budget can pay
        for it; the bytes stay charged to budget only when the picture was read whole.

        @returns nullptr for an empty text; otherwise a new picture: the stored one; or an empty
                 picture (0 x 0, no buffer) when the text is not a memory block, the bytes are not
                 a zlib stream, a size is missing, <= 0 or beyond the pixel cap, the data ends
                 before the declared size, the budget cannot pay for the picture, or memory runs
                 out. With flag != 0 the four bytes of every pixel are reversed (stored blue,
                 green, red, alpha).
    */
    KwRef<KwImageRgbaBytes> decodeRgba (juce::StringRef text, StoredPictureBudget& budget);

    /** The same for a mask; the flag has no effect on masks. */
    KwRef<KwImageAlphaByte> decodeAlpha (juce::StringRef text, StoredPictureBudget& budget);

    /** decodeRgba with a budget of its own (StoredPictureBudget::defaultBytes). */
    KwRef<KwImageRgbaBytes> decodeRgba (juce::StringRef text);

    /** decodeAlpha with a budget of its own. */
    KwRef<KwImageAlphaByte> decodeAlpha (juce::StringRef text);
}

/** Reads a picture stored under baseKey in the compressed form.

    Only the two specialisations below exist: createFromPropertySet<KwImageRgbaBytes> and
    createFromPropertySet<KwImageAlphaByte>.

    @returns a null handle when baseKey + "_data" is missing or empty; otherwise a new picture
             as ImagePropertyPayload::decodeRgba/decodeAlpha give (an empty 0 x 0 picture when the
             value cannot be decoded or its size is refused), charged to budget
*/
template <class Image>
KwRef<Image> createFromPropertySet (const KwPropertySet& set, const juce::String& baseKey, StoredPictureBudget& budget);

template <>
KwRef<KwImageRgbaBytes> createFromPropertySet<KwImageRgbaBytes> (const KwPropertySet& set, const juce::String& baseKey, StoredPictureBudget& budget);

template <>
KwRef<KwImageAlphaByte> createFromPropertySet<KwImageAlphaByte> (const KwPropertySet& set, const juce::String& baseKey, StoredPictureBudget& budget);

/** The same with a budget of its own (StoredPictureBudget::defaultBytes). */
template <class Image>
KwRef<Image> createFromPropertySet (const KwPropertySet& set, const juce::String& baseKey);

template <>
KwRef<KwImageRgbaBytes> createFromPropertySet<KwImageRgbaBytes> (const KwPropertySet& set, const juce::String& baseKey);

template <>
KwRef<KwImageAlphaByte> createFromPropertySet<KwImageAlphaByte> (const KwPropertySet& set, const juce::String& baseKey);
