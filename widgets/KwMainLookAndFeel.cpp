/*
 * Draws and sizes tooltips and passes menu items, menu windows and the alert bell on to helpers.
 * Size and drawing of a tooltip both go through layoutTooltipText, so the text wraps the same way
 * in the box as it did when the box was measured. The class holds no state of its own.
 */
#include "widgets/KwMainLookAndFeel.h"

#include "widgets/AlertBell.h"
#include "widgets/KwClosedWindowRepainter.h"
#include "widgets/KwPopupMenuItemDrawing.h"
#include "widgets/KwWorkspaceController.h"

void KwMainLookAndFeel::playAlertSound()
{
    // The controller is looked up on each call and not stored, so a ring before it exists or after
    // it is gone does nothing.
    if (auto* controller = KwWorkspaceController::getInstance())
        if (controller->isAlertFlagSet())
            AlertBell::ring();
}

juce::TextLayout KwMainLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 13.0f), colour);

    juce::TextLayout layout;
    layout.createLayout (s, 300.0f);
    return layout;
}

juce::Point<int> KwMainLookAndFeel::getTooltipSize (const juce::String& text)
{
    const auto layout = layoutTooltipText (text, juce::Colours::white);
    // The colour passed above has no effect on the size. A layout of 120.6 by 16.4 gives a box of
    // 128 by 24.
    return { (int) (layout.getWidth() + 8.0f), (int) (layout.getHeight() + 8.0f) };
}

juce::Rectangle<int> KwMainLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto size = getTooltipSize (tipText);
    const int w = size.x, h = size.y;
    // The box goes to the side of the pointer that faces the middle of the area. For an area of
    // 1000 by 800 at the origin, a pointer at (900, 100) and a box of 128 by 24, x is 900 - 140 =
    // 760 and y is 106. constrainedWithin then shifts a box that still sticks out, and shrinks one
    // larger than the area.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void KwMainLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (66, 66, 66));
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, width, height, 1);
    layoutTooltipText (text, juce::Colours::white).draw (g, juce::Rectangle<float> (4.0f, 3.0f, (float) width, (float) height));
}

void KwMainLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The empty last argument is a default-constructed style, so no highlight or text colour is
    // chosen here.
    drawKwPopupMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                         shortcutKeyText, icon, textColour, {});
}

void KwMainLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    KwClosedWindowRepainter::watch (window);
}
