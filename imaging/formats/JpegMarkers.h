#pragma once

#include <juce_core/juce_core.h>

/** The kept JPEG markers as picture properties.

    The JPEG reader stores each kept APPn or COM marker k (1-based, in file order) as
    "Marker" + k (int: 224 to 239 for APP0 to APP15, 254 for COM) and "MarkerData" + k (its
    payload in the framework's memory-block text form: the byte count in decimal, a dot, then
    the bytes as 6-bit characters), with "markerCount" holding how many there are. The writer
    reads them back through these helpers.
*/
namespace JpegMarkers
{
    /** The largest payload one marker segment can carry (its 16-bit length counts itself). */
    constexpr int maxPayloadBytes = 65533;

    /** "Marker" + k. */
    juce::Identifier codeKey (int k);

    /** "MarkerData" + k. */
    juce::Identifier dataKey (int k);

    /** The memory-block text of a payload. */
    juce::String payloadToText (const void* data, size_t numBytes);

    /** Decodes a memory-block text, refusing it before allocating when it is malformed.

        @param text      the stored text
        @param maxBytes  the largest byte count accepted
        @param out       receives the bytes; emptied when the text is refused
        @returns false when the text has no dot, a count that is not plain decimal digits or is
                 above maxBytes, a character outside the text alphabet, or a character count that
                 does not match the byte count
    */
    bool payloadFromText (const juce::String& text, size_t maxBytes, juce::MemoryBlock& out);

    /** The payload of kept marker k of a picture's properties (empty when absent or malformed). */
    juce::MemoryBlock getPayload (const juce::NamedValueSet& properties, int k);

    /** Replaces the payload of kept marker k (k from 1 to "markerCount"). */
    void setPayload (juce::NamedValueSet& properties, int k, const void* data, size_t numBytes);

    /** "markerCount" as an int, 0 when absent, never negative. Loops over it stop at the first
        missing "Marker" + k, since the count itself may be hostile. */
    int getCount (const juce::NamedValueSet& properties);
}
