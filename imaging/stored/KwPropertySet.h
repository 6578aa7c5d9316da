#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/stored/FoldedPicture.h"
#include "imaging/stored/StoredPictureBudget.h"
#include "imaging/stored/XmlText.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>
#include <vector>

/** The one container for settings and saved state: layer settings, presets, undo snapshots,
    project payloads and the asset-pack index.

    Ordered key/value text pairs with case-sensitive keys (typed getters with defaults, a
    re-entrant lock), kept in insertion order with a hashed index beside them, so that setting,
    finding or removing a key costs the same whether the set holds ten pairs or a million; plus:
    - a list of RGBA pictures and a list of masks, each picture with a path unique in its list;
      the set holds one reference to each listed picture;
    - named child sets held by value (names unique).

    Copies share the pictures (retained, never copied) and copy the pairs and the child sets, so
    a snapshot costs no pixel copies; changing a shared picture's pixels shows through every copy.

    Stored forms: plist XML (createPlistXml / loadFromPlist, pictures folded in as compressed
    text pairs) and binary pairs (writeBinaryPairs / loadFromBinary, pairs only). Neither carries
    the child sets. A set read from a stored form keeps that file's picture budget
    (getPictureBudget), so that sets nested in its values are charged to the same budget. The
    pictures folded into a stored form are listed when it is read but decoded only when a reader
    first asks for one (getImage, findImage and their mask forms; see FoldedPicture): a picture
    nobody uses costs neither time nor pixel memory.

    Threads: every getter and setter of the pairs, loadFromPlist and the tree building of
    createPlistXml hold the set's lock. Copying, assignment, the picture and child-set lists and
    the binary form do not: a set must not be copied, assigned or streamed while another thread
    changes it.
*/
class KwPropertySet
{
public:
    /** An empty set: no pairs, no pictures, no children. */
    KwPropertySet();

    /** Copies the pairs and the picture budget; shares (retains) the pictures with copies of
        their paths; copies every child set recursively with its name.
    */
    KwPropertySet (const KwPropertySet& other);

    /** Drops this set's pictures (released), paths, children and names, then takes the other's
        as the copy constructor does. Assigning a set to itself does nothing.
    */
    KwPropertySet& operator= (const KwPropertySet& other);

    /** Releases every listed picture once. */
    ~KwPropertySet();

    //==============================================================================
    /** The value stored under key, or defaultValue when there is none. */
    juce::String getValue (juce::StringRef key, const juce::String& defaultValue = {}) const;

    /** The stored text read as an int (StoredNumbers::toInt), or defaultValue. */
    int getIntValue (juce::StringRef key, int defaultValue = 0) const;

    /** The stored text read as a double (StoredNumbers::toDouble), or defaultValue. */
    double getDoubleValue (juce::StringRef key, double defaultValue = 0.0) const;

    /** True when the stored text reads as a non-zero int; defaultValue when there is none. */
    bool getBoolValue (juce::StringRef key, bool defaultValue = false) const;

    /** True when a pair with exactly this key exists. */
    bool containsKey (juce::StringRef key) const;

    /** Stores value.toString() under key: an existing key keeps its position and gets the new
        value, a new key is appended. An empty key is ignored.
    */
    void setValue (juce::StringRef key, const juce::var& value);

    /** Removes the pair with this key, if any; the others keep their order. */
    void removeValue (juce::StringRef key);

    /** Removes every pair (pictures and child sets stay). */
    void clear();

    /** The number of pairs. */
    int size() const;

    /** The keys, in order. */
    juce::StringArray getAllKeys() const;

    /** The values, in the order of their keys. */
    juce::StringArray getAllValues() const;

    /** The lock every getter and setter of the pairs holds. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    /** Stores "1" or "0". An empty key is ignored; an equal value leaves the set untouched. */
    void setBoolValue (juce::StringRef key, bool value);

    /** Stores the decimal text ("-" when negative). */
    void setIntValue (juce::StringRef key, int value);

    /** Stores the text itself. */
    void setStringValue (juce::StringRef key, const juce::String& value);

    /** Stores formatFloat (value): the float widened to double, six significant digits. */
    void setFloatValue (juce::StringRef key, float value);

    /** The float widened to double as the C library's %g writes it in the "C" locale
        (0.5 -> "0.5", 0.123456789 -> "0.123457", 1500 -> "1500", 1e-05 -> "1e-05"). The
        process or thread locale never changes the text (no decimal comma).
    */
    static juce::String formatFloat (float value);

    /** The same %g text for a double. */
    static juce::String formatDouble (double value);

    //==============================================================================
    /** Appends a copy of child under name, unless a child of that name exists (it then stays). */
    void addChildSet (const KwPropertySet& child, const juce::String& name);

    /** A copy of the first child named exactly name; an empty set when there is none. */
    KwPropertySet getChildSet (const juce::String& name) const;

    /** True when a child of exactly that name exists. */
    bool hasChildSet (const juce::String& name) const;

    int getNumChildSets() const noexcept { return (int) childSets.size(); }

    /** The name of child index (empty when out of range). */
    juce::String getChildSetName (int index) const;

    //==============================================================================
    /** Lists a picture under path: when the path is new, retains the picture and appends it;
        when the path is listed already (exact comparison) or the picture is null, nothing
        changes and nothing is retained.
        @returns true when the picture was added
    */
    bool addImage (KwImageRgbaBytes* image, const juce::String& path);

    /** The same for the mask list. */
    bool addAlphaImage (KwImageAlphaByte* mask, const juce::String& path);

    int getNumImages() const noexcept      { return (int) images.size(); }
    int getNumAlphaImages() const noexcept { return (int) alphaImages.size(); }

    /** The picture at index, borrowed (the set keeps its reference); nullptr out of range. A
        picture read from a stored form is decoded here the first time any copy asks for it.
    */
    KwImageRgbaBytes* getImage (int index) const noexcept;

    /** The mask at index, borrowed; nullptr out of range. */
    KwImageAlphaByte* getAlphaImage (int index) const noexcept;

    /** The path of picture index (empty out of range). */
    juce::String getImagePath (int index) const  { return imagePaths[index]; }
    juce::String getAlphaImagePath (int index) const { return alphaImagePaths[index]; }

    /** The picture listed under path (exact comparison), borrowed; nullptr when none. */
    KwImageRgbaBytes* findImage (const juce::String& path) const noexcept;
    KwImageAlphaByte* findAlphaImage (const juce::String& path) const noexcept;

    //==============================================================================
    /** Builds the plist tree: "plist" > "dict" > "key"/"string" elements for every pair in order,
        every value as text. A working copy first gets "propertyImageCount", then for each picture
        i the pairs propertyImage<i>_data (compressed picture) and propertyPath<i>; then
        "propertyAlphaImageCount", propertyAlphaImage<i>_data and propertyAlphaPath<i> for the
        masks. A pair of one of those names already present keeps its position. A picture read
        from a stored form and never asked for is written as the text it was read from. The set
        itself is not changed.
        The tree is built in time proportional to the number of pairs.
        @returns the new tree, owned by the caller
    */
    std::unique_ptr<juce::XmlElement> createPlistXml() const;

    /** Replaces the pairs by those of a parsed plist and adds the pictures folded into it.

        Pairs are taken in order; a key given twice keeps its first position and its last value.
        Then propertyImageCount pictures are listed from propertyImage<i>_data with their paths
        propertyPath<i> (removed afterwards), a path already listed keeping its first picture; the
        loop stops at the first index without a stored picture. The same for the masks. A listed
        picture is decoded when a reader first asks for it, and charged then to budget (a fresh
        StoredPictureBudget when null), which the set keeps. Pictures and child sets already in
        the set remain; the count and data pairs stay among the pairs.

        @returns false when the document has no dictionary (the set's pairs are then cleared)
    */
    bool loadFromPlist (const XmlText::Plist& plist, std::shared_ptr<StoredPictureBudget> budget = nullptr);

    /** Parses plist text (XmlText::readPlist) and loads it as loadFromPlist does.
        @returns false when the text is not an acceptable document (the set is then unchanged)
                 or has no dictionary
    */
    bool loadFromPlistText (const juce::String& text, std::shared_ptr<StoredPictureBudget> budget = nullptr);

    /** Reads a plist file (XmlText::readPlistFile) with a fresh picture budget and loads it.
        @returns false when the file cannot be read, is not an acceptable document (the set is
                 then unchanged) or has no dictionary
    */
    bool loadFromPlistFile (const juce::File& file);

    /** The picture budget of the stored file this set was read from; null for a set never read. */
    const std::shared_ptr<StoredPictureBudget>& getPictureBudget() const noexcept { return pictureBudget; }

    /** Gives the set the budget of the stored file it is about to be read from, so that
        loadFromBinary charges the pictures of the sets nested in its values to the budget the
        file's other pictures share.
    */
    void setPictureBudget (std::shared_ptr<StoredPictureBudget> budget) noexcept { pictureBudget = std::move (budget); }

    /** Writes the pairs in the binary form: int32 LE count, then for each pair the key and the
        value as UTF-8 bytes each followed by one 0 byte. Pictures and children are not written.
        @returns false when the stream refused a write
    */
    bool writeBinaryPairs (juce::OutputStream& out) const;

    /** Reads pairs in the binary form into the set (not cleared first; no change notification;
        existing keys get the new value in place, new ones are appended, empty keys skipped).

        Reading stops at the end of the stream: only pairs whose key and value both end with their
        0 byte are stored, so a truncated stream gives the whole pairs before the cut and no more.
        A count <= 0, or fewer than 4 bytes, reads nothing. The input is not deleted; it is
        left just after the last byte used when it can set its position. A set without a picture
        budget gets a fresh one, for the sets nested in its values.

        @returns true when all counted pairs were read whole
    */
    bool loadFromBinary (juce::InputStream& in);

private:
    struct Pair
    {
        juce::String key, value;
    };

    /** A listed picture: this set's reference once read, and until then where it is read from. */
    template <class Image>
    struct ListedPicture
    {
        KwRef<Image> picture;
        std::shared_ptr<FoldedPicture<Image>> folded;
    };

    juce::CriticalSection lock;
    std::vector<Pair> pairs;
    std::unordered_map<juce::String, std::size_t> pairIndex;
    std::shared_ptr<StoredPictureBudget> pictureBudget;
    mutable std::vector<ListedPicture<KwImageRgbaBytes>> images;   // read on first use
    juce::StringArray imagePaths;
    mutable std::vector<ListedPicture<KwImageAlphaByte>> alphaImages;
    juce::StringArray alphaImagePaths;
    std::vector<std::unique_ptr<KwPropertySet>> childSets;
    juce::StringArray childSetNames;

    void takeListsFrom (const KwPropertySet& other);
    const Pair* findPair (juce::StringRef key) const;
    void removeKeys (const juce::StringArray& keys);
    void readFoldedImages (const std::shared_ptr<StoredPictureBudget>& budget);

    template <class Image>
    Image* pictureOf (std::vector<ListedPicture<Image>>& list, int index) const noexcept;
    bool readPairs (juce::InputStream& buffered);

    JUCE_LEAK_DETECTOR (KwPropertySet)
};
