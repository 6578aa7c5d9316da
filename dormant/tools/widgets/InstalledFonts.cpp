#include "dormant/tools/widgets/InstalledFonts.h"

namespace InstalledFonts
{
    const juce::StringArray& getTypefaceNames()
    {
        static const juce::StringArray names = juce::Font::findAllTypefaceNames();
        return names;
    }

    juce::Font findByName (const juce::String& name, float height)
    {
        for (const auto& family : getTypefaceNames())
            if (family.equalsIgnoreCase (name))
                return juce::Font (family, height, juce::Font::plain);
        return juce::Font (height);
    }
}
