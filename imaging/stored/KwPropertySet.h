#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The one container for settings and saved state: layer settings, presets, undo snapshots,
    project payloads and the asset-pack index.

    It is the framework's string property set with case-sensitive keys (ordered key/value pairs,
    typed getters with defaults, a re-entrant lock), plus:
    - a list of RGBA pictures and a list of masks, each picture with a path unique in its list;
      the set holds one reference to each listed picture;
    - named child sets held by value (names unique).

    Copies share the pictures (retained, never copied) and copy the pairs and the child sets, so
    a snapshot costs no pixel copies; changing a shared picture's pixels shows through every copy.

    Stored forms: plist XML (createPlistXml / loadFromPlistXml, pictures folded in as compressed
    text pairs) and binary pairs (writeBinaryPairs / loadFromBinary, pairs only). Neither carries
    the child sets.

    Threads: every getter and setter of the base, loadFromPlistXml and the tree building of
    createPlistXml hold the set's lock. Copying, assignment, the picture and child-set lists and
    the binary form do not: a set must not be copied, assigned or streamed while another thread
    changes it.
*/
class KwPropertySet : public juce::PropertySet
{
public:
    /** An empty set: no pairs, no pictures, no children. */
    KwPropertySet();

    /** Copies the pairs, fallback set and case flag; shares (retains) the pictures with copies of
        their paths; copies every child set recursively with its name.
    */
    KwPropertySet (const KwPropertySet& other);

    /** Drops this set's pictures (released), paths, children and names, then takes the other's
        as the copy constructor does, then its pairs, fallback set and case flag, then runs the
        change notification. Assigning a set to itself does nothing.
    */
    KwPropertySet& operator= (const KwPropertySet& other);

    /** Releases every listed picture once. */
    ~KwPropertySet() override;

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

    /** The picture at index, borrowed (the set keeps its reference); nullptr out of range. */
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
        masks. A pair of one of those names already present keeps its position. The set itself is
        not changed.
        @returns the new tree, owned by the caller
    */
    std::unique_ptr<juce::XmlElement> createPlistXml() const;

    /** Replaces the pairs by those of a plist tree and adds the pictures folded into it.

        The first child element of root is the dictionary, whatever its tag; its child elements
        alternate key and value by position (tags play no part; a key without a value gets an
        empty one). Then propertyImageCount pictures are read from propertyImage<i>_data with
        their paths propertyPath<i> (removed afterwards) and listed with addImage; the loop stops
        at the first index without a stored picture. The same for the masks. Pictures and child
        sets already in the set remain; the count and data pairs stay among the pairs.

        @returns false when root has no child element (the set's pairs are then cleared)
    */
    bool loadFromPlistXml (const juce::XmlElement& root);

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
        left just after the last byte used when it can set its position.

        @returns true when all counted pairs were read whole
    */
    bool loadFromBinary (juce::InputStream& in);

private:
    std::vector<KwRef<KwImageRgbaBytes>> images;
    juce::StringArray imagePaths;
    std::vector<KwRef<KwImageAlphaByte>> alphaImages;
    juce::StringArray alphaImagePaths;
    std::vector<std::unique_ptr<KwPropertySet>> childSets;
    juce::StringArray childSetNames;

    void takeListsFrom (const KwPropertySet& other);
    void readFoldedImages();
    bool readPairs (juce::InputStream& buffered);

    JUCE_LEAK_DETECTOR (KwPropertySet)
};
