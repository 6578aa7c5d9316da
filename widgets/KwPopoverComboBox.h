#pragma once

#include "widgets/KwCallOutBox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"

#include <memory>
#include <vector>

class KwPopoverComboBox;

/** The owner of a pop-over list. Objects are never deleted through this interface. */
class KwPopoverComboBoxCallback
{
public:
    /** A row was chosen. The call-out box is already closed and deleted; the owner may delete
        the combo box here.
    */
    virtual void popoverItemChosen (KwPopoverComboBox* comboBox, int index) { (void) comboBox; (void) index; }

    /** The box closed without a choice (Escape, hidden). The owner may delete the combo box here. */
    virtual void popoverDismissed (KwPopoverComboBox* comboBox) { (void) comboBox; }

protected:
    ~KwPopoverComboBoxCallback() = default;
};

/** A menu of text choices shown in a KwCallOutBox: rows with a grey highlight under the mouse,
    separated by thin lines, in a vertically scrolling list (a framework viewport, 10-pixel
    vertical bar, scrolled by dragging).

    Ownership: every object has one owner. Each item owns its row button and caption; the combo
    box owns the viewport, the list content and the separators, and the call-out box while it is
    shown. The list content is a plain container, so showing the list only parents the rows there.

    Choosing a row closes and deletes the call-out box first and then tells the owner, so an owner
    that deletes the combo box in popoverItemChosen is safe. The combo box is not added to any
    parent. Message thread only.
*/
class KwPopoverComboBox : public KwComponent,
                          public KwControlChangedCallback,
                          private juce::Button::Listener
{
public:
    /** @param name              component name
        @param popoverWidth      the list's width
        @param maxPopoverHeight  the tallest the list may be; it scrolls beyond that
        @param verticalOnly      place the box only below or above its target
    */
    KwPopoverComboBox (const juce::String& name, int popoverWidth, int maxPopoverHeight, bool verticalOnly);
    ~KwPopoverComboBox() override;

    void setRowHeight (int height) { rowHeight = juce::jmax (1, height); }
    int getRowHeight() const noexcept { return rowHeight; }

    /** Appends a row named with its zero-based index ("0", "1", ...) showing text. */
    virtual void addItem (const juce::String& text);

    /** Appends a row that also shows image (in all three states, opacities 0.9, 1.0, 1.0). */
    virtual void addItemWithImage (const juce::String& text, const juce::Image& image);

    /** Opens the list in a call-out box pointing at target (through the workspace controller's
        main window when there is one, else target's parent). Does nothing while it is shown.
    */
    virtual void showPopover (juce::Component* target);

    /** Enables or disables every row whose text equals text. */
    virtual void setItemEnabled (const juce::String& text, bool enabled);

    /** The box closed without a choice: tells the callback's popoverDismissed. */
    void controlChanged (juce::Component* sender) override;

    /** Closes the box (no choice reported) and deletes it. */
    void closePopover();

    KwPopoverComboBoxCallback* callback = nullptr;   ///< not owned; set by the owner

    KwCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }
    juce::Viewport* getScroller() const noexcept { return scroller.get(); }
    juce::Component* getContent() const noexcept { return content.get(); }
    int getNumItems() const noexcept { return (int) items.size(); }
    juce::Button* getRowButton (int index) const;

private:
    struct Item
    {
        juce::String text;
        std::unique_ptr<KwImageButton> button;
        std::unique_ptr<juce::Label> label;
    };

    void appendItem (const juce::String& text, const juce::Image& image, bool withOwnImage);
    void buttonClicked (juce::Button* button) override;
    void deleteCallOutBox();

    int popoverWidth, maxPopoverHeight;
    bool verticalOnly;
    int rowHeight = 32;
    std::vector<Item> items;
    std::vector<std::unique_ptr<KwImageComponent>> separators;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::Viewport> scroller;
    std::unique_ptr<KwCallOutBox> callOutBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPopoverComboBox)
};
