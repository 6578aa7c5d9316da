/*
 * Finds the asset pack, reads its index once into a shared snapshot, and serves entries from it as
 * bytes, pictures or masks. The header leads to an index of key/value pairs, each value a plist
 * that lists one group's entries with their places in the file. An entry is looked up in the
 * snapshot, then the pack is opened again to read just its bytes, which are unscrambled when the
 * pack has a version above 0 and decoded by the picture loaders. One mutex guards the chosen file
 * and the snapshot; it is not recursive, so the file search must run before a caller takes it.
 */
#include "imaging/assetpack/AssetPack.h"
#include "imaging/stored/XmlText.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PixelLimits.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace
{
    // State shared by the whole process; hold lock to touch index or chosenFile. The index is
    // const behind a shared pointer, so a caller goes on using its snapshot unlocked after another
    // thread has replaced or cleared it.
    struct PackState
    {
        std::mutex lock;
        std::shared_ptr<const AssetPackIndex> index;
        juce::File chosenFile;
    };

    PackState& packState()
    {
        // A function-local static is built on first use and its construction is thread-safe, so no
        // start-up order matters.
        static PackState state;
        return state;
    }

    /** Reads one 8-byte header word: its low 32 bits as a signed number, or 0 when fewer than
        8 bytes remain.
    */
    std::int32_t readHeaderWord (juce::InputStream& in)
    {
        std::uint8_t bytes[AssetPackFormat::headerWordSize] {};

        if (in.read (bytes, AssetPackFormat::headerWordSize) != AssetPackFormat::headerWordSize)
            return 0;

        // Assembled byte by byte, so the host's byte order plays no part: 10 01 00 00 in hex gives
        // 272. The casts come before the shifts to keep the top byte out of a sign bit. The last
        // four bytes are consumed but ignored.
        const auto low = static_cast<std::uint32_t> (bytes[0])
                       | (static_cast<std::uint32_t> (bytes[1]) << 8)
                       | (static_cast<std::uint32_t> (bytes[2]) << 16)
                       | (static_cast<std::uint32_t> (bytes[3]) << 24);
        return static_cast<std::int32_t> (low);
    }

    /** Ordered key/value pairs with case-sensitive keys, filled the way property sets fill
        theirs: a key read again replaces its value in place, a new key is appended.
    */
    struct Pairs
    {
        // Keeps the order of first appearance, which becomes the order of the groups. Nothing is
        // ever removed, so the indexes held in positions stay right as the vector grows.
        std::vector<std::pair<juce::String, juce::String>> items;
        std::map<juce::String, std::size_t> positions;   // keeps hostile indexes with many keys fast

        void set (const juce::String& key, const juce::String& value)
        {
            const auto found = positions.find (key);

            if (found != positions.end())
            {
                items[found->second].second = value;
                return;
            }

            positions.emplace (key, items.size());
            items.emplace_back (key, value);
        }

        // The pointer leads into items, so it holds only until the next set, which may move the
        // strings. A missing key gives null, which parseStoredInt turns into its fallback.
        const juce::String* find (const juce::String& key) const
        {
            const auto found = positions.find (key);
            return found != positions.end() ? &items[found->second].second : nullptr;
        }
    };

    /** A stored decimal integer as the property set's integer reader sees it (leading blanks,
        a sign, then digits up to the first other character; 0 when there are none), but
        saturated to the int32 range instead of overflowing.
    */
    std::int32_t parseStoredInt (const juce::String* text, std::int32_t fallback)
    {
        if (text == nullptr)
            return fallback;

        auto p = text->getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        std::int64_t value = 0;

        while (p.isDigit())
        {
            // The cap at each step keeps a long run of digits from overflowing 64 bits, yet lies
            // beyond the int32 range so the final limit still saturates: "-99999999999" stops at
            // 4294967296, is negated and ends as -2147483648.
            value = std::min<std::int64_t> (value * 10 + (*p - '0'), std::int64_t (1) << 32);
            ++p;
        }

        if (negative)
            value = -value;

        return static_cast<std::int32_t> (juce::jlimit<std::int64_t> (std::numeric_limits<std::int32_t>::min(),
                                                                       std::numeric_limits<std::int32_t>::max(), value));
    }

    /** Reads one NUL-terminated UTF-8 string (or up to the end of the data). */
    juce::String readTerminated (const char* data, std::size_t size, std::size_t& position)
    {
        const auto start = position;

        // The bound is tested before the byte is read. Position never passes size, so a call made
        // at the end of the data returns an empty string and stays there.
        while (position < size && data[position] != 0)
            ++position;

        auto text = juce::String::fromUTF8 (data + start, static_cast<int> (position - start));

        if (position < size)
            ++position;   // the terminating 0

        return text;
    }

    /** The binary pairs form: an int32 count, then count NUL-terminated keys and values.
        Stops when the data runs out; pairs with an empty key are skipped.
    */
    Pairs readBinaryPairs (const juce::MemoryBlock& block)
    {
        Pairs pairs;
        const auto* data = static_cast<const char*> (block.getData());
        const auto size = block.getSize();

        // The count takes four bytes, so a shorter block cannot be read at all.
        if (size < 4)
            return pairs;

        const auto count = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (data));
        std::size_t position = 4;

        // A negative count runs no rounds. A huge one is bounded by the data, as each round moves
        // position on by at least one byte.
        for (std::int32_t i = 0; i < count && position < size; ++i)
        {
            auto key = readTerminated (data, size, position);
            // The value is read before the key is tested, so a skipped pair still leaves position
            // at the next key. A key that ends the data gets an empty value.
            auto value = readTerminated (data, size, position);

            if (key.isNotEmpty())
                pairs.set (key, value);
        }

        return pairs;
    }

    /** Reads the group described by one index value: a plist document with Count, Name<i>,
        Location<i> and Size<i>. A value that is not XML gives a group without entries; the
        entry loop stops at the first index without a stored name, so a huge Count read from
        the file costs nothing.
    */
    AssetPackGroup readGroup (const juce::String& groupName, const juce::String& value)
    {
        AssetPackGroup group;
        group.groupName = groupName;

        const auto plist = XmlText::readPlist (value);

        if (! plist.has_value())
            return group;

        Pairs entries;

        // Copied into Pairs for quick lookup by key; when a key is repeated, its last value
        // counts.
        for (const auto& [key, text] : plist->pairs)
            entries.set (key, text);

        const auto count = parseStoredInt (entries.find ("Count"), 0);

        for (std::int32_t i = 0; i < count; ++i)
        {
            const juce::String suffix (i);
            const auto* name = entries.find ("Name" + suffix);

            // Stopping here, rather than skipping, leaves no gaps: entry i of the group is always
            // the one stored under suffix i.
            if (name == nullptr)
                break;

            group.entryNames.add (*name);
            // Names, locations and sizes grow together, so one index serves all three. A missing
            // Location or Size is stored as 0.
            group.entryLocations.push_back (parseStoredInt (entries.find ("Location" + suffix), 0));
            group.entrySizes.push_back (parseStoredInt (entries.find ("Size" + suffix), 0));
        }

        // Taken from the names found, not from Count: a Count of 5 with only Name0 and Name1 gives
        // 2.
        group.entryCount = group.entryNames.size();
        return group;
    }

    // The first header word holds the index's offset; at that offset a second word holds the
    // payload size, and the pairs follow. In a 100-byte file with offset 60, the size word fills
    // bytes 60 to 67 and 32 remain, so a stored size of 50 is cut to 32. Any early return gives an
    // index without groups.
    AssetPackIndex readIndexFromStream (juce::InputStream& in)
    {
        AssetPackIndex index;
        const auto length = in.getTotalLength();

        if (length <= 0)
            return index;

        // A negative offset becomes 0 and one past the end becomes length, where nothing remains
        // and the index comes back empty.
        const auto indexOffset = juce::jlimit<std::int64_t> (0, length, readHeaderWord (in));

        if (! in.setPosition (indexOffset))
            return index;

        const auto storedSize = readHeaderWord (in);
        const auto remaining = length - in.getPosition();

        if (remaining <= 0)
            return index;

        // A negative size reads to the end; no more than the file holds is ever allocated.
        const auto payloadSize = storedSize < 0 ? remaining : juce::jmin<std::int64_t> (storedSize, remaining);

        juce::MemoryBlock payload;
        in.readIntoMemoryBlock (payload, static_cast<ssize_t> (payloadSize));

        const auto pairs = readBinaryPairs (payload);
        index.version = parseStoredInt (pairs.find (AssetPackFormat::versionKey), 0);

        // The version pair is not filtered out, so it becomes a group too, one without entries
        // when its value is a plain number.
        for (const auto& [key, value] : pairs.items)
            index.groups.push_back (readGroup (key, value));

        return index;
    }

    juce::File executableFolder()
    {
        return NativePath::getExecutableFile().getParentDirectory();
    }

    /** The entry's position and size when it lies wholly inside a file of fileLength bytes. */
    bool entryRange (std::int32_t storedLocation, std::int32_t storedSize, std::int64_t fileLength,
                     std::int64_t& location, std::int64_t& size)
    {
        // A negative location counts as 0, and one past the end becomes fileLength, where only an
        // empty entry fits. The sum is made in 64 bits, so two large int32 values cannot wrap.
        // With 1000 bytes, location 990 and size 20 reach 1010 and are refused.
        location = juce::jlimit<std::int64_t> (0, fileLength, storedLocation);
        size = storedSize;
        return size >= 0 && location + size <= fileLength;
    }
}

//==============================================================================
juce::File findAssetPackFile()
{
    {
        // The inner scope releases the lock before the environment and the disk are consulted. A
        // file set through setAssetPackFile comes before every other place.
        auto& state = packState();
        std::lock_guard<std::mutex> guard (state.lock);

        if (state.chosenFile != juce::File())
            return state.chosenFile;
    }

    // A value set here is final: it is returned without a check that the file exists, and the
    // places below are not tried.
    if (const auto fromEnvironment = NativePath::environment ("MORVANE_ASSET_PACK"); fromEnvironment.isNotEmpty())
        return NativePath::resolve (fromEnvironment);

    const auto folder = executableFolder();
    const auto beside = NativePath::child (folder, AssetPackFormat::packFileName);

    if (NativePath::isFile (beside))
        return beside;

    // Resolved against the executable's folder, not the working directory.
    const auto shared = NativePath::resolve (juce::String ("../share/morvane/") + AssetPackFormat::packFileName, folder);

    if (NativePath::isFile (shared))
        return shared;

    // Neither place has the file, but the caller still gets a path. Opening it fails later and
    // gives an empty index.
    return beside;
}

// Drops the snapshot under the same lock, so the next getAssetPackIndex reads the new file.
// Passing an empty juce::File brings back the usual search.
void setAssetPackFile (const juce::File& packFile)
{
    auto& state = packState();
    std::lock_guard<std::mutex> guard (state.lock);
    state.chosenFile = packFile;
    state.index.reset();
}

AssetPackIndex readAssetPackIndex (const juce::File& packFile)
{
    AssetPackIndex index;
    RegularFile::Status status;

    if (const auto in = RegularFile::open (packFile, AssetPackFormat::maxPackFileBytes, status))
        index = readIndexFromStream (*in);

    // Set after the read, which replaces the whole index, and also when the open failed.
    // readAssetPackEntry opens the pack through this path.
    index.packFile = packFile;
    return index;
}

AssetPackIndex readAssetPackIndexFromMemory (const void* data, std::size_t numBytes)
{
    // The stream refers to the caller's bytes without copying them; they need to live only for
    // this call. The returned index has no packFile.
    juce::MemoryInputStream in (data, numBytes, false);
    return readIndexFromStream (in);
}

// Reads the file again even when a snapshot exists. The lock is taken only for the swap, so other
// threads are not held up by the disk.
void loadAssetPackIndex()
{
    auto loaded = std::make_shared<const AssetPackIndex> (readAssetPackIndex (findAssetPackFile()));
    auto& state = packState();
    std::lock_guard<std::mutex> guard (state.lock);
    state.index = std::move (loaded);
}

std::shared_ptr<const AssetPackIndex> getAssetPackIndex()
{
    // Must come before the lock below, as findAssetPackFile takes the same mutex and would
    // deadlock.
    const auto packFile = findAssetPackFile();
    auto& state = packState();
    std::lock_guard<std::mutex> guard (state.lock);

    // An index without groups counts as not loaded, so each call tries again and a pack that turns
    // up later is found. Reading under the lock makes simultaneous first callers share one read.
    // The result is never null.
    if (state.index == nullptr || state.index->groups.empty())
        state.index = std::make_shared<const AssetPackIndex> (readAssetPackIndex (packFile));

    return state.index;
}

// The chosen file stays as it is; only the snapshot goes, and the next getAssetPackIndex reads it
// anew.
void clearAssetPackIndex()
{
    auto& state = packState();
    std::lock_guard<std::mutex> guard (state.lock);
    state.index.reset();
}

//==============================================================================
juce::String shortAssetName (const juce::String& storedName)
{
    // With no backslash this is -1, so the name starts at 0. "papers\rough.v2.png" has start 7 and
    // gives "rough.v2".
    const int lastBackslash = storedName.lastIndexOfChar ('\\');
    const int lastDot = storedName.lastIndexOfChar ('.');
    const int start = lastBackslash + 1;

    // A dot in the folder part or at the very start of the name does not begin an extension:
    // "a.b\c" gives "c" and ".png" stays whole.
    if (lastDot > start)
        return storedName.substring (start, lastDot);

    return storedName.substring (start);
}

bool readAssetPackEntry (const juce::String& groupName, const juce::String& entryName,
                         std::unique_ptr<std::uint8_t[]>& buffer, int& byteCount)
{
    // Holding the snapshot keeps its groups alive for the whole search without the lock.
    const auto index = getAssetPackIndex();

    for (const auto& group : index->groups)
    {
        if (group.groupName != groupName)
            continue;

        for (int i = 0; i < group.entryCount; ++i)
        {
            const auto& stored = group.entryNames[i];

            // Full and short names are tested together, entry by entry, so the first match in
            // stored order wins. An earlier entry's short name goes before a later entry's full
            // name.
            if (entryName != stored && entryName != shortAssetName (stored))
                continue;

            RegularFile::Status status;
            // Opens the file the snapshot was read from, so its locations still apply if another
            // pack has been chosen since.
            const auto stream = RegularFile::open (index->packFile, AssetPackFormat::maxPackFileBytes, status);

            if (stream == nullptr)
                return false;

            auto& in = *stream;

            std::int64_t location = 0, size = 0;

            if (! entryRange (group.entryLocations[static_cast<std::size_t> (i)],
                              group.entrySizes[static_cast<std::size_t> (i)],
                              in.getTotalLength(), location, size))
                return false;

            if (! in.setPosition (location))
                return false;

            // The one byte beyond the entry is left unset and is not counted in byteCount. The
            // nothrow form turns a failed allocation into a null that can be noted and reported as
            // false.
            std::unique_ptr<std::uint8_t[]> bytes (new (std::nothrow) std::uint8_t[static_cast<std::size_t> (size) + 1]);

            if (bytes == nullptr)
            {
                PixelLimits::noteFailedAllocation();
                return false;
            }

            // A short read fails the whole call. The size came from an int32, so the casts lose
            // nothing; an empty entry skips the read and succeeds with byteCount 0.
            if (size > 0 && in.read (bytes.get(), static_cast<int> (size)) != static_cast<int> (size))
                return false;

            // Done in place. A pack without a version key has version 0, and its bytes are used as
            // stored.
            if (index->version > 0)
                unscrambleAssetBytes (bytes.get(), static_cast<std::size_t> (size));

            // The outputs are written only here, so every failure leaves the caller's buffer and
            // byteCount untouched.
            buffer = std::move (bytes);
            byteCount = static_cast<int> (size);
            return true;
        }
    }

    return false;
}

bool readAssetPackEntryToBlock (const juce::String& groupName, const juce::String& entryName,
                                juce::MemoryBlock& block)
{
    std::unique_ptr<std::uint8_t[]> bytes;
    int byteCount = 0;

    if (! readAssetPackEntry (groupName, entryName, bytes, byteCount))
        return false;

    // An empty entry gives an empty block and true, so callers that need data must test the block
    // as well. On failure the block is left as it was.
    block.replaceAll (bytes.get(), static_cast<std::size_t> (byteCount));
    return true;
}

juce::Image decodeAssetPicture (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    return loadImageFromMemory (data, numBytes);
}

juce::Image loadAssetPackImage (const juce::String& groupName, const juce::String& entryName)
{
    juce::MemoryBlock block;

    if (! readAssetPackEntryToBlock (groupName, entryName, block))
        return {};

    return decodeAssetPicture (block.getData(), block.getSize());
}

KwRef<KwImageRgbaBytes> loadAssetPackRgbaImage (const juce::String& groupName, const juce::String& entryName)
{
    juce::MemoryBlock block;

    if (! readAssetPackEntryToBlock (groupName, entryName, block) || block.isEmpty())
        return nullptr;

    // A JPEG entry (the papers and washes) is opaque, so decoding it straight into our layout
    // gives the same pixels as going through a framework picture, without the extra copy.
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

    // The size test comes first so that the three signature bytes exist before they are read.
    if (block.getSize() > 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
    {
        auto decoded = loadPictureFromMemory (block.getData(), block.getSize());
        return decoded != nullptr && decoded->isValid() ? decoded : nullptr;
    }

    // So is a PNG entry without alpha (the blooms): the framework picture would be RGB, and
    // coming back from it sets every alpha to 255. A PNG with alpha goes through the framework's
    // premultiplied picture below, as its pixels depend on that round trip.
    if (block.getSize() > 8 && std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
    {
        juce::NamedValueSet properties;
        auto decoded = loadPictureFromMemory (block.getData(), block.getSize(), &properties);

        if (decoded == nullptr || ! decoded->isValid())
            return nullptr;

        // The decoder fills in this property; if it is absent it reads as false and the picture is
        // treated as opaque.
        if (! (bool) properties["originalImageHadAlpha"])
        {
            for (int y = 0; y < decoded->getHeight(); ++y)
            {
                std::uint8_t* row = decoded->getRowPointer (y);

                // Alpha is the first of a pixel's four bytes, so that of pixel 5 is at byte 20 of
                // the row.
                for (int x = 0; x < decoded->getWidth(); ++x)
                    row[x * 4] = 255;
            }

            return decoded;
        }

        auto rgba = KwRef<KwImageRgbaBytes>::adopt (new (std::nothrow) KwImageRgbaBytes (toSoftwareImage (*decoded, true)));

        if (rgba == nullptr)
            PixelLimits::noteFailedAllocation();

        return rgba != nullptr && rgba->isValid() ? rgba : nullptr;
    }

    // Entries with neither signature take the framework's decoder and are then copied into our
    // layout.
    const auto picture = decodeAssetPicture (block.getData(), block.getSize());

    if (! picture.isValid())
        return nullptr;

    auto rgba = KwRef<KwImageRgbaBytes>::adopt (new (std::nothrow) KwImageRgbaBytes (picture));

    if (rgba == nullptr)
        PixelLimits::noteFailedAllocation();

    if (rgba == nullptr || ! rgba->isValid())
        return nullptr;

    return rgba;
}

KwRef<KwImageAlphaByte> loadAssetPackAlphaImage (const juce::String& groupName, const juce::String& entryName)
{
    // The mask is made from the decoded RGBA picture, so it fails wherever that load does. Null
    // covers a missing entry, an unreadable picture and a failed allocation alike.
    auto rgba = loadAssetPackRgbaImage (groupName, entryName);

    if (rgba == nullptr)
        return nullptr;

    auto mask = KwRef<KwImageAlphaByte>::adopt (new (std::nothrow) KwImageAlphaByte());

    if (mask == nullptr)
        PixelLimits::noteFailedAllocation();

    if (mask == nullptr || ! mask->setFromRgba (*rgba))
        return nullptr;

    return mask;
}

juce::StringArray listAssetPackEntries (const juce::String& groupName, bool fullNames)
{
    juce::StringArray names;
    const auto index = getAssetPackIndex();

    for (const auto& group : index->groups)
    {
        if (group.groupName != groupName)
            continue;

        for (const auto& stored : group.entryNames)
            names.add (fullNames ? stored : shortAssetName (stored));

        break;
    }

    return names;
}

// Equals the length of the list from listAssetPackEntries for the same snapshot. An unknown group
// gives 0, just like one without entries.
int countAssetPackEntries (const juce::String& groupName)
{
    const auto index = getAssetPackIndex();

    for (const auto& group : index->groups)
        if (group.groupName == groupName)
            return group.entryCount;

    return 0;
}
