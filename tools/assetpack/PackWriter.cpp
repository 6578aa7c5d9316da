/*
 * Collects named blocks of bytes in groups and serialises them as one pack. Entries are only
 * stored until write() lays them out one after another, noting each position, and then appends an
 * index built from those notes. The index offset at the very start is known last, so write() needs
 * a seekable stream that begins at position 0; toMemory() supplies one, and writeTo() copies the
 * finished bytes to disk.
 */
#include "PackWriter.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "platform/AtomicFileWriter.h"

#include <limits>

namespace
{
    void writeInt64 (juce::OutputStream& out, std::int64_t value)
    {
        out.writeInt64 (value);   // JUCE writes little-endian
    }

    // Keys and values are siblings in one flat dict, so their order carries the pairing: each key
    // is directly followed by its string. Numbers are stored as text too.
    juce::String groupPlist (const std::vector<std::pair<juce::String, juce::String>>& pairs)
    {
        juce::XmlElement plist ("plist");
        auto* dict = plist.createNewChildElement ("dict");

        for (const auto& [key, value] : pairs)
        {
            dict->createNewChildElement ("key")->addTextElement (key);
            dict->createNewChildElement ("string")->addTextElement (value);
        }

        return plist.toString();
    }
}

AssetPackWriter::AssetPackWriter (int packVersion) : version (packVersion) {}

// Groups keep the order in which they were first named. The returned reference holds only until
// another group is added, because the vector may then move its elements.
AssetPackWriter::Group& AssetPackWriter::findOrAddGroup (const juce::String& name)
{
    for (auto& g : groups)
        if (g.name == name)
            return g;

    groups.push_back ({ name, {} });
    return groups.back();
}

void AssetPackWriter::addGroup (const juce::String& group)
{
    findOrAddGroup (group);
}

void AssetPackWriter::addEntry (const juce::String& group, const juce::String& storedName, const juce::MemoryBlock& bytes)
{
    // The bytes are copied, so the caller may release its block. A repeated name is not merged; it
    // becomes a second entry.
    findOrAddGroup (group).entries.push_back ({ storedName, bytes });
}

juce::MemoryBlock AssetPackWriter::makeIndexPayload (const juce::StringArray& keys, const juce::StringArray& values)
{
    juce::MemoryOutputStream out;
    // The pair count comes first, then key and value alternate, so both arrays must be equally
    // long and in the same order.
    out.writeInt (keys.size());

    for (int i = 0; i < keys.size(); ++i)
    {
        out.writeString (keys[i]);      // UTF-8 with its terminating 0 byte
        out.writeString (values[i]);
    }

    return out.getMemoryBlock();
}

bool AssetPackWriter::write (juce::OutputStream& out) const
{
    writeInt64 (out, 0);   // index offset, filled in at the end

    juce::StringArray keys { AssetPackFormat::versionKey };
    juce::StringArray values { juce::String (version) };

    for (const auto& group : groups)
    {
        std::vector<std::pair<juce::String, juce::String>> pairs;
        pairs.emplace_back ("Count", juce::String (static_cast<int> (group.entries.size())));

        for (std::size_t i = 0; i < group.entries.size(); ++i)
        {
            const auto& entry = group.entries[i];
            const auto location = out.getPosition();

            // Offsets must fit a signed 32-bit integer: an entry of 1000 bytes at 2147483000 would
            // end past 2147483647 and is refused.
            if (location + static_cast<std::int64_t> (entry.bytes.getSize()) > std::numeric_limits<std::int32_t>::max())
                return false;

            // Mixing is done on a copy, so the stored entry stays plain and a second write gives
            // the same result.
            juce::MemoryBlock bytes (entry.bytes);
            if (version > 0)
                unscrambleAssetBytes (bytes.getData(), bytes.getSize());

            if (! out.write (bytes.getData(), bytes.getSize()))
                return false;

            const juce::String suffix (static_cast<int> (i));
            pairs.emplace_back ("Name" + suffix, entry.name);
            pairs.emplace_back ("Location" + suffix, juce::String (location));
            pairs.emplace_back ("Size" + suffix, juce::String (static_cast<std::int64_t> (entry.bytes.getSize())));
        }

        keys.add (group.name);
        values.add (groupPlist (pairs));
    }

    // With a single 100-byte entry, the entry sits at 8 and the index starts at 108.
    const auto indexOffset = out.getPosition();
    const auto payload = makeIndexPayload (keys, values);

    // The 8 counts the payload size field written just before the payload.
    if (indexOffset + 8 + static_cast<std::int64_t> (payload.getSize()) > std::numeric_limits<std::int32_t>::max())
        return false;

    writeInt64 (out, static_cast<std::int64_t> (payload.getSize()));

    if (! out.write (payload.getData(), payload.getSize()))
        return false;

    if (! out.setPosition (0))
        return false;

    writeInt64 (out, indexOffset);
    out.flush();
    return true;
}

juce::MemoryBlock AssetPackWriter::toMemory() const
{
    juce::MemoryOutputStream out;
    return write (out) ? out.getMemoryBlock() : juce::MemoryBlock();
}

bool AssetPackWriter::writeTo (const juce::File& target) const
{
    // Made in memory first: the index offset at the start is filled in last.
    const auto bytes = toMemory();

    // A finished pack holds at least its header and index, so an empty block can only mean
    // failure, and the target is then not touched.
    return ! bytes.isEmpty()
        && AtomicFileWriter::write (target, [&bytes] (juce::OutputStream& out) { return out.write (bytes.getData(), bytes.getSize()); }).wasOk();
}
