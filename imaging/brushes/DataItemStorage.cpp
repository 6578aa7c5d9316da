/*
 * Moves the painting items' values in and out of property sets: a child set travels as one line of
 * plist XML inside its parent, and single numbers are narrowed to floats or bytes. A child set
 * that cannot be read comes back as nothing, so the caller can keep the values it had.
 */
#include "imaging/brushes/DataItemStorage.h"

#include "imaging/stored/XmlText.h"

#include <cmath>

void DataItemStorage::storeChildSet (KwPropertySet& parent, const juce::String& key, const KwPropertySet& child)
{
    const auto xml = child.createPlistXml();
    parent.setStringValue (key, xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

std::optional<KwPropertySet> DataItemStorage::readChildSet (const KwPropertySet& parent, const juce::String& key)
{
    if (! parent.containsKey (key))
        return std::nullopt;

    const auto plist = XmlText::readPlist (parent.getValue (key));

    if (! plist.has_value())
        return std::nullopt;

    KwPropertySet child;
    child.loadFromPlist (*plist, parent.getPictureBudget());
    return child;
}

void DataItemStorage::setDouble (KwPropertySet& set, const juce::String& key, double value)
{
    set.setStringValue (key, KwPropertySet::formatDouble (value));
}

float DataItemStorage::getFloat (const KwPropertySet& set, const juce::String& key, float defaultValue)
{
    return static_cast<float> (set.getDoubleValue (key, static_cast<double> (defaultValue)));
}

std::uint8_t DataItemStorage::getByte (const KwPropertySet& set, const juce::String& key, int defaultValue)
{
    // The mask wraps instead of clamping: 300 gives 44 and -1 gives 255.
    return static_cast<std::uint8_t> (set.getIntValue (key, defaultValue) & 0xff);
}

std::uint8_t DataItemStorage::getByteFromDouble (const KwPropertySet& set, const juce::String& key, double defaultValue)
{
    const double v = std::trunc (set.getDoubleValue (key, defaultValue));

    // The test is negated so that NaN fails it too; casting NaN or an out-of-range double to int
    // is undefined.
    if (! (v > -2147483648.0 && v < 2147483648.0))
        return 0;

    return static_cast<std::uint8_t> (static_cast<int> (v) & 0xff);
}
