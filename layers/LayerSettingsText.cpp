#include "layers/LayerSettingsText.h"
#include "imaging/stored/XmlText.h"

namespace LayerSettingsText
{
    juce::String toPlistText (const KwPropertySet& set)
    {
        std::unique_ptr<juce::XmlElement> xml (set.createPlistXml());

        if (xml == nullptr)
            return {};

        return xml->toString();
    }

    bool fromPlistText (const juce::String& text, KwPropertySet& set)
    {
        auto xml = XmlText::parse (text);

        if (xml == nullptr)
            return false;

        set.loadFromPlistXml (*xml);
        return true;
    }
}
