/*
 * Assembles an asset pack in memory from a version and a list of groups, with overrides that let a
 * test write an index that disagrees with the data. A caller fills version and groups, then calls
 * build(), which changes neither. The result is an 8-byte index offset, the entries' bytes back to
 * back, then the index: its size, a key count and key/value strings, where a group's value is
 * normally a small plist locating its entries.
 */
#pragma once

#include "imaging/assetpack/AssetPackFormat.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace TestAssetPack
{
/** Builds pack files byte by byte from the documented layout, independently of the
    generator, so that reader and layout are checked against each other.
*/
struct PackBytes
{
    /* An override changes only the number written in the index; the bytes are still stored in full
       at their real place. */
    struct Entry { juce::String name; juce::MemoryBlock bytes; std::optional<std::int64_t> locationOverride {}; std::optional<std::int64_t> sizeOverride {}; };
    /* With useRaw, rawValue replaces the group's plist in the index, though its entries are still
       written. A countOverride of 0 or more replaces the true count, so 0 can hide existing
       entries. */
    struct Group { juce::String name; std::vector<Entry> entries; juce::String rawValue; bool useRaw = false; int countOverride = -1; };

    int version = 0;
    std::vector<Group> groups;

    static void putInt64 (juce::MemoryOutputStream& out, std::int64_t v) { out.writeInt64 (v); }

    static juce::String plist (const juce::StringPairArray& pairs)
    {
        juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>";
        for (int i = 0; i < pairs.size(); ++i)
            xml << "<key>" << pairs.getAllKeys()[i] << "</key><string>" << pairs.getAllValues()[i] << "</string>";
        return xml + "</dict></plist>";
    }

    juce::MemoryBlock build() const
    {
        juce::MemoryOutputStream out;
        /* Holds the place of the index offset, which is known only after the entries are written.
           The first entry therefore starts at 8. */
        putInt64 (out, 0);
        juce::StringArray keys { "binaryFileVersion" }, values { juce::String (version) };

        for (const auto& g : groups)
        {
            juce::StringPairArray pairs (false);
            pairs.set ("Count", juce::String (g.countOverride >= 0 ? g.countOverride : static_cast<int> (g.entries.size())));

            for (std::size_t i = 0; i < g.entries.size(); ++i)
            {
                const auto& e = g.entries[i];
                const auto location = out.getPosition();
                juce::MemoryBlock stored (e.bytes);
                /* Version 0 stores entries plain; higher versions XOR each byte with the key,
                   which leaves the length, and so Size, unchanged. */
                if (version > 0)
                    for (auto& b : stored)
                        b = static_cast<char> (static_cast<std::uint8_t> (b) ^ AssetPackFormat::byteKey);
                out.write (stored.getData(), stored.getSize());
                const juce::String n (static_cast<int> (i));
                pairs.set ("Name" + n, e.name);
                pairs.set ("Location" + n, juce::String (e.locationOverride.value_or (location)));
                pairs.set ("Size" + n, juce::String (e.sizeOverride.value_or (static_cast<std::int64_t> (e.bytes.getSize()))));
            }

            keys.add (g.name);
            values.add (g.useRaw ? g.rawValue : plist (pairs));
        }

        const auto indexOffset = out.getPosition();
        juce::MemoryOutputStream payload;
        payload.writeInt (keys.size());
        for (int i = 0; i < keys.size(); ++i)
        {
            payload.writeString (keys[i]);
            payload.writeString (values[i]);
        }
        putInt64 (out, static_cast<std::int64_t> (payload.getDataSize()));
        out.write (payload.getData(), payload.getDataSize());

        auto block = out.getMemoryBlock();
        const auto offsetBytes = static_cast<std::uint64_t> (indexOffset);
        /* Writes the offset over the placeholder, lowest byte first: 300 (0x12c) becomes 2c 01 and
           six zero bytes. */
        for (int i = 0; i < 8; ++i)
            block[static_cast<std::size_t> (i)] = static_cast<char> ((offsetBytes >> (8 * i)) & 0xff);
        return block;
    }
};
}
