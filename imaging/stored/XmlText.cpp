#include "imaging/stored/XmlText.h"

#include <cctype>
#include <cstring>

namespace XmlText
{
bool isValidUtf8 (const juce::String& text)
{
    const auto numBytes = text.getNumBytesAsUTF8();

    if (numBytes > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    size_t i = 0;

    while (i < numBytes)
    {
        const juce::uint8 lead = bytes[i];
        int extra = 0;
        juce::uint32 minValue = 0;
        juce::uint32 value = 0;

        if (lead < 0x80)      { ++i; continue; }
        else if ((lead & 0xe0) == 0xc0) { extra = 1; value = lead & 0x1fu; minValue = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; value = lead & 0x0fu; minValue = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; value = lead & 0x07u; minValue = 0x10000; }
        else return false;

        if (numBytes - i <= static_cast<size_t> (extra))
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const juce::uint8 b = bytes[i + static_cast<size_t> (k)];

            if ((b & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (b & 0x3fu);
        }

        if (value < minValue || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += static_cast<size_t> (extra) + 1;
    }

    return true;
}

bool hasOnlyLeadingDeclaration (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    const char* p = start;

    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    const char* firstPi = std::strstr (start, "<?");

    if (firstPi == nullptr)
        return true;

    if (firstPi != p)
        return false;

    const char* end = std::strstr (firstPi + 2, "?>");
    return end != nullptr && std::strstr (end + 2, "<?") == nullptr;
}

bool hasOnlyPlainEntities (const juce::String& text)
{
    static const char* const named[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };

    for (const char* p = std::strchr (text.toRawUTF8(), '&'); p != nullptr; p = std::strchr (p + 1, '&'))
    {
        const char* q = p + 1;
        bool known = false;

        for (const char* name : named)
            if (std::strncmp (q, name, std::strlen (name)) == 0)
                known = true;

        if (! known && *q == '#')
        {
            ++q;
            const bool hex = (*q == 'x' || *q == 'X');
            q += hex ? 1 : 0;
            const char* digits = q;

            while (hex ? std::isxdigit (static_cast<unsigned char> (*q)) != 0 : std::isdigit (static_cast<unsigned char> (*q)) != 0)
                ++q;

            known = q > digits && q - digits <= 8 && *q == ';';
        }

        if (! known)
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (! isValidUtf8 (text))
        return nullptr;

    // The framework's parser can loop for ever on a processing instruction inside an element;
    // stored documents only ever carry the XML declaration at the very start.
    if (! hasOnlyLeadingDeclaration (text))
        return nullptr;

    // Unknown entities and entity declarations send the parser into text it reads past the end of;
    // stored documents only use the five named entities and character references.
    if (! hasOnlyPlainEntities (text) || text.contains ("<!ENTITY"))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || static_cast<juce::int64> (bytes.getSize()) > maxBytes)
        return nullptr;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));

    // fromUTF8 stops at an embedded NUL; a file holding one is not a text document.
    if (text.getNumBytesAsUTF8() != bytes.getSize())
        return nullptr;

    return parse (text);
}
}
