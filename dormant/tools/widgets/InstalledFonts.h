#pragma once

#include <juce_graphics/juce_graphics.h>

/** The installed fonts as the font menus show them: one entry per typeface family, in the order
    the framework lists them (fontconfig on Linux). The list is read the first time it is needed and
    kept until the process ends. Message thread only.
*/
namespace InstalledFonts
{
    /** The typeface family names. */
    const juce::StringArray& getTypefaceNames();

    /** The first installed family whose name equals name, ignoring case, at height (plain style);
        the framework's default sans-serif font at height when none does.
    */
    juce::Font findByName (const juce::String& name, float height);

    /** True when the family (plain style) has a glyph of its own for every character of text that
        is not white space. A symbol or dingbat font has none for letters: the framework would lay
        its "missing" glyph out in their place, often an empty one, so nothing would be drawn.
        Loads the typeface.
    */
    bool drawsCharacters (const juce::String& family, const juce::String& text);
}
