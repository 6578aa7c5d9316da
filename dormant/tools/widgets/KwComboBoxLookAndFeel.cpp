/*
 * Draws the box, its menu and its speech bubble, and sizes the menu rows. The framework measures a
 * row with getIdealPopupMenuItemSize and draws it with drawPopupMenuItem; both hold the font to
 * the row height divided by 1.3, so a change to one needs the same change in the other. Widths are
 * measured in plainFont even when fontPreviewMode draws the row in another font, so a wide name
 * relies on the squeezing in drawPopupMenuItem.
 */
#include "dormant/tools/widgets/KwComboBoxLookAndFeel.h"

#include "dormant/tools/widgets/InstalledFonts.h"

juce::Font KwComboBoxLookAndFeel::plainFont()
{
    return juce::Font (13.0f);
}

void KwComboBoxLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                                        const juce::Rectangle<float>& body)
{
    // A body of 100 by 30 gives min (15, 20, 6) = 6, so the arrow stays narrow on a small bubble.
    const float arrowBase = juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);
    juce::Path path;
    path.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)),
                    tip, 5.0f, arrowBase);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId, false));
    g.fillPath (path);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

void KwComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font KwComboBoxLookAndFeel::getPopupMenuFont()
{
    return plainFont();
}

void KwComboBoxLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const float hw = (float) width * 0.5f;
    // At height 20 the up arrow has its base at y 12 and its tip at 6, the down arrow its base at
    // 6 and its tip at 12; both are 12 wide whatever the width.
    const float arrowW = (float) height * 0.3f;
    const float y1 = (float) height * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = (float) height * (isScrollUpArrow ? 0.3f : 0.6f);

    juce::Path p;
    p.addTriangle (hw - arrowW, y1, hw + arrowW, y1, hw, y2);
    g.setColour (juce::Colour (0, 255, 255));
    g.fillPath (p);
}

void KwComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                       int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // A row height of 12 allows 9.2, so the 13-point font is shrunk before measuring; 24 allows
    // 18.5 and leaves it. Without a standard height the row is 13 * 1.3, rounded to 17.
    if (standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
        font.setHeight ((float) standardHeight / 1.3f);
    idealHeight = standardHeight > 0 ? standardHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void KwComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                               bool hasSubMenu, const juce::String& text, const juce::String&,
                                               const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Each removeFromTop shortens r, so the two lines touch: in a row 12 high the dark one is
        // at 5 and the light one at 6.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId));
    }
    // Must follow setColour, which would replace the opacity. It fades the tick, the arrow and the
    // text, which share this colour.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = fontPreviewMode ? InstalledFonts::findByName (text, juce::Font().getHeight()) : getPopupMenuFont();
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (juce::jlimit (0.1f, 10000.0f, maxFontHeight));
    g.setFont (font);

    // The column is taken off even without an icon or tick, so that the texts line up: a row 24
    // high leaves r 22 high and a column 27 wide.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // Cutting the strip off r also keeps the text clear of the arrow. The plain menu font sets
        // the arrow's size, so it doesn't vary with the preview font.
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const float x = (float) r.removeFromRight ((int) arrowH).getX();
        const float halfH = (float) r.getCentreY();
        juce::Path p;
        p.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (p);
    }

    r.removeFromRight (3);
    // One line only, squeezed to no less than 70 percent of its width before it is cut short.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.7f);
}

void KwComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                          int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    if (! box.isEnabled())
        return;

    const float bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
    juce::Path arrows;
    // In a 20 by 20 button at the origin the upper triangle has its tip at (10, 5) and its base at
    // y 9, the lower its base at y 11 and its tip at (10, 15).
    arrows.addTriangle (bx + bw * 0.5f, by + bh * 0.24999999f, bx + bw * 0.7f, by + bh * 0.45f, bx + bw * 0.3f, by + bh * 0.45f);
    arrows.addTriangle (bx + bw * 0.5f, by + bh * 0.75f, bx + bw * 0.7f, by + bh * 0.55f, bx + bw * 0.3f, by + bh * 0.55f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrows);
}

juce::Font KwComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return plainFont();
}

juce::Label* KwComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return new juce::Label (juce::String(), juce::String());
}

void KwComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A box of 120 by 24 gets a label from x 1 to 100, which leaves the right end for the arrows.
    label.setBounds (1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}
