/*
 * Turns a property set into a plist tree and fills a set from a plist, with pictures carried as
 * text in ordinary pairs. Writing works on a copy: pictures and paths are added to it under
 * numbered keys, then its pairs become alternating key and string elements. Reading replaces the
 * pairs first and then looks through them for pictures, which are listed undecoded against a
 * shared budget. In both directions a picture and its path belong together by having the same
 * index in two parallel lists.
 */
#include "imaging/stored/KwPropertySet.h"

#include "imaging/stored/ImagePropertyPayload.h"

#include <unordered_set>

namespace
{
    // Stem "propertyImage" and index 2 give "propertyImage2"; a picture's text is looked up under
    // that name with "_data" added.
    juce::String indexedKey (const char* stem, int index)
    {
        return juce::String (stem) + juce::String (index);
    }

    /** Stores a listed picture under baseKey: the picture when it was read or made, else the
        text it would be read from. */
    template <class Listed>
    void writeListed (KwPropertySet& set, const juce::String& baseKey, const Listed& listed)
    {
        if (listed.picture != nullptr)
            listed.picture->writeToPropertySet (set, baseKey, false);
        else if (listed.folded != nullptr)
            set.setStringValue (baseKey + "_data", listed.folded->getStoredText());
    }

    /** Lists the pictures folded into a set's pairs (see KwPropertySet::loadFromPlist): none is
        decoded here.
        @returns the path keys to remove
    */
    template <class Image, class Listed>
    juce::StringArray listFolded (const KwPropertySet& set, const char* countKey, const char* dataStem, const char* pathStem,
                                  std::vector<Listed>& list, juce::StringArray& paths,
                                  const std::shared_ptr<StoredPictureBudget>& budget)
    {
        juce::StringArray pathKeys;
        // Seeded with the paths listed before the call, so none of them gets a second picture.
        std::unordered_set<juce::String> listed (paths.begin(), paths.end());

        // A stored count is hostile: the loop ends at the first index without a stored picture.
        const int count = set.getIntValue (countKey, 0);

        // With a count of 5 but texts only at 0, 1 and 3, the loop ends at index 2: two path keys
        // are returned and the picture at 3 is not reached.
        for (int i = 0; i < count; ++i)
        {
            const auto text = set.getValue (indexedKey (dataStem, i) + "_data");

            if (text.isEmpty())
                break;

            const auto pathKey = indexedKey (pathStem, i);
            const auto path = set.getValue (pathKey);

            // The first picture of a path wins. A later one with the same path is not listed, but
            // its path key is still returned for removal.
            if (listed.insert (path).second)
            {
                // Both lists must grow together, since createPlistXml pairs images[i] with
                // imagePaths[i].
                list.push_back ({ nullptr, std::make_shared<FoldedPicture<Image>> (text, budget) });
                paths.add (path);
            }

            pathKeys.add (pathKey);
        }

        return pathKeys;
    }
}

std::unique_ptr<juce::XmlElement> KwPropertySet::createPlistXml() const
{
    // The picture keys go into a copy, so that writing leaves this set's own pairs as they are.
    KwPropertySet copy = [this]
    {
        const juce::ScopedLock sl (getLock());
        return KwPropertySet (*this);
    }();

    if (! images.empty())
    {
        copy.setIntValue ("propertyImageCount", (int) images.size());

        for (size_t i = 0; i < images.size(); ++i)
        {
            writeListed (copy, indexedKey ("propertyImage", (int) i), images[i]);
            copy.setStringValue (indexedKey ("propertyPath", (int) i), imagePaths[(int) i]);
        }
    }

    if (! alphaImages.empty())
    {
        copy.setIntValue ("propertyAlphaImageCount", (int) alphaImages.size());

        for (size_t i = 0; i < alphaImages.size(); ++i)
        {
            writeListed (copy, indexedKey ("propertyAlphaImage", (int) i), alphaImages[i]);
            copy.setStringValue (indexedKey ("propertyAlphaPath", (int) i), alphaImagePaths[(int) i]);
        }
    }

    const juce::ScopedLock sl (getLock());

    auto plist = std::make_unique<juce::XmlElement> ("plist");
    auto* dict = plist->createNewChildElement ("dict");

    // Appending walks the framework's child list to its end each time; prepending from the last
    // pair backwards builds the same tree in time proportional to the number of pairs.
    for (auto pair = copy.pairs.rbegin(); pair != copy.pairs.rend(); ++pair)
    {
        // The value goes in before its key because each prepended element lands in front of the
        // one before. Pairs a=1, b=2 are inserted as 2, b, 1, a and so read a, 1, b, 2. The
        // dictionary element owns what it is given.
        auto* value = new juce::XmlElement ("string");
        value->addTextElement (pair->value);
        dict->prependChildElement (value);

        auto* key = new juce::XmlElement ("key");
        key->addTextElement (pair->key);
        dict->prependChildElement (key);
    }

    return plist;
}

bool KwPropertySet::loadFromPlist (const XmlText::Plist& plist, std::shared_ptr<StoredPictureBudget> budget)
{
    if (budget == nullptr)
        budget = std::make_shared<StoredPictureBudget>();

    {
        const juce::ScopedLock sl (getLock());
        clear();
        pairs.reserve (plist.pairs.size());

        for (const auto& [key, value] : plist.pairs)
        {
            if (key.isEmpty())
                continue;

            // The index offered is the one a new pair is about to get. For a repeated key nothing
            // is inserted and position holds the earlier index, so a=1, b=2, a=3 ends as a=3, b=2:
            // first place, last value.
            const auto [position, added] = pairIndex.try_emplace (key, pairs.size());

            if (added)
                pairs.push_back ({ key, value });
            else
                pairs[position->second].value = value;
        }

        pictureBudget = budget;
    }

    // clear() has already run here, so this failure does not bring the former pairs back.
    if (! plist.hasDictionary)
        return false;

    readFoldedImages (budget);
    return true;
}

bool KwPropertySet::loadFromPlistText (const juce::String& text, std::shared_ptr<StoredPictureBudget> budget)
{
    const auto plist = XmlText::readPlist (text);
    // A text that does not parse stops at the first operand, before loadFromPlist can clear the
    // set.
    return plist.has_value() && loadFromPlist (*plist, std::move (budget));
}

bool KwPropertySet::loadFromPlistFile (const juce::File& file)
{
    const auto plist = XmlText::readPlistFile (file);
    return plist.has_value() && loadFromPlist (*plist);
}

void KwPropertySet::readFoldedImages (const std::shared_ptr<StoredPictureBudget>& budget)
{
    auto pathKeys = listFolded<KwImageRgbaBytes> (*this, "propertyImageCount", "propertyImage", "propertyPath", images, imagePaths, budget);
    pathKeys.addArray (listFolded<KwImageAlphaByte> (*this, "propertyAlphaImageCount", "propertyAlphaImage", "propertyAlphaPath",
                                                     alphaImages, alphaImagePaths, budget));
    // Removal waits until both lists are read, because listFolded finds the paths through these
    // keys. The paths live on in the path lists, from which createPlistXml writes the keys again.
    removeKeys (pathKeys);
}
