#include "imaging/stored/KwPropertySet.h"

#include "imaging/stored/ImagePropertyPayload.h"

namespace
{
    juce::String indexedKey (const char* stem, int index)
    {
        return juce::String (stem) + juce::String (index);
    }

    /** The next sibling that is an element rather than text. */
    const juce::XmlElement* nextElement (const juce::XmlElement* e) noexcept
    {
        while (e != nullptr && e->isTextElement())
            e = e->getNextElement();

        return e;
    }

    const juce::XmlElement* firstElementIn (const juce::XmlElement& parent) noexcept
    {
        return nextElement (parent.getFirstChildElement());
    }

    const juce::XmlElement* elementAfter (const juce::XmlElement* e) noexcept
    {
        return e != nullptr ? nextElement (e->getNextElement()) : nullptr;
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

    const auto& pairs = copy.getAllProperties();
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        dict->createNewChildElement ("key")->addTextElement (keys[i]);
        dict->createNewChildElement ("string")->addTextElement (values[i]);
    }

    return plist;
}

bool KwPropertySet::loadFromPlistXml (const juce::XmlElement& root)
{
    const juce::ScopedLock sl (getLock());

    auto& pairs = getAllProperties();

    if (pairs.size() > 0)
    {
        pairs.clear();
        propertyChanged();
    }

    const auto* dict = firstElementIn (root);

    if (dict == nullptr)
        return false;

    for (const auto* keyElement = firstElementIn (*dict); keyElement != nullptr;)
    {
        const auto* valueElement = elementAfter (keyElement);
        pairs.set (keyElement->getAllSubText(), valueElement != nullptr ? valueElement->getAllSubText() : juce::String());
        keyElement = elementAfter (valueElement);
    }

    readFoldedImages();

    if (pairs.size() > 0)
        propertyChanged();

    return true;
}

void KwPropertySet::readFoldedImages()
{
    auto& pairs = getAllProperties();

    // A stored count is hostile: the loops end at the first index without a stored picture.
    const int imageCount = getIntValue ("propertyImageCount", 0);

    for (int i = 0; i < imageCount; ++i)
    {
        auto image = createFromPropertySet<KwImageRgbaBytes> (*this, indexedKey ("propertyImage", i));

        if (image == nullptr)
            break;

        const auto pathKey = indexedKey ("propertyPath", i);
        addImage (image.get(), getValue (pathKey));
        pairs.remove (juce::StringRef (pathKey));
    }

    const int maskCount = getIntValue ("propertyAlphaImageCount", 0);

    for (int i = 0; i < maskCount; ++i)
    {
        auto mask = createFromPropertySet<KwImageAlphaByte> (*this, indexedKey ("propertyAlphaImage", i));

        if (mask == nullptr)
            break;

        const auto pathKey = indexedKey ("propertyAlphaPath", i);
        addAlphaImage (mask.get(), getValue (pathKey));
        pairs.remove (juce::StringRef (pathKey));
    }
}
