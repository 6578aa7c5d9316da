#pragma once

#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

#include <optional>

/** How the painting data items (strokes, segments, creases, lights, shadings, placements) store
    themselves: each writes its keys into a fresh child set, and the child set's plist goes into
    the parent set under the caller's key as one line of XML text. Loading parses that text back.
*/
namespace DataItemStorage
{
    /** Stores child's plist XML, written on one line without a header, under key of parent. */
    void storeChildSet (KwPropertySet& parent, const juce::String& key, const KwPropertySet& child);

    /** The child set stored under key.

        @returns nothing when parent has no such key or its text is not an acceptable XML
                 document (the item is then left as it was); an empty set when the document has
                 no dictionary (every key then takes its default). Pictures folded into the
                 child are charged to the parent's picture budget.
    */
    std::optional<KwPropertySet> readChildSet (const KwPropertySet& parent, const juce::String& key);

    /** Stores a floating-point value as the sets write doubles (six significant digits). */
    void setDouble (KwPropertySet& set, const juce::String& key, double value);

    /** A stored double narrowed to a float; values past the float range become infinities. */
    float getFloat (const KwPropertySet& set, const juce::String& key, float defaultValue);

    /** A stored int truncated to its low byte, as colour bytes are read back. */
    std::uint8_t getByte (const KwPropertySet& set, const juce::String& key, int defaultValue);

    /** A stored double truncated to an int and then to its low byte (colour bytes stored as
        doubles); NaN and values past the int range give 0.
    */
    std::uint8_t getByteFromDouble (const KwPropertySet& set, const juce::String& key, double defaultValue);
}
