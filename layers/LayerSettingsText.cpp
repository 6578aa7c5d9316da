/*
 * Converts a property set to plist XML text and back. Reading parses the whole text first and
 * touches the set only once that has succeeded, so a failure leaves it unchanged.
 */
#include "layers/LayerSettingsText.h"

namespace LayerSettingsText
{
    juce::String toPlistText (const KwPropertySet& set)
    {
        std::unique_ptr<juce::XmlElement> xml (set.createPlistXml());

        if (xml == nullptr)
            return {};

        return xml->toString();
    }

    bool fromPlistText (const juce::String& text, KwPropertySet& set, std::shared_ptr<StoredPictureBudget> budget)
    {
        const auto plist = XmlText::readPlist (text);

        if (! plist.has_value())
            return false;

        set.loadFromPlist (*plist, std::move (budget));
        return true;
    }
}
