#include "imaging/embedded/ImageResourceRegistry.h"

void ImageResourceRegistry::add (const juce::String& name, const void* data, int byteCount)
{
    const juce::ScopedLock sl (lock);
    if (indexByName.count (name) != 0)
        return;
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

juce::Image getInterfaceImage (const juce::String& name)
{
    const auto entry = getImageResourceRegistry().find (name);
    if (entry.data == nullptr || entry.byteCount <= 0)
        return {};
    return juce::ImageCache::getFromMemory (entry.data, entry.byteCount);
}
