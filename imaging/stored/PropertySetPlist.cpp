#include "imaging/stored/KwPropertySet.h"

#include "imaging/stored/ImagePropertyPayload.h"

namespace
{
    juce::String indexedKey (const char* stem, int index)
    {
        return juce::String (stem) + juce::String (index);
    }
}

std::unique_ptr<juce::XmlElement> KwPropertySet::createPlistXml() const
{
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
            images[i]->writeToPropertySet (copy, indexedKey ("propertyImage", (int) i), false);
            copy.setStringValue (indexedKey ("propertyPath", (int) i), imagePaths[(int) i]);
        }
    }

    if (! alphaImages.empty())
    {
        copy.setIntValue ("propertyAlphaImageCount", (int) alphaImages.size());

        for (size_t i = 0; i < alphaImages.size(); ++i)
        {
            alphaImages[i]->writeToPropertySet (copy, indexedKey ("propertyAlphaImage", (int) i), false);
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

            const auto [position, added] = pairIndex.try_emplace (key, pairs.size());

            if (added)
                pairs.push_back ({ key, value });
            else
                pairs[position->second].value = value;
        }

        pictureBudget = budget;
    }

    if (! plist.hasDictionary)
        return false;

    readFoldedImages (*budget);
    return true;
}

bool KwPropertySet::loadFromPlistText (const juce::String& text, std::shared_ptr<StoredPictureBudget> budget)
{
    const auto plist = XmlText::readPlist (text);
    return plist.has_value() && loadFromPlist (*plist, std::move (budget));
}

bool KwPropertySet::loadFromPlistFile (const juce::File& file)
{
    const auto plist = XmlText::readPlistFile (file);
    return plist.has_value() && loadFromPlist (*plist);
}

void KwPropertySet::readFoldedImages (StoredPictureBudget& budget)
{
    juce::StringArray pathKeys;

    // A stored count is hostile: the loops end at the first index without a stored picture.
    const int imageCount = getIntValue ("propertyImageCount", 0);

    for (int i = 0; i < imageCount; ++i)
    {
        auto image = createFromPropertySet<KwImageRgbaBytes> (*this, indexedKey ("propertyImage", i), budget);

        if (image == nullptr)
            break;

        const auto pathKey = indexedKey ("propertyPath", i);
        addImage (image.get(), getValue (pathKey));
        pathKeys.add (pathKey);
    }

    const int maskCount = getIntValue ("propertyAlphaImageCount", 0);

    for (int i = 0; i < maskCount; ++i)
    {
        auto mask = createFromPropertySet<KwImageAlphaByte> (*this, indexedKey ("propertyAlphaImage", i), budget);

        if (mask == nullptr)
            break;

        const auto pathKey = indexedKey ("propertyAlphaPath", i);
        addAlphaImage (mask.get(), getValue (pathKey));
        pathKeys.add (pathKey);
    }

    removeKeys (pathKeys);
}
