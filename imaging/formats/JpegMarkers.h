#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

/** The kept JPEG markers as picture properties.

    The JPEG reader stores each kept APPn or COM marker k (1-based, in file order) as
    "Marker" + k (int: 224 to 239 for APP0 to APP15, 254 for COM) and "MarkerData" + k (its
    payload), with "markerCount" holding how many there are. The writers read them back through
    these helpers.

    A payload is held as bytes, in a Payload object that every copy of the properties shares, so
    copying a picture's properties costs nothing and a file's markers cost what they hold. A
    payload set as the framework's memory-block text (the byte count in decimal, a dot, then the
    bytes as 6-bit characters; payloadToText gives it) is read too, with the checks of
    payloadFromText.
*/
namespace JpegMarkers
{
    /** The largest payload one marker segment can carry (its 16-bit length counts itself). */
    constexpr int maxPayloadBytes = 65533;

    /** The most markers the reader keeps of one file; beyond them it keeps only the metadata
        a save carries on (see JPEGImageFormat) and skips the rest. Each costs two properties,
        found by name, so a file of millions of empty markers would cost far more than it holds;
        real files keep a few dozen (a profile may take 255 chunks).
    */
    constexpr int maxKeptMarkers = 4096;

    /** The bytes of one kept marker. Never changed once stored in properties, so the copies of
        the properties on any thread may read them at once.
    */
    class Payload final : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Payload>;

        /** numBytes bytes for the maker to fill before it stores the payload.
            @throws std::bad_alloc when memory runs out
        */
        explicit Payload (std::size_t numBytes);

        /** A copy of numBytes bytes from data.
            @throws std::bad_alloc when memory runs out
        */
        Payload (const void* data, std::size_t numBytes);

        const std::uint8_t* getData() const noexcept  { return bytes.get(); }
        std::uint8_t* getData() noexcept              { return bytes.get(); }
        std::size_t getSize() const noexcept          { return size; }

    private:
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size;
    };

    /** One kept marker as a walk over the properties lends it. */
    struct Marker
    {
        int index = 0;                          ///< k
        int code = 0;                           ///< "Marker" + k
        const std::uint8_t* data = nullptr;     ///< the payload (see heldByProperties)
        std::size_t size = 0;                   ///< its bytes (0 for a malformed text)
        bool heldByProperties = false;          ///< data lives as long as the properties keep this
                                                ///< value; otherwise only during the call
        const juce::var* value = nullptr;       ///< the stored value, to copy into other properties
    };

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

    /** A value holding a new Payload with a copy of the bytes.
        @throws std::bad_alloc when memory runs out
    */
    juce::var payloadValue (const void* data, size_t numBytes);

    /** A copy of the payload of kept marker k (empty when absent or malformed). */
    juce::MemoryBlock getPayload (const juce::NamedValueSet& properties, int k);

    /** Replaces the payload of kept marker k (k from 1 to "markerCount") with a copy of the bytes. */
    void setPayload (juce::NamedValueSet& properties, int k, const void* data, size_t numBytes);

    /** "markerCount" as an int, 0 when absent, never negative. */
    int getCount (const juce::NamedValueSet& properties);

    /** Calls fn for each kept marker in order, each property looked up once and no payload
        copied (one set as text is decoded for its call), until fn returns false. The walk stops
        at the first missing "Marker" + k, since the count itself may be hostile.
    */
    void forEach (const juce::NamedValueSet& properties, const std::function<bool (const Marker&)>& fn);
}
