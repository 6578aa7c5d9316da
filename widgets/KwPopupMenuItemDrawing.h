#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the two main look-and-feels differ in drawing a pop-up menu item. */
struct KwPopupMenuItemStyle
{
    /** When set, a highlighted item fills its whole area with this colour (else the area reduced
        by 1 with the menu's highlighted background colour, and the highlighted text colour). */
    juce::Colour highlightFill;
    bool useHighlightFill = false;

    /** When set, every item's text is drawn in this colour, whatever the item supplies. */
    juce::Colour fixedTextColour;
    bool useFixedTextColour = false;
};

/** The kit's pop-up menu item: a two-tone separator line, or a left border of (h x 5) / 4 holding
    the icon or the tick, the text fitted centred-left on one line, the shortcut text centred-right
    and a sub-menu triangle. Arguments as the framework's LookAndFeel::drawPopupMenuItem.
*/
void drawKwPopupMenuItem (juce::LookAndFeel& lookAndFeel, juce::Graphics& g, const juce::Rectangle<int>& area,
                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                          const juce::String& text, const juce::String& shortcutKeyText,
                          const juce::Drawable* icon, const juce::Colour* textColour,
                          const KwPopupMenuItemStyle& style);
