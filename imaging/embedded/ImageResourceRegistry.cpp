/*
 * Keeps two separate process-wide lists of named bytes, each behind its own lock. The picture
 * registry pairs a vector in registration order with a map from name to vector index, and
 * getInterfaceImage passes what it finds there to the JUCE image cache. The named-resource list is
 * searched from front to back by hash and then by name. Both store bare pointers, so the bytes
 * must outlive the lists.
 */
#include "imaging/embedded/ImageResourceRegistry.h"

void ImageResourceRegistry::add (const juce::String& name, const void* data, int byteCount)
{
    const juce::ScopedLock sl (lock);
    if (indexByName.count (name) != 0)
        return;
    // The index is the size before the push, so this line has to come first: the first picture
    // gets 0, the second 1.
    indexByName.emplace (name, entries.size());
    entries.push_back ({ name, byteCount, data });
}

int ImageResourceRegistry::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) entries.size();
}

ImageResourceRegistry::Entry ImageResourceRegistry::getEntry (int index) const
{
    const juce::ScopedLock sl (lock);
    if (index < 0 || (size_t) index >= entries.size())
        return {};
    // Returned as a copy, because a reference could dangle once the lock is released and a later
    // add moves the vector.
    return entries[(size_t) index];
}

ImageResourceRegistry::Entry ImageResourceRegistry::find (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    auto it = indexByName.find (name);
    return it == indexByName.end() ? Entry {} : entries[it->second];
}

void ImageResourceRegistry::clear()
{
    const juce::ScopedLock sl (lock);
    entries.clear();
    // Emptied under the same lock as the vector; an index left behind would make find read past
    // the end of entries.
    indexByName.clear();
}

ImageResourceRegistry& getImageResourceRegistry()
{
    static ImageResourceRegistry registry;
    return registry;
}

void clearImageResourceRegistry()
{
    getImageResourceRegistry().clear();
}

int32_t embeddedResourceNameHash (const char* name)
{
    uint32_t hash = 0;   // unsigned, so the wrap-around is defined
    // Bytes from 0x80 up count as negative: 0xC3 adds -61. "ab" gives 97 * 31 + 98 = 3105, and a
    // null name gives 0, like an empty one.
    for (const char* c = name; c != nullptr && *c != 0; ++c)
        hash = hash * 31u + (uint32_t) (int32_t) (signed char) *c;
    return (int32_t) hash;
}

namespace
{
    struct NamedResource
    {
        int32_t hash;
        juce::String name;
        const void* data;
        int byteCount;
    };

    struct NamedResourceTable
    {
        juce::CriticalSection lock;
        std::vector<NamedResource> entries;
    };

    NamedResourceTable& namedResources()
    {
        static NamedResourceTable table;
        return table;
    }
}

void addEmbeddedResource (const juce::String& name, const void* data, int byteCount)
{
    auto& table = namedResources();
    const juce::ScopedLock sl (table.lock);
    for (const auto& r : table.entries)
        if (r.name == name)
            return;
    table.entries.push_back ({ embeddedResourceNameHash (name.toRawUTF8()), name, data, byteCount });
}

const void* lookupEmbeddedResource (const char* name, int& byteCount)
{
    byteCount = 0;
    if (name == nullptr)
        return nullptr;

    const auto hash = embeddedResourceNameHash (name);
    auto& table = namedResources();
    const juce::ScopedLock sl (table.lock);
    // The integer comparison comes first, so a juce::String is built only for entries whose hash
    // already matches.
    for (const auto& r : table.entries)
        if (r.hash == hash && r.name == juce::String (juce::CharPointer_UTF8 (name)))
        {
            byteCount = r.byteCount;
            return r.data;
        }
    return nullptr;
}

juce::Image getInterfaceImage (const juce::String& name)
{
    const auto entry = getImageResourceRegistry().find (name);
    if (entry.data == nullptr || entry.byteCount <= 0)
        return {};
    return juce::ImageCache::getFromMemory (entry.data, entry.byteCount);
}
