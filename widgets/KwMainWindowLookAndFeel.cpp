/*
 * Paints bubbles, the menu bar and pop-up menus in dark greys with light text. The bar and the
 * menu items share menuTextColour. An open title in the bar has the same grey, 64, as the menu
 * background, so the two look joined, and the highlighted item uses the lighter 94. No state is
 * kept between calls.
 */
#include "widgets/KwMainWindowLookAndFeel.h"

#include "widgets/KwClosedWindowRepainter.h"
#include "widgets/KwPopupMenuItemDrawing.h"

namespace
{
    const juce::Colour menuTextColour (245, 245, 245);
}

void KwMainWindowLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                          const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The third-last argument's area must include the tip for the arrow to reach it; the tip is
    // given as a 1 by 1 rectangle because getUnion ignores an empty one. The arrow base shrinks
    // with the body: 100 by 40 gives min(15, 20, 8) = 8.
    p.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)), tip, 5.0f,
                 juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));

    g.setColour (juce::Colour (58, 58, 58));
    g.fillPath (p);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (p, juce::PathStrokeType (2.0f));
}

void KwMainWindowLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (juce::Colour (40, 40, 40));
}

void KwMainWindowLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                               const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                               bool, juce::MenuBarComponent& menuBar)
{
    if (! menuBar.isEnabled())
    {
        // A disabled bar uses its own text colour at half opacity and shows no highlight, even
        // under the mouse.
        g.setColour (menuBar.findColour (juce::PopupMenu::textColourId).withMultipliedAlpha (0.5f));
    }
    else
    {
        // isMenuOpen keeps the title lit while the mouse is down in its menu.
        if (isMenuOpen || isMouseOverItem)
        {
            g.setColour (juce::Colour (64, 64, 64));
            g.fillRect (0, 0, width, height);
        }
        g.setColour (menuTextColour);
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    // Stays on one line and may be squeezed to 70 percent of its width before it is cut short.
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void KwMainWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (64, 64, 64));
}

void KwMainWindowLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                 const juce::String& text, const juce::String& shortcutKeyText,
                                                 const juce::Drawable* icon, const juce::Colour* textColour)
{
    KwPopupMenuItemStyle style;
    style.highlightFill = juce::Colour (94, 94, 94);
    // Each colour in the style has its own use flag, so a colour and its flag have to be set
    // together.
    style.useHighlightFill = true;
    style.fixedTextColour = menuTextColour;
    style.useFixedTextColour = true;
    drawKwPopupMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                         shortcutKeyText, icon, textColour, style);
}

void KwMainWindowLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    KwClosedWindowRepainter::watch (window);
}
