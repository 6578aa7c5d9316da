#include "imaging/stored/MemoryBlockText.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
    const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    /** The 6-bit value of a character, or -1 for one the decoder skips. As in the framework's
        decoder, every character from '+' to 'z' takes a 6-bit place; those outside the
        alphabet count as 0.
    */
    int valueOf (juce::juce_wchar c) noexcept
    {
        if (c < '+' || c > 'z') return -1;
        if (c >= 'A' && c <= 'Z') return 1 + int (c - 'A');
        if (c >= 'a' && c <= 'z') return 27 + int (c - 'a');
        if (c >= '0' && c <= '9') return 53 + int (c - '0');
        if (c == '+') return 63;
        return 0;
    }

    /** The count before the full stop, read as the framework reads an int: optional blanks and
        sign, then digits. Negative counts become 0; absurd ones are capped (the caller clamps
        them to what the characters can fill anyway).
    */
    std::int64_t readCount (juce::String::CharPointerType p, juce::String::CharPointerType end) noexcept
    {
        while (p != end && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;

        if (p != end && (*p == '-' || *p == '+'))
        {
            negative = *p == '-';
            ++p;
        }

        std::int64_t n = 0;

        for (; p != end && juce::CharacterFunctions::isDigit (*p); ++p)
            n = std::min<std::int64_t> (n * 10 + (*p - '0'), std::int64_t (1) << 40);

        return negative ? 0 : n;
    }
}

juce::String MemoryBlockText::encode (const void* data, std::size_t numBytes)
{
    auto* bytes = static_cast<const std::uint8_t*> (data);
    const std::size_t numChars = (numBytes * 8 + 5) / 6;

    std::string text = std::to_string (numBytes);
    text.reserve (text.size() + 1 + numChars);
    text += '.';

    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t next = 0;

    for (std::size_t i = 0; i < numChars; ++i)
    {
        if (bitCount < 6)
        {
            if (next < numBytes)
                bits |= std::uint32_t (bytes[next++]) << bitCount;

            bitCount += 8;
        }

        text += alphabet[bits & 63];
        bits >>= 6;
        bitCount -= 6;
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool MemoryBlockText::decode (juce::StringRef text, juce::MemoryBlock& out)
{
    out.reset();

    // The form is plain ASCII; anything else is damage, and the framework's character walk
    // over malformed UTF-8 reads past the text.
    for (auto* p = reinterpret_cast<const unsigned char*> (text.text.getAddress()); *p != 0; ++p)
        if (*p >= 0x80)
            return false;

    auto dot = juce::CharacterFunctions::find (text.text, (juce::juce_wchar) '.');

    if (dot.isEmpty())
        return false;

    const std::int64_t declared = readCount (text.text, dot);

    std::int64_t validChars = 0;

    for (auto p = dot + 1; ! p.isEmpty(); ++p)
        if (valueOf (*p) >= 0)
            ++validChars;

    const std::int64_t reachable = (validChars * 6 + 7) / 8;
    const auto size = static_cast<std::size_t> (std::min (declared, reachable));

    if (size == 0)
        return true;

    out.setSize (size, true);
    auto* dest = static_cast<std::uint8_t*> (out.getData());

    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t written = 0;

    for (auto p = dot + 1; ! p.isEmpty() && written < size; ++p)
    {
        const int v = valueOf (*p);

        if (v < 0)
            continue;

        bits |= std::uint32_t (v) << bitCount;
        bitCount += 6;

        if (bitCount >= 8)
        {
            dest[written++] = static_cast<std::uint8_t> (bits & 0xff);
            bits >>= 8;
            bitCount -= 8;
        }
    }

    if (written < size && bitCount > 0)
        dest[written] = static_cast<std::uint8_t> (bits & 0xff);

    return true;
}
