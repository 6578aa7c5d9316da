#include "imaging/formats/JpegMarkers.h"

#include <cstdint>
#include <cstring>

namespace JpegMarkers
{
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

        static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        const auto body = text.getCharPointer() + (dot + 1);
        const auto numChars = (std::uint64_t) text.length() - (std::uint64_t) (dot + 1);

        if (numChars != (count * 8 + 5) / 6)
            return false;

        for (auto p = body; ! p.isEmpty(); ++p)
        {
            const auto c = *p;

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

    juce::MemoryBlock getPayload (const juce::NamedValueSet& properties, int k)
    {
        juce::MemoryBlock block;
        payloadFromText (properties[dataKey (k)].toString(), (size_t) maxPayloadBytes, block);
        return block;
    }

    void setPayload (juce::NamedValueSet& properties, int k, const void* data, size_t numBytes)
    {
        properties.set (dataKey (k), payloadToText (data, numBytes));
    }

    int getCount (const juce::NamedValueSet& properties)
    {
        return juce::jmax (0, (int) properties.getWithDefault ("markerCount", 0));
    }
}
