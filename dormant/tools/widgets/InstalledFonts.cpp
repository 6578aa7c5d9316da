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

    bool drawsCharacters (const juce::String& family, const juce::String& text)
    {
        const juce::Font font (family, 10.0f, juce::Font::plain);
        const auto typeface = font.getTypefacePtr();
        if (typeface == nullptr)
            return false;

        // A character the face does not map gets the face's missing glyph; a code point of the
        // last private-use plane, which no font maps, shows what that glyph looks like here.
        juce::Path missing;
        typeface->getOutlineForGlyph (0x10fffd, missing);

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            if (juce::CharacterFunctions::isWhitespace (c))
                continue;

            juce::Path outline;
            if (! typeface->getOutlineForGlyph ((int) c, outline) || outline.isEmpty() || outline == missing)
                return false;
        }
        return true;
    }
}
