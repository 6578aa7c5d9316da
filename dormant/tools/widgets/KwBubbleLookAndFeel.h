#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The look-and-feel the speech-bubble item gives its controls: the framework's LookAndFeel_V2,
    colours included, except that pop-up menu items are drawn in the installed font that their text
    names (15 pixels high, limited to the item's height / 1.3 as the framework limits it), and in
    the default font when no installed font has that name. Message thread only.
*/
class KwBubbleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    KwBubbleLookAndFeel() = default;

    /** The height an item's own font is asked for before the item's height limits it. */
    static constexpr float itemFontHeight = 15.0f;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    /** The font an item with this text is drawn in before the item's height limits it. */
    static juce::Font itemFont (const juce::String& text);

    /** The item's own font while an item is drawn, else the framework's menu font. */
    juce::Font getPopupMenuFont() override;

private:
    std::optional<juce::Font> currentItemFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBubbleLookAndFeel)
};
