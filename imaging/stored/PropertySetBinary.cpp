#include "imaging/stored/KwPropertySet.h"

#include "imaging/stored/StreamStrings.h"
#include "imaging/stored/XmlText.h"

#include <cstring>

namespace
{
    /** The read buffer, and the growth step of long values (pictures stored as text). */
    constexpr int bufferBytes = 231072;

    bool writeTerminated (juce::OutputStream& out, const juce::String& text)
    {
        const auto utf8 = text.toRawUTF8();
        return out.write (utf8, std::strlen (utf8) + 1);
    }
}

bool KwPropertySet::writeBinaryPairs (juce::OutputStream& out) const
{
    bool ok = out.writeInt (static_cast<int> (pairs.size()));

    for (std::size_t i = 0; ok && i < pairs.size(); ++i)
        ok = writeTerminated (out, pairs[i].key) && writeTerminated (out, pairs[i].value);

    return ok;
}

bool KwPropertySet::loadFromBinary (juce::InputStream& in)
{
    juce::BufferedInputStream buffered (in, bufferBytes);

    // The buffer reads ahead; leave the source just after the last byte used, for callers
    // that read on after the pairs.
    struct PositionRestorer
    {
        juce::InputStream& source;
        juce::BufferedInputStream& reader;
        ~PositionRestorer() { source.setPosition (reader.getPosition()); }
    } restorer { in, buffered };

    if (pictureBudget == nullptr)
        pictureBudget = std::make_shared<StoredPictureBudget>();

    return readPairs (buffered);
}

bool KwPropertySet::readPairs (juce::InputStream& buffered)
{

    juce::uint8 countBytes[4] = {};

    if (buffered.read (countBytes, 4) != 4)
        return false;

    const int count = (int) juce::ByteOrder::littleEndianInt (countBytes);

    if (count <= 0)
        return count == 0;

    for (int i = 0; i < count; ++i)
    {
        if (buffered.isExhausted())
            return false;

        bool keyWhole = false, valueWhole = false;
        const auto key = StreamStrings::readString (buffered, 512, &keyWhole);

        if (! keyWhole)
            return false;

        const auto value = StreamStrings::readString (buffered, (std::size_t) bufferBytes, &valueWhole);

        if (! valueWhole)
            return false;

        // A pair that is not valid UTF-8 is damage, not text: the framework's string functions
        // would walk past its end. Stop there, as for a truncated pair.
        if (! XmlText::isValidUtf8 (key) || ! XmlText::isValidUtf8 (value))
            return false;

        setValue (key, value);
    }

    return true;
}
