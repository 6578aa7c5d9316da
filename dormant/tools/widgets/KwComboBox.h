#pragma once

#include "dormant/tools/widgets/KwComboBoxLookAndFeel.h"
#include "widgets/KwUpdateComponent.h"

#include <memory>

/** Where a combo box's pop-up menu may lie so that it is at most maxMenuHeight high: a band of the
    top-level component's full width beside the box (below it when there is room for the whole
    menu or when there is more room below than above, else above), so that the menu's parent area
    (the band less the menu border) starts at the box's edge and is maxMenuHeight + 24 high, the
    framework keeping 24 pixels of it free. Where the top-level component is shorter, the band
    stops at its edge and the menu scrolls sooner.

    @param box          the box in the top-level component's coordinates
    @param topLevel     the top-level component's local bounds
    @param menuBorder   the look-and-feel's pop-up menu border
    @param maxMenuHeight the menu's height limit
*/
juce::Rectangle<int> comboPopupHostArea (juce::Rectangle<int> box, juce::Rectangle<int> topLevel,
                                         int menuBorder, int maxMenuHeight);

/** The kit's dark drop-down list for choosing a typeface: items are font names, the box shows the
    chosen name in that font (17 pixels), and its menu shows each name in its own font.

    Items are chosen with the framework box's own setSelectedId (or setSelectedItemIndex, the menu,
    the keys): whatever chooses one shows its text in a font of that name, 17 high (an empty text in
    the default sans-serif family). A change is announced only when an item was selected before it
    (the first selection after construction is never announced); the framework box announces
    nothing when the id is current and its text shown.

    The box owns its KwComboBoxLookAndFeel (fontPreviewMode on) and lets go of it before it goes.
    Its menu is one column, at least as wide as the box, with the box's height limited to 12 .. 24
    as item height, and at most maxPopupHeight (250) pixels high: longer lists scroll. The menu is
    laid inside a transparent band of the box's top-level component (see comboPopupHostArea);
    a box without a top-level parent shows the framework's menu on the desktop.

    Message thread only.
*/
class KwComboBox : public juce::ComboBox,
                   public KwUpdateComponent
{
public:
    static constexpr int maxPopupHeight = 250;

    explicit KwComboBox (const juce::String& name);
    ~KwComboBox() override;

    /** Shows the menu with the height limit. */
    void showPopup() override;

    /** Up and down keys choose the previous and next enabled item through setSelectedId. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Announces a change to the listeners, unless it was the first selection (see the class notes). */
    void handleAsyncUpdate() override;

    KwComboBoxLookAndFeel& getComboLookAndFeel() noexcept { return *lookAndFeel; }

    /** The box's text label (the framework box's only child). */
    juce::Label* getTextLabel() const;

    /** The band the open menu lies in, or null while closed (or when shown on the desktop). */
    juce::Component* getPopupHost() const noexcept { return popupHost.getComponent(); }

private:
    class NameLabel;
    class NamingLookAndFeel;

    /** The text label's text changed, inside a selection and before the framework box stores the
        new id: shows the text in its own font and decides whether the change is announced.
    */
    void textLabelChanged (juce::Label& textLabel);
    void popupFinished (int result);
    void removePopupHost();
    void selectNeighbour (int delta);

    std::unique_ptr<KwComboBoxLookAndFeel> lookAndFeel;
    // Owned: deleted by removePopupHost, unless a kit top-level component has deleted it already.
    juce::Component::SafePointer<juce::Component> popupHost;
    bool announceChange = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwComboBox)
};
