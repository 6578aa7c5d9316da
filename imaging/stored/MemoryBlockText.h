#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** The framework's text form of a memory block, as stored in property sets.

    The text is the byte count n in decimal, a full stop, then (8n + 5) / 6 characters. Character
    k holds the six bits starting at bit 6k of the data, counted from the least significant bit
    of the first byte upwards, as the character at that position of
    ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+". It is not MIME base-64.
*/
namespace MemoryBlockText
{
    /** Encodes numBytes bytes. */
    juce::String encode (const void* data, std::size_t numBytes);

    /** Decodes a text made by encode().

        Like the framework's own decoder, characters below '+' or above 'z' are skipped and bytes
        that no character reaches stay 0, but the declared count is treated as hostile: the
        result never holds more bytes than the characters after the full stop can fill, so a
        short text with a huge count allocates nothing large.

        @param text  the stored text
        @param out   receives the bytes (emptied first)
        @returns false when the text has no full stop (out is then empty)
    */
    bool decode (juce::StringRef text, juce::MemoryBlock& out);
}
