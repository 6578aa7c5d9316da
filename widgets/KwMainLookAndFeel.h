#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel of everything inside the workspace controller: tooltips (grey boxes with a
    white frame and bold white text), pop-up menu items, and the alert sound, which plays only while
    the workspace controller's alert flag is set. Everything else is the framework's version-2
    drawing; no colours are set.
*/
class KwMainLookAndFeel : public juce::LookAndFeel_V2
{
public:
    KwMainLookAndFeel() = default;

    /** Rings the display's bell (AlertBell) when a workspace controller is registered and its alert
        flag is set; silent otherwise. The framework calls it for a click outside a modal component
        that does not handle such clicks itself (an alert, the naming dialog).
    */
    void playAlertSound() override;

    /** Width and height of the tooltip box for text: the laid-out text plus 8 on each axis (truncated). */
    static juce::Point<int> getTooltipSize (const juce::String& text);

    /** The tooltip text laid out: bold 13-pixel default sans-serif, left-justified, wrapped at 300. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** A menu window about to open: what it covers is repainted once it closes (KwClosedWindowRepainter). */
    void preparePopupMenuWindow (juce::Component& window) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwMainLookAndFeel)
};
