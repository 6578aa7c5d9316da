#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** The orientation an XMP packet states (tiff:Orientation), made true of a saved picture.

    Many editors write a photo's orientation twice, in the Exif block and in the XMP packet. A
    saved picture's pixels are stored as they are shown, so its XMP must say 1 (upright) as its
    Exif block does, or a viewer that reads XMP would turn the picture again.

    The property is found in the two forms writers use, an attribute (tiff:Orientation="6", either
    quote) and an element of text (<tiff:Orientation>6</tiff:Orientation>), under the prefix
    "tiff" or any prefix the packet binds to the namespace "http://ns.adobe.com/tiff/1.0/". A
    value of one digit 2 to 8 (blanks around it aside) becomes 1 in place: the packet keeps its
    length, its padding and every other byte.

    Thread: pure functions over the caller's bytes and properties.
*/
namespace XmpOrientation
{
    /** Says 1 in every orientation property of a packet's text that says 2 to 8, in place.
        @returns true when a byte was changed
    */
    bool makeUpright (char* text, std::size_t numBytes);

    /** Says 1 in the orientation of every kept XMP packet of a picture's properties: each main
        packet (APP1 "http://ns.adobe.com/xap/1.0/"), and each extended packet held whole in its
        extension segments (see ExtendedXmp), whose changed bytes are then named again by their
        MD5 digest in every segment's header and in the pointer (HasExtendedXMP) of every main
        packet that named them. An extension whose segments do not make it whole (a piece
        missing, overlapping or disagreeing on the length) is left as it is.
        @returns true when a payload was changed
        @throws std::bad_alloc when memory runs out
    */
    bool makeUprightInProperties (juce::NamedValueSet& properties);
}
