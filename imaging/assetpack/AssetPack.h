#pragma once

#include "imaging/pixels/KwSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

class KwImageAlphaByte;
class KwImageRgbaBytes;

/** The asset pack: papers, washes, blooms and their thumbnails stored as entries of one file,
    "Morvane.bin", named by groups in an index at the end of the file (layout in
    AssetPackFormat.h).

    The pack is found, in this order: the file named by the environment variable
    MORVANE_ASSET_PACK; "Morvane.bin" beside the executable; ../share/morvane/Morvane.bin
    relative to the executable's folder.

    The index is read by the first lookup and kept. Loading is serialised by a lock, so two
    threads asking first at the same time read it once; afterwards lookups share the loaded
    index without locking. While the index is empty (no pack, or a pack without groups), every
    lookup tries to load it again. Each entry read opens its own stream, so reads from
    different threads never share a file position.

    Lookups fail quietly: null pictures, empty lists, 0, unchanged outputs.
*/

/** One index group. */
struct AssetPackGroup
{
    /** The number of entries read (the stored "Count", or fewer when entries are missing). */
    int entryCount = 0;

    /** The group name (the index key). */
    juce::String groupName;

    /** The entries' names as stored (may hold backslash folders and an extension). */
    juce::StringArray entryNames;

    /** The entries' byte counts ("Size<i>") as stored; checked when an entry is read. */
    std::vector<std::int32_t> entrySizes;

    /** The entries' absolute byte positions ("Location<i>") as stored. */
    std::vector<std::int32_t> entryLocations;
};

/** The loaded index: the groups in the order of the index payload's keys, the pack version
    and the file they came from.
*/
struct AssetPackIndex
{
    std::vector<AssetPackGroup> groups;

    /** "binaryFileVersion" (0 when missing): above 0, entry bytes are mixed with the pack key. */
    int version = 0;

    /** The pack file the index was read from. */
    juce::File packFile;
};

//==============================================================================
/** The pack file that lookups read: MORVANE_ASSET_PACK, else beside the executable, else
    ../share/morvane/ (the first that exists; the one beside the executable when none does),
    unless setAssetPackFile() chose another.
*/
juce::File findAssetPackFile();

/** Makes lookups read the given pack from now on (File() returns to findAssetPackFile's
    search) and drops the loaded index. For tools and tests; not to be called while other
    threads look entries up.
*/
void setAssetPackFile (const juce::File& packFile);

/** Reads the pack's index, replacing the process-wide index (also when the new one is empty).
    A missing or unreadable pack gives an empty index; nothing is reported.
*/
void loadAssetPackIndex();

/** Reads the index of a pack file into a new AssetPackIndex without touching the
    process-wide one. Hostile bytes give an index with fewer or no groups, never a crash.
*/
AssetPackIndex readAssetPackIndex (const juce::File& packFile);

/** Reads the index from memory holding a whole pack file (for the fuzz target and tests). */
AssetPackIndex readAssetPackIndexFromMemory (const void* data, std::size_t numBytes);

/** The process-wide index, loading it first when it is empty. Never null. */
std::shared_ptr<const AssetPackIndex> getAssetPackIndex();

/** Frees the process-wide index (at process exit, or to make the next lookup read it again). */
void clearAssetPackIndex();

//==============================================================================
/** The short form of a stored entry name: the text after the last backslash, without the
    extension when the name's last dot lies inside that text and is not its first character.
    Washes\wash-01.jpg gives wash-01; .hidden stays .hidden.
*/
juce::String shortAssetName (const juce::String& storedName);

/** Finds an entry by group (exact, case-sensitive) and entry name (equal to the stored name
    or to its short form; the first match in index order) and reads its bytes, unmixed when
    the pack version is above 0.

    An entry whose size is negative or which does not lie wholly inside the pack file is
    refused, as is one that cannot be read in full.

    @param buffer     receives a new buffer with the bytes (owned by the caller)
    @param byteCount  receives the number of bytes
    @returns true when an entry was read; otherwise buffer and byteCount are left unchanged
*/
bool readAssetPackEntry (const juce::String& groupName, const juce::String& entryName,
                         std::unique_ptr<std::uint8_t[]>& buffer, int& byteCount);

/** readAssetPackEntry into a memory block: its contents are replaced by the entry's bytes,
    or left unchanged when nothing is read.
    @returns true when an entry was read
*/
bool readAssetPackEntryToBlock (const juce::String& groupName, const juce::String& entryName,
                                juce::MemoryBlock& block);

/** Decodes encoded picture bytes (PNG, JPEG, GIF, JRA) through the picture-format list.
    @returns the null picture when no format understands them
*/
juce::Image decodeAssetPicture (const void* data, std::size_t numBytes);

/** The entry decoded as a framework picture; the null picture when it is missing or does not
    decode.
*/
juce::Image loadAssetPackImage (const juce::String& groupName, const juce::String& entryName);

/** The entry as a new RGBA picture or a null handle. */
KwRef<KwImageRgbaBytes> loadAssetPackRgbaImage (const juce::String& groupName, const juce::String& entryName);

/** The entry as a new mask of (R + G + B) / 3 per pixel, alpha
    ignored; nullptr when it is missing or does not decode.
*/
KwRef<KwImageAlphaByte> loadAssetPackAlphaImage (const juce::String& groupName, const juce::String& entryName);

/** The group's entry names in index order: as stored when fullNames is true, otherwise in
    short form. Empty when the group is absent.
*/
juce::StringArray listAssetPackEntries (const juce::String& groupName, bool fullNames);

/** The group's entry count; 0 when the group is absent. */
int countAssetPackEntries (const juce::String& groupName);
