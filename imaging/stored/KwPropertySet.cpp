#include "imaging/stored/KwPropertySet.h"

#include "imaging/stored/ImagePropertyPayload.h"

#include <charconv>

KwPropertySet::KwPropertySet()
    : juce::PropertySet (false)
{
}

KwPropertySet::KwPropertySet (const KwPropertySet& other)
    : juce::PropertySet (other)
{
    takeListsFrom (other);
}

KwPropertySet& KwPropertySet::operator= (const KwPropertySet& other)
{
    if (this == &other)
        return *this;

    images.clear();
    imagePaths.clear();
    alphaImages.clear();
    alphaImagePaths.clear();
    childSets.clear();
    childSetNames.clear();

    takeListsFrom (other);

    // The base assignment copies the pairs, fallback and case flag, then notifies.
    juce::PropertySet::operator= (other);
    return *this;
}

KwPropertySet::~KwPropertySet() = default;

void KwPropertySet::takeListsFrom (const KwPropertySet& other)
{
    images = other.images;  // KwRef copies retain
    imagePaths = other.imagePaths;
    alphaImages = other.alphaImages;
    alphaImagePaths = other.alphaImagePaths;
    childSetNames = other.childSetNames;

    childSets.reserve (other.childSets.size());

    for (auto& child : other.childSets)
        childSets.push_back (std::make_unique<KwPropertySet> (*child));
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
    return juce::String (text, static_cast<std::size_t> (result.ptr - text));
}

//==============================================================================
void KwPropertySet::addChildSet (const KwPropertySet& child, const juce::String& name)
{
    if (childSetNames.contains (name))
        return;

    childSets.push_back (std::make_unique<KwPropertySet> (child));
    childSetNames.add (name);
}

KwPropertySet KwPropertySet::getChildSet (const juce::String& name) const
{
    const int index = childSetNames.indexOf (name);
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
    if (image == nullptr || imagePaths.contains (path))
        return false;

    images.push_back (KwRef<KwImageRgbaBytes>::share (image));
    imagePaths.add (path);
    return true;
}

bool KwPropertySet::addAlphaImage (KwImageAlphaByte* mask, const juce::String& path)
{
    if (mask == nullptr || alphaImagePaths.contains (path))
        return false;

    alphaImages.push_back (KwRef<KwImageAlphaByte>::share (mask));
    alphaImagePaths.add (path);
    return true;
}

KwImageRgbaBytes* KwPropertySet::getImage (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumImages()) ? images[(size_t) index].get() : nullptr;
}

KwImageAlphaByte* KwPropertySet::getAlphaImage (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumAlphaImages()) ? alphaImages[(size_t) index].get() : nullptr;
}

KwImageRgbaBytes* KwPropertySet::findImage (const juce::String& path) const noexcept
{
    return getImage (imagePaths.indexOf (path));
}

KwImageAlphaByte* KwPropertySet::findAlphaImage (const juce::String& path) const noexcept
{
    return getAlphaImage (alphaImagePaths.indexOf (path));
}
