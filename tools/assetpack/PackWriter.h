#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Writes an asset pack in the layout the reader expects (see imaging/AssetPackFormat.h):
    the int64 index offset, the entries' bytes, then the int64 payload size and the index
    payload as binary pairs, whose first key "binaryFileVersion" is followed by one key a group
    holding a plist document of "Count", "Name<i>", "Location<i>" and "Size<i>".

    With a version above 0, every entry byte is mixed with the pack key; the index never is.
*/
class AssetPackWriter
{
public:
    /** @param version  the "binaryFileVersion" written; entries are mixed when it is above 0 */
    explicit AssetPackWriter (int version);

    /** Adds an entry at the end of its group (groups keep the order of their first entry).
        @param storedName  the name as stored, folders separated by backslashes
    */
    void addEntry (const juce::String& group, const juce::String& storedName, const juce::MemoryBlock& bytes);

    /** Adds a group with no entries (if it is not there yet). */
    void addGroup (const juce::String& group);

    /** Writes the pack to a temporary file beside target, then replaces target with it.
        @returns false (target untouched) when anything fails, including a pack above 2 GiB
    */
    bool writeTo (const juce::File& target) const;

    /** The pack's bytes as writeTo would store them (for tests). Empty above 2 GiB. */
    juce::MemoryBlock toMemory() const;

    /** The binary-pairs payload for the given group locations (exposed for tests). */
    static juce::MemoryBlock makeIndexPayload (const juce::StringArray& keys, const juce::StringArray& values);

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };

    struct Group
    {
        juce::String name;
        std::vector<Entry> entries;
    };

    int version;
    std::vector<Group> groups;

    Group& findOrAddGroup (const juce::String& name);
    bool write (juce::OutputStream& out) const;
};
