/*
 * Keeps the saved-colours list in memory and mirrors it to a small XML file and to palette
 * property sets. Edits go through the list first, then saveHistoryFile, which merges the entries
 * into what the file already holds and replaces it by way of AtomicFileWriter. Loading takes the
 * opposite path: file, name/value pairs, clamped bytes, list. The listener hears of additions,
 * removals, resets and palette reads, but not of setColors or loadHistoryFile.
 */
#include "panels/ColorHistoryStore.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace
{
    // Both key tables follow the byte order of ColorWord, because the loops use one index for the
    // key and the byte. Entry 2 therefore keeps its red, byte 1, under "red2" in the file and
    // "ColorRed2" in a palette. Reordering a table would swap channels in stored colours.
    const char* const channelKeys[4] = { "alpha", "red", "green", "blue" };
    const char* const paletteKeys[4] = { "ColorAlpha", "ColorRed", "ColorGreen", "ColorBlue" };

    /** The decimal number at the start of text (after spaces), clamped to [low, high]; fallback
        when there is none. Saturates instead of overflowing on long digit runs.
    */
    int parseClamped (const juce::String& text, int low, int high, int fallback) noexcept
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        // A sign with no digit after it also ends here, so "-" gives the fallback. Text after the
        // digits is ignored: "12abc" reads as 12.
        if (! p.isDigit())
            return fallback;

        juce::int64 value = 0;
        // Capping at 2^40 on each turn keeps the next multiplication by ten inside 64 bits,
        // however long the digit run. The cap lies above the int range, so the final clamp still
        // gives the proper limit: for a byte, "300" becomes 255 and "-5" becomes 0.
        for (; p.isDigit(); ++p)
            value = std::min<juce::int64> (value * 10 + (*p - '0'), (juce::int64) 1 << 40);

        return (int) juce::jlimit<juce::int64> (low, high, negative ? -value : value);
    }

    std::uint8_t readByte (const juce::String& text) noexcept
    {
        return (std::uint8_t) parseClamped (text, 0, 255, 0);
    }

    /** Reads the name/value pairs of a properties document; empty when the file is missing, not
        a regular file, too large or not a well-formed "PROPERTIES" document.
    */
    juce::StringPairArray readPropertiesFile (const juce::File& file)
    {
        juce::StringPairArray values;
        juce::MemoryBlock bytes;
        if (RegularFile::read (file, ColorHistoryStore::maxFileBytes, bytes) != RegularFile::Status::ok
            || bytes.getSize() == 0)
            return values;

        pugi::xml_document doc;
        if (! doc.load_buffer (bytes.getData(), bytes.getSize(), pugi::parse_default, pugi::encoding_utf8))
            return values;

        // With another root element this is a null node, whose children are null too, so the loop
        // does not run and the result stays empty.
        const auto root = doc.child ("PROPERTIES");
        for (auto value = root.child ("VALUE"); value; value = value.next_sibling ("VALUE"))
        {
            // The parser does not check UTF-8: any other byte is kept rather than read past.
            const auto name = NativePath::toText (value.attribute ("name").value());
            // Values without a name are skipped, and a repeated name keeps its last value.
            if (name.isNotEmpty())
                values.set (name, NativePath::toText (value.attribute ("val").value()));
        }
        return values;
    }

    bool writePropertiesFile (const juce::File& file, const juce::StringPairArray& values)
    {
        pugi::xml_document doc;
        auto declaration = doc.append_child (pugi::node_declaration);
        declaration.append_attribute ("version") = "1.0";
        declaration.append_attribute ("encoding") = "UTF-8";
        auto root = doc.append_child ("PROPERTIES");

        auto keys = values.getAllKeys();
        // Sorting gives the file a repeatable order. It is textual, so "red10" comes before
        // "red2"; that does no harm, as values are looked up by name.
        keys.sort (false);
        for (const auto& key : keys)
        {
            auto value = root.append_child ("VALUE");
            value.append_attribute ("name") = key.toRawUTF8();
            value.append_attribute ("val") = values[key].toRawUTF8();
        }

        std::ostringstream text;
        doc.save (text, "  ", pugi::format_default, pugi::encoding_utf8);
        const auto bytes = text.str();

        NativePath::createFolder (file.getParentDirectory());
        return AtomicFileWriter::write (file, [&bytes] (juce::OutputStream& out)
                                        { return out.write (bytes.data(), bytes.size()); }).wasOk();
    }
}

ColorHistoryStore::ColorHistoryStore (const juce::File& settingsFile, int initialCapacity)
    : file (settingsFile), capacity (juce::jlimit (0, maxPaletteColors, initialCapacity))
{
}

juce::File ColorHistoryStore::defaultFile()
{
    return AppFolders::getApplicationFolder().getChildFile ("Color History.plist");
}

void ColorHistoryStore::setColors (const std::vector<ColorWord>& newColors)
{
    // The list is taken as given, neither trimmed to the capacity nor cleared of duplicates.
    colors = newColors;
    saveHistoryFile();
}

bool ColorHistoryStore::containsColor (const ColorWord& colour) const
{
    return std::find (colors.begin(), colors.end(), colour) != colors.end();
}

void ColorHistoryStore::addColor (const ColorWord& colour)
{
    if (containsColor (colour))
        return;

    colors.insert (colors.begin(), colour);
    // The cut drops the oldest entries at the back. A palette may have brought in more than the
    // capacity: with 40 entries and a capacity of 27, the insertion makes 41 and this leaves 27.
    // With capacity 0 the new colour is dropped as well.
    if ((int) colors.size() > capacity)
        colors.resize ((size_t) capacity);

    saveHistoryFile();
    notify (true);
}

void ColorHistoryStore::removeColor (const ColorWord& colour)
{
    if (! containsColor (colour))
        return;

    colors.erase (std::remove (colors.begin(), colors.end(), colour), colors.end());
    saveHistoryFile();
    notify (true);
}

void ColorHistoryStore::reset()
{
    colors.assign ((size_t) capacity, ColorWord { 0, 0, 0, 0 });
    // Here the listener is called before the file is written, so it sees the new list while the
    // file still holds the former values.
    notify (true);
    saveHistoryFile();
}

bool ColorHistoryStore::saveHistoryFile()
{
    // Starting from the file's present values keeps keys that this list does not set. After a
    // removal, the keys of the former last index therefore stay in the file.
    auto values = readPropertiesFile (file);
    for (size_t i = 0; i < colors.size(); ++i)
        for (int c = 0; c < 4; ++c)
            values.set (channelKeys[c] + juce::String ((int) i), juce::String ((int) colors[i][(size_t) c]));

    return writePropertiesFile (file, values);
}

void ColorHistoryStore::loadHistoryFile()
{
    colors.clear();
    const auto values = readPropertiesFile (file);
    // The list ends up with exactly capacity entries, whatever the file holds; an index without
    // keys becomes transparent black.
    for (int i = 0; i < capacity; ++i)
    {
        ColorWord colour {};
        for (int c = 0; c < 4; ++c)
            colour[(size_t) c] = readByte (values[channelKeys[c] + juce::String (i)]);
        colors.push_back (colour);
    }
}

void ColorHistoryStore::writePaletteProperties (juce::PropertySet& properties) const
{
    // The count marks where the palette ends. Colour keys left in the set by a longer palette are
    // ignored on reading, since readPaletteProperties stops at this number.
    properties.setValue ("totalColors", (int) colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        for (int c = 0; c < 4; ++c)
            properties.setValue (paletteKeys[c] + juce::String ((int) i), (int) colors[i][(size_t) c]);
}

void ColorHistoryStore::readPaletteProperties (const juce::PropertySet& properties)
{
    colors.clear();
    // The count comes from a file: bounded before anything is allocated or looped over.
    const int count = parseClamped (properties.getValue ("totalColors", juce::String (capacity)),
                                    0, maxPaletteColors, capacity);
    colors.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        ColorWord colour {};
        for (int c = 0; c < 4; ++c)
            colour[(size_t) c] = readByte (properties.getValue (paletteKeys[c] + juce::String (i)));
        colors.push_back (colour);
    }

    notify (false);
    saveHistoryFile();
}

void ColorHistoryStore::notify (bool userChange)
{
    if (listener != nullptr)
        listener->colorHistoryChanged (colors, userChange);
}
