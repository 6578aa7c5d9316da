#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel of the main window: a dark menu bar and dark pop-up menus with light text,
    and dark framework bubbles with a white outline. Everything else is the framework's version-2
    drawing; no colours are set.
*/
class KwMainWindowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    KwMainWindowLookAndFeel() = default;

    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    void drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent& menuBar) override;

    void drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent& menuBar) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** A menu window about to open: what it covers is repainted once it closes (KwClosedWindowRepainter). */
    void preparePopupMenuWindow (juce::Component& window) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwMainWindowLookAndFeel)
};
