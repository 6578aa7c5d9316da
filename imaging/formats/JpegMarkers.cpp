/*
 * Keeps JPEG marker payloads in a juce::NamedValueSet and lends them back for reading. A payload
 * is stored as raw bytes in a reference-counted Payload, or arrives as text that payloadFromText
 * checks before decoding. Both getPayload and forEach go through lendBytes, which hides the
 * difference and reports whether the stored value or a scratch block owns the bytes. Keys are
 * numbered from 1, and the shared number ties a marker's code to its payload.
 */
#include "imaging/formats/JpegMarkers.h"

#include <cstdint>
#include <cstring>

namespace JpegMarkers
{
    // The bytes start uninitialised. An empty payload still gets one byte, so getData() points at
    // real storage while getSize() is 0.
    Payload::Payload (std::size_t numBytes)
        : bytes (new std::uint8_t[numBytes > 0 ? numBytes : 1]), size (numBytes)
    {
    }

    Payload::Payload (const void* data, std::size_t numBytes)
        : Payload (numBytes)
    {
        // memcpy must not be given a null pointer even for zero bytes, and an empty payload may
        // come with null data.
        if (numBytes > 0)
            std::memcpy (bytes.get(), data, numBytes);
    }

    juce::Identifier codeKey (int k)  { return juce::Identifier ("Marker" + juce::String (k)); }
    juce::Identifier dataKey (int k)  { return juce::Identifier ("MarkerData" + juce::String (k)); }

    juce::String payloadToText (const void* data, size_t numBytes)
    {
        return juce::MemoryBlock (data, numBytes).toBase64Encoding();
    }

    bool payloadFromText (const juce::String& text, size_t maxBytes, juce::MemoryBlock& out)
    {
        out.reset();
        const int dot = text.indexOfChar ('.');

        // One to ten digits are accepted, so the count stays below 10^10 and the 64-bit arithmetic
        // below cannot overflow.
        if (dot <= 0 || dot > 10)
            return false;

        std::uint64_t count = 0;

        for (int i = 0; i < dot; ++i)
        {
            const auto c = text[i];

            if (c < '0' || c > '9')
                return false;

            count = count * 10 + (std::uint64_t) (c - '0');
        }

        if (count > maxBytes)
            return false;

        // The dot is also a symbol of the alphabet, so the first dot ends the count and later ones
        // are data.
        static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        const auto body = text.getCharPointer() + (dot + 1);
        const auto numChars = (std::uint64_t) text.length() - (std::uint64_t) (dot + 1);

        // Six bits a character, rounded up: 4 bytes are 32 bits, and (32 + 5) / 6 gives 6
        // characters.
        if (numChars != (count * 8 + 5) / 6)
            return false;

        for (auto p = body; ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            // strchr also matches the terminating zero, so c <= 0 has to be ruled out before it.
            if (c <= 0 || c > 127 || std::strchr (alphabet, (int) c) == nullptr)
                return false;
        }

        if (! out.fromBase64Encoding (text) || out.getSize() != count)
        {
            out.reset();
            return false;
        }

        return true;
    }

    namespace
    {
        /** The bytes of a stored payload value: a Payload's own, or a text's decoded into scratch. */
        /** @returns true when the bytes are the Payload's, false when decoded into scratch (or none) */
        bool lendBytes (const juce::var* value, juce::MemoryBlock& scratch, const std::uint8_t*& data, std::size_t& size)
        {
            data = nullptr;
            size = 0;

            if (value == nullptr)
                return false;

            if (const auto* payload = dynamic_cast<const Payload*> (value->getObject()))
            {
                data = payload->getData();
                size = payload->getSize();
                return true;
            }

            if (value->isString() && payloadFromText (value->toString(), (size_t) maxPayloadBytes, scratch))
            {
                // These bytes belong to scratch and last until it is decoded into again, hence the
                // false returned below.
                data = static_cast<const std::uint8_t*> (scratch.getData());
                size = scratch.getSize();
            }

            return false;
        }
    }

    juce::var payloadValue (const void* data, size_t numBytes)
    {
        return juce::var (new Payload (data, numBytes));
    }

    juce::MemoryBlock getPayload (const juce::NamedValueSet& properties, int k)
    {
        juce::MemoryBlock scratch;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;

        if (lendBytes (properties.getVarPointer (dataKey (k)), scratch, data, size))
            return juce::MemoryBlock (data, size);

        // Holds the decoded text, or nothing when the value was absent or refused.
        return scratch;
    }

    void setPayload (juce::NamedValueSet& properties, int k, const void* data, size_t numBytes)
    {
        // Stores a new Payload instead of writing into the old one, which other copies of the
        // properties may share.
        properties.set (dataKey (k), payloadValue (data, numBytes));
    }

    int getCount (const juce::NamedValueSet& properties)
    {
        return juce::jmax (0, (int) properties.getWithDefault ("markerCount", 0));
    }

    void forEach (const juce::NamedValueSet& properties, const std::function<bool (const Marker&)>& fn)
    {
        const int count = getCount (properties);
        // Shared by the whole walk: the next text payload overwrites it, so fn must copy such
        // bytes to keep them.
        juce::MemoryBlock scratch;

        for (int k = 1; k <= count; ++k)
        {
            const auto* code = properties.getVarPointer (codeKey (k));

            if (code == nullptr)
                break;

            Marker marker;
            marker.index = k;
            marker.code = (int) *code;
            marker.value = properties.getVarPointer (dataKey (k));
            // A missing or malformed payload does not end the walk; fn then gets null data and
            // size 0.
            marker.heldByProperties = lendBytes (marker.value, scratch, marker.data, marker.size);

            if (! fn (marker))
                break;
        }
    }
}
