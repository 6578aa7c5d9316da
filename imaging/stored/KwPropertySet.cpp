/*
 * Holds the text pairs in a vector that keeps insertion order, with a hash index from key to
 * vector position beside it, so the two must change together under the lock. The typed setters
 * turn their value into text and pass it to setValue, while the getters look the pair up through
 * findPair. Pictures, masks and child sets sit in lists that run parallel to their path or name
 * arrays, one index serving both. Copying shares the pictures but duplicates the pairs and,
 * recursively, the children. A picture that came in folded is decoded in pictureOf when first
 * asked for.
 */
#include "imaging/stored/KwPropertySet.h"

#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/StoredNumbers.h"

#include <charconv>

KwPropertySet::KwPropertySet() = default;

KwPropertySet::KwPropertySet (const KwPropertySet& other)
{
    {
        const juce::ScopedLock sl (other.lock);
        pairs = other.pairs;
        pairIndex = other.pairIndex;
    }

    takeListsFrom (other);
}

KwPropertySet& KwPropertySet::operator= (const KwPropertySet& other)
{
    // Without this test the clearing below would empty the very lists that are about to be copied.
    if (this == &other)
        return *this;

    // The child sets must be emptied first because takeListsFrom appends to them.
    images.clear();
    imagePaths.clear();
    alphaImages.clear();
    alphaImagePaths.clear();
    childSets.clear();
    childSetNames.clear();

    takeListsFrom (other);

    // The other set's pairs go through locals so that its lock is released before this set's lock
    // is taken. Two threads assigning two sets to each other therefore never wait while holding
    // one of the locks.
    std::vector<Pair> otherPairs;
    std::unordered_map<juce::String, std::size_t> otherIndex;

    {
        const juce::ScopedLock sl (other.lock);
        otherPairs = other.pairs;
        otherIndex = other.pairIndex;
    }

    const juce::ScopedLock sl (lock);
    pairs = std::move (otherPairs);
    pairIndex = std::move (otherIndex);
    return *this;
}

KwPropertySet::~KwPropertySet() = default;

void KwPropertySet::takeListsFrom (const KwPropertySet& other)
{
    // The budget is shared, not duplicated, so pictures decoded later through any copy are charged
    // to the same one.
    pictureBudget = other.pictureBudget;
    images = other.images;  // KwRef copies retain
    imagePaths = other.imagePaths;
    alphaImages = other.alphaImages;
    alphaImagePaths = other.alphaImagePaths;
    childSetNames = other.childSetNames;

    childSets.reserve (other.childSets.size());

    // Each child goes through the copy constructor, which calls back here for its own children, so
    // the whole tree is duplicated.
    for (auto& child : other.childSets)
        childSets.push_back (std::make_unique<KwPropertySet> (*child));
}

//==============================================================================
const KwPropertySet::Pair* KwPropertySet::findPair (juce::StringRef key) const
{
    // The caller must hold the lock, and keep it while using the result: the pointer goes into the
    // vector and is stale once a pair is added or removed.
    const auto found = pairIndex.find (juce::String (key));
    return found != pairIndex.end() ? &pairs[found->second] : nullptr;
}

juce::String KwPropertySet::getValue (juce::StringRef key, const juce::String& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* pair = findPair (key);
    return pair != nullptr ? pair->value : defaultValue;
}

int KwPropertySet::getIntValue (juce::StringRef key, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* pair = findPair (key);
    // The conversion runs with the lock still held because pair points into the set.
    return pair != nullptr ? StoredNumbers::toInt (pair->value) : defaultValue;
}

double KwPropertySet::getDoubleValue (juce::StringRef key, double defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* pair = findPair (key);
    return pair != nullptr ? StoredNumbers::toDouble (pair->value) : defaultValue;
}

bool KwPropertySet::getBoolValue (juce::StringRef key, bool defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* pair = findPair (key);
    return pair != nullptr ? StoredNumbers::toInt (pair->value) != 0 : defaultValue;
}

bool KwPropertySet::containsKey (juce::StringRef key) const
{
    const juce::ScopedLock sl (lock);
    return findPair (key) != nullptr;
}

void KwPropertySet::setValue (juce::StringRef key, const juce::var& value)
{
    // An empty key must never be stored, since removeKeys uses an emptied key as its mark for a
    // removed pair.
    if (key.isEmpty())
        return;

    juce::String keyText (key);
    auto text = value.toString();
    const juce::ScopedLock sl (lock);
    // The position offered is the one a new pair will get at the end of the vector. If the key
    // exists, try_emplace leaves the index alone and returns the old position, so the pair keeps
    // its place.
    const auto [position, added] = pairIndex.try_emplace (keyText, pairs.size());

    if (added)
        pairs.push_back ({ std::move (keyText), std::move (text) });
    else
        pairs[position->second].value = std::move (text);
}

void KwPropertySet::removeValue (juce::StringRef key)
{
    if (key.isNotEmpty())
        removeKeys (juce::StringArray (juce::String (key)));
}

void KwPropertySet::removeKeys (const juce::StringArray& keys)
{
    const juce::ScopedLock sl (lock);
    bool any = false;

    for (const auto& key : keys)
    {
        // A key listed twice is harmless: the first round erases it from the index, so the second
        // finds nothing.
        const auto found = pairIndex.find (key);

        if (found != pairIndex.end())
        {
            pairs[found->second].key.clear();  // marks the pair; stored keys are never empty
            pairIndex.erase (found);
            any = true;
        }
    }

    if (! any)
        return;

    // One pass closes the gaps and renumbers the index, however many keys went.
    std::size_t kept = 0;

    // With a, b, c, d and b removed, a stays at 0, b is skipped, c moves from 2 to 1 and d from 3
    // to 2, each getting its new position in the index; kept ends at 3 and the resize drops the
    // leftover slot.
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].key.isEmpty())
            continue;

        // Pairs before the first gap are already in place and need no new index entry.
        if (kept != i)
        {
            pairs[kept] = std::move (pairs[i]);
            pairIndex[pairs[kept].key] = kept;
        }

        ++kept;
    }

    pairs.resize (kept);
}

void KwPropertySet::clear()
{
    const juce::ScopedLock sl (lock);
    pairs.clear();
    pairIndex.clear();
}

int KwPropertySet::size() const
{
    const juce::ScopedLock sl (lock);
    return static_cast<int> (pairs.size());
}

// Keys and values are fetched under separate locks. A caller that matches them by position while
// other threads write must hold getLock() across both calls, which works because the lock is
// re-entrant.
juce::StringArray KwPropertySet::getAllKeys() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray keys;
    keys.ensureStorageAllocated (static_cast<int> (pairs.size()));

    for (const auto& pair : pairs)
        keys.add (pair.key);

    return keys;
}

juce::StringArray KwPropertySet::getAllValues() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray values;
    values.ensureStorageAllocated (static_cast<int> (pairs.size()));

    for (const auto& pair : pairs)
        values.add (pair.value);

    return values;
}

//==============================================================================
void KwPropertySet::setBoolValue (juce::StringRef key, bool value)
{
    setStringValue (key, value ? "1" : "0");
}

void KwPropertySet::setIntValue (juce::StringRef key, int value)
{
    setStringValue (key, juce::String (value));
}

void KwPropertySet::setStringValue (juce::StringRef key, const juce::String& value)
{
    if (key.isNotEmpty())
        setValue (key, value);
}

void KwPropertySet::setFloatValue (juce::StringRef key, float value)
{
    setStringValue (key, formatFloat (value));
}

juce::String KwPropertySet::formatFloat (float value)
{
    return formatDouble (static_cast<double> (value));
}

juce::String KwPropertySet::formatDouble (double value)
{
    // to_chars with a precision is defined as printf's %g in the "C" locale, whatever
    // locale the process or thread has set.
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    return juce::String (text, static_cast<std::size_t> (result.ptr - text));
}

//==============================================================================
void KwPropertySet::addChildSet (const KwPropertySet& child, const juce::String& name)
{
    if (childSetNames.contains (name))
        return;

    // The child is copied, so later changes to the caller's set do not reach the stored one.
    childSets.push_back (std::make_unique<KwPropertySet> (child));
    childSetNames.add (name);
}

KwPropertySet KwPropertySet::getChildSet (const juce::String& name) const
{
    const int index = childSetNames.indexOf (name);
    // The result is a copy too: to change a stored child's pairs, editing what this returns has no
    // effect.
    return index >= 0 ? KwPropertySet (*childSets[(size_t) index]) : KwPropertySet();
}

bool KwPropertySet::hasChildSet (const juce::String& name) const
{
    return childSetNames.contains (name);
}

juce::String KwPropertySet::getChildSetName (int index) const
{
    return childSetNames[index];
}

//==============================================================================
bool KwPropertySet::addImage (KwImageRgbaBytes* image, const juce::String& path)
{
    // Refusing before either list is touched keeps pictures and paths the same length, which the
    // lookup by path relies on.
    if (image == nullptr || imagePaths.contains (path))
        return false;

    images.push_back ({ KwRef<KwImageRgbaBytes>::share (image), nullptr });
    imagePaths.add (path);
    return true;
}

bool KwPropertySet::addAlphaImage (KwImageAlphaByte* mask, const juce::String& path)
{
    if (mask == nullptr || alphaImagePaths.contains (path))
        return false;

    alphaImages.push_back ({ KwRef<KwImageAlphaByte>::share (mask), nullptr });
    alphaImagePaths.add (path);
    return true;
}

template <class Image>
Image* KwPropertySet::pictureOf (std::vector<ListedPicture<Image>>& list, int index) const noexcept
{
    // This also catches the -1 that indexOf gives for an unknown path, so the find methods need no
    // test of their own.
    if (! juce::isPositiveAndBelow (index, (int) list.size()))
        return nullptr;

    const juce::ScopedLock sl (lock);
    auto& listed = list[(size_t) index];

    // The first reader of a folded picture decodes it; this set then holds its own reference,
    // and lets go of the text once every copy has.
    if (listed.picture == nullptr && listed.folded != nullptr)
    {
        // The folded object is shared between copies of the set, so each copy takes its picture
        // from the same source. The lists are mutable so that this can happen inside const
        // getters.
        listed.picture = listed.folded->get();
        listed.folded.reset();
    }

    return listed.picture.get();
}

KwImageRgbaBytes* KwPropertySet::getImage (int index) const noexcept
{
    return pictureOf (images, index);
}

KwImageAlphaByte* KwPropertySet::getAlphaImage (int index) const noexcept
{
    return pictureOf (alphaImages, index);
}

KwImageRgbaBytes* KwPropertySet::findImage (const juce::String& path) const noexcept
{
    return getImage (imagePaths.indexOf (path));
}

KwImageAlphaByte* KwPropertySet::findAlphaImage (const juce::String& path) const noexcept
{
    return getAlphaImage (alphaImagePaths.indexOf (path));
}
