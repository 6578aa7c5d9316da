/*
 * Paints one menu row in the row's own coordinates, with the origin moved to its top left corner.
 * A separator is drawn and ends the work early. Otherwise the highlight goes down first, then the
 * text colour, opacity and font are settled, because the tick, text, shortcut and arrow drawn
 * afterwards take them from the graphics context.
 */
#include "widgets/KwPopupMenuItemDrawing.h"

void drawKwPopupMenuItem (juce::LookAndFeel& lf, juce::Graphics& g, const juce::Rectangle<int>& area,
                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                          const juce::String& text, const juce::String& shortcutKeyText,
                          const juce::Drawable* icon, const juce::Colour* textColour,
                          const KwPopupMenuItemStyle& style)
{
    // Undoes the origin, colour and font changes on both ways out, including the early return for
    // separators.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (area.getPosition());

    const int w = area.getWidth();
    const int h = area.getHeight();
    const float hh = (float) h / 2.0f;

    if (isSeparator)
    {
        g.setColour (juce::Colour (0x33000000));
        g.drawLine (5.5f, hh, (float) w - 5.5f, hh);
        g.setColour (juce::Colour (0x66ffffff));
        g.drawLine (5.5f, hh + 1.0f, (float) w - 5.5f, hh + 1.0f);
        return;
    }

    auto colour = textColour != nullptr ? *textColour : lf.findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        if (style.useHighlightFill)
        {
            g.setColour (style.highlightFill);
            g.fillRect (0, 0, w, h);
        }
        else
        {
            g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (1, 1, w - 2, h - 2);
            colour = lf.findColour (juce::PopupMenu::highlightedTextColourId);
        }
    }

    // Comes after the highlight so that it overrides the highlighted text colour as well as the
    // item's own.
    if (style.useFixedTextColour)
        colour = style.fixedTextColour;

    // The opacity has to follow setColour, which would replace it.
    g.setColour (colour);
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = lf.getPopupMenuFont();
    // Caps the font to the row: a row 26 high allows at most 20, and smaller fonts keep their
    // size.
    const float maxFontHeight = (float) h / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    const int leftBorder = (h * 5) / 4;

    if (icon != nullptr)
    {
        auto inner = juce::Rectangle<int> (0, 0, w, h).reduced (1);
        // For h = 24 the strip is 27 wide and 22 high, leaving 21 x 16 for the icon, inside the
        // 30-pixel left border. Smaller icons are not enlarged.
        auto iconArea = inner.removeFromLeft ((inner.getHeight() * 5) / 4).reduced (3).toFloat();
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const float ascent = font.getAscent();
        auto tick = lf.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (2.0f, hh - ascent / 2.0f, (float) (leftBorder - 4), ascent, true));
    }

    g.drawFittedText (text, leftBorder, 0, w - leftBorder - 4, h, juce::Justification::centredLeft, 1, 0.7f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, leftBorder, 0, w - leftBorder - 8, h, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        const float a = 0.6f * lf.getPopupMenuFont().getAscent();
        const float x = (float) w - 0.6f * (float) h;
        juce::Path arrow;
        arrow.addTriangle (x, hh - a / 2.0f, x, hh + a / 2.0f, x + 0.6f * a, hh);
        g.fillPath (arrow);
    }
}
