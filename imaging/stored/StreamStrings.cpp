#include "imaging/stored/StreamStrings.h"
#include "imaging/stored/XmlText.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr int chunkSize = 4096;
}

juce::String StreamStrings::readString (juce::InputStream& in, std::size_t growthStep, bool* terminated)
{
    growthStep = std::max<std::size_t> (growthStep, 1);

    juce::HeapBlock<char> buffer;
    std::size_t capacity = 0;
    std::size_t used = 0;
    bool found = false;

    for (;;)
    {
        const auto chunkStart = in.getPosition();

        // Keep room for a chunk plus the terminating 0 that String::fromUTF8 relies on. Short
        // strings (most keys and values) never get past the first chunk-sized buffer.
        const auto needed = used + chunkSize + 1;

        if (capacity < needed)
        {
            if (capacity == 0)
                capacity = needed;
            else
                capacity += ((needed - capacity + growthStep - 1) / growthStep) * growthStep;

            buffer.realloc (capacity);
        }

        const int got = in.read (buffer.get() + used, chunkSize);

        if (got <= 0)
            break;

        const auto* zero = static_cast<const char*> (std::memchr (buffer.get() + used, 0, (std::size_t) got));

        if (zero != nullptr)
        {
            const auto length = static_cast<std::size_t> (zero - (buffer.get() + used));
            in.setPosition (chunkStart + (juce::int64) length + 1);
            used += length;
            found = true;
            break;
        }

        used += (std::size_t) got;
    }

    // Bytes that are not UTF-8 are damage, not text: the framework's string functions would walk
    // past their end. They count as an unfinished string.
    const bool damaged = used > 0 && ! XmlText::isValidUtf8 (buffer.get(), used);

    if (terminated != nullptr)
        *terminated = found && ! damaged;

    if (used == 0 || damaged)
        return {};

    buffer[used] = 0;
    return juce::String::fromUTF8 (buffer.get(), (int) used);
}
