#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

/** The pictures compiled into the program, each known by its name.

    The registry lists name, byte count and data pointer of every embedded picture in the order it
    was registered; it does not own the bytes (they are constant data of the program). It is filled
    once at start-up from the message thread (see registerEmbeddedImages in the assets library)
    before any window exists, and read afterwards from any thread.
*/
class ImageResourceRegistry
{
public:
    struct Entry
    {
        juce::String name;
        int byteCount = 0;
        const void* data = nullptr;
    };

    /** Appends one picture. A name already present is ignored (the first registration wins). */
    void add (const juce::String& name, const void* data, int byteCount);

    /** Number of registered pictures. */
    int size() const;

    /** The entry at index (0-based, registration order); an empty entry when out of range. */
    Entry getEntry (int index) const;

    /** The bytes registered under name, or an empty entry (null data, 0 bytes). */
    Entry find (const juce::String& name) const;

    /** Forgets every entry (not the bytes). */
    void clear();

private:
    mutable juce::CriticalSection lock;
    std::vector<Entry> entries;
    std::unordered_map<juce::String, size_t> indexByName;
};

/** The process-wide registry; the first call creates it empty (safe against concurrent first calls). */
ImageResourceRegistry& getImageResourceRegistry();

/** Frees the registry's lists (not the picture bytes). */
void clearImageResourceRegistry();

/** The hash by which the named-resource table knows a name: starting from 0, for each byte of
    the UTF-8 name taken as a signed 8-bit value, hash = hash * 31 + byte, wrapping in 32 bits. */
int32_t embeddedResourceNameHash (const char* name);

/** Enters one named resource (the application icon, the entitlements list) into the process-wide
    named-resource table; the bytes are not owned. A name already present is ignored. */
void addEmbeddedResource (const juce::String& name, const void* data, int byteCount);

/** The named resource called name: its bytes, with byteCount set to their number; null with
    byteCount 0 when no resource has that name. Resources are found by their name's hash and the
    name is then compared, so a different name with the same hash never returns another's bytes. */
const void* lookupEmbeddedResource (const char* name, int& byteCount);

/** The embedded picture called name, decoded once through juce::ImageCache from memory and shared
    afterwards; a null image (which draws nothing) when no picture has that name. Message thread. */
juce::Image getInterfaceImage (const juce::String& name);
