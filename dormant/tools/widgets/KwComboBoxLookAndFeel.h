#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The flat dark look of KwComboBox, built on the framework's LookAndFeel_V2.

    The box is a plain fill with two arrow triangles (none when the box or a parent is disabled);
    its text and its menu use a plain 13-point font. The menu has a flat background, cyan scroll
    arrows and items without shortcut text. With fontPreviewMode set, each menu item is drawn in
    the installed font its text names (the default font when none does), limited to the item's
    height / 1.3. Speech bubbles are filled with the bubble's own background colour and outlined
    in white. Message thread only.
*/
class KwComboBoxLookAndFeel : public juce::LookAndFeel_V2
{
public:
    KwComboBoxLookAndFeel() = default;

    /** Menu items drawn in the font their text names. */
    bool fontPreviewMode = false;

    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    /** The plain 13-point font of the box's text and of the menu. */
    static juce::Font plainFont();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwComboBoxLookAndFeel)
};
