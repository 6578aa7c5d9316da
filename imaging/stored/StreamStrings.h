#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** String reading for streams that hold long 0-terminated texts (for instance pictures stored
    as text values), without the framework's 512-byte growth steps.
*/
namespace StreamStrings
{
    /** Reads UTF-8 bytes up to and including the next 0 byte (or to the end of the stream).

        The bytes are read in chunks; after the 0 byte the stream is set back to the byte that
        follows it, so the stream must be able to set its position within the last chunk read
        (juce::BufferedInputStream, memory and file streams can).

        @param in           the stream, left just after the 0 byte (or at its end)
        @param growthStep   the read buffer grows by this many bytes at a time (at least 1)
        @param terminated   when not null, receives true when the 0 byte was found
        @returns the text without its 0 byte
    */
    juce::String readString (juce::InputStream& in, std::size_t growthStep, bool* terminated = nullptr);
}
