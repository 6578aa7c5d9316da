/*
 * Draws pop-up menu items in the font their text names, by passing that font to the framework's
 * own item drawing through currentItemFont instead of laying out the text here.
 */
#include "dormant/tools/widgets/KwBubbleLookAndFeel.h"

#include "dormant/tools/widgets/InstalledFonts.h"

void KwBubbleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                             bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The framework's drawing asks getPopupMenuFont for the item's font.
    currentItemFont = itemFont (text);
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
    // Cleared so that later getPopupMenuFont calls outside item drawing get the framework's menu
    // font again.
    currentItemFont.reset();
}

juce::Font KwBubbleLookAndFeel::getPopupMenuFont()
{
    return currentItemFont.has_value() ? *currentItemFont : juce::LookAndFeel_V2::getPopupMenuFont();
}

juce::Font KwBubbleLookAndFeel::itemFont (const juce::String& text)
{
    // Text that matches no family still yields a usable font of the same height.
    return InstalledFonts::findByName (text, itemFontHeight);
}
