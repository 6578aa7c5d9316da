#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** The Exif orientation tag inside a kept JPEG APP1 marker.

    A JPEG's Exif block (an APP1 payload "Exif\0\0" followed by a TIFF structure) may say that
    the picture is stored turned or mirrored (orientation 2 to 8). When the opening code turns
    such a picture upright, the kept block must say 1 (upright) or a viewer would turn the saved
    picture again. These functions read and rewrite the tag (0x0112 in the first IFD), stored as
    the standard's SHORT or as a LONG, SSHORT or SLONG (as some writers store it), read alike; the
    TIFF structure is walked in either byte order with every offset checked against the payload.
    Reading and rewriting find the tag alike, so every orientation that turns a picture can be
    reset: the first value is the one read, wherever it lies (over the TIFF header too, as other
    readers take it), and a reset writes the entry as one value of its own type held inside the
    entry, touching no other byte.
    turnUpright turns a decoded picture as the tag asks.

    Thread: pure functions over the caller's bytes and pictures.
*/
namespace ExifOrientation
{
    /** The orientation (1 to 8) stored in an APP1 payload.
        @returns 0 when the payload is no Exif block, is malformed, has no orientation tag, or
                 holds a value outside 1 to 8
    */
    int readFromPayload (const void* payload, std::size_t numBytes) noexcept;

    /** Rewrites the orientation tag of an APP1 payload in place to 1, keeping its type; an entry
        of several values becomes an entry of one, held inside it.
        @returns true when an orientation tag readFromPayload finds (whatever its value) now says 1
    */
    bool resetInPayload (void* payload, std::size_t numBytes) noexcept;

    /** The payload of the first kept APP1 marker that is an Exif block ("Exif\0\0" ...) of a
        decoded JPEG's properties; empty when there is none.
    */
    juce::MemoryBlock firstExifPayload (const juce::NamedValueSet& properties);

    /** The orientation from the first kept APP1 Exif marker of a decoded JPEG's properties
        ("markerCount", "Marker" + k, "MarkerData" + k); 0 when there is none.
    */
    int readFromProperties (const juce::NamedValueSet& properties);

    /** Rewrites the orientation tag to 1 in every kept APP1 Exif marker of the properties.
        @returns true when at least one tag was rewritten
    */
    bool resetInProperties (juce::NamedValueSet& properties);

    /** Turns a picture upright for an orientation 2 to 8 (mirrors and quarter turns); other
        values hand back the picture itself. A mirror flips the picture in place; a turn makes a
        new one.
        @returns the upright picture, or null when the picture is null or memory runs out
    */
    KwRef<KwImageRgbaBytes> turnUpright (KwRef<KwImageRgbaBytes> picture, int orientation);
}
