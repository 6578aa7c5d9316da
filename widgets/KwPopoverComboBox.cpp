/*
 * Offers a list of choices in a call-out box opened for a target component. Items are appended
 * first, with a button each; showPopover lays the buttons out in a scrolling column and opens the
 * box around it. A click goes to buttonClicked, which closes the box and reports the index, while
 * a close that starts in the box arrives in controlChanged and is reported as a dismissal. A
 * non-null callOutBox means the list is open. Buttons and labels live in items and are reused by
 * later openings.
 */
#include "widgets/KwPopoverComboBox.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwWorkspaceController.h"

KwPopoverComboBox::KwPopoverComboBox (const juce::String& name, int width, int maxHeight, bool onlyVertical)
    : KwComponent (name), popoverWidth (width), maxPopoverHeight (maxHeight), verticalOnly (onlyVertical)
{
}

KwPopoverComboBox::~KwPopoverComboBox()
{
    deleteCallOutBox();
    deleteOwnedChildren();
    // Members go in reverse order: the viewport and content let go of the rows and separators
    // (removed, not deleted) before the items and separators themselves are deleted.
    if (scroller != nullptr)
        scroller->setViewedComponent (nullptr, false);
    if (content != nullptr)
        content->removeAllChildren();
}

juce::Button* KwPopoverComboBox::getRowButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) items.size()) ? items[(size_t) index].button.get() : nullptr;
}

void KwPopoverComboBox::addItem (const juce::String& text)
{
    appendItem (text, KwDialogArtwork::popoverRowHighlight(), false);
}

void KwPopoverComboBox::addItemWithImage (const juce::String& text, const juce::Image& image)
{
    appendItem (text, image, true);
}

// The button's name is its index, "0" for the first item, and buttonClicked turns it back into a
// number; removing or reordering items would break that link. An item added while the list is open
// gets its row at the next showPopover.
void KwPopoverComboBox::appendItem (const juce::String& text, const juce::Image& image, bool withOwnImage)
{
    Item item;
    item.text = text;
    item.button = std::make_unique<KwImageButton> (juce::String ((int) items.size()));
    // An item's own picture keeps its proportions and is slightly dimmed at rest. The shared
    // highlight is stretched over the row and has opacity 0 until the mouse is over it.
    if (withOwnImage)
        item.button->setImages (false, true, true,
                                image, 0.9f, juce::Colours::transparentBlack,
                                image, 1.0f, juce::Colours::transparentBlack,
                                image, 1.0f, juce::Colours::transparentBlack);
    else
        item.button->setImages (false, true, false,
                                image, 0.0f, juce::Colours::transparentBlack,
                                image, 1.0f, juce::Colours::transparentBlack,
                                image, 1.0f, juce::Colours::transparentBlack);
    item.button->addListener (this);
    items.push_back (std::move (item));
}

// Matches by text: duplicates all change, and an unknown text changes nothing.
void KwPopoverComboBox::setItemEnabled (const juce::String& text, bool enabled)
{
    for (auto& item : items)
        if (item.text == text)
            item.button->setEnabled (enabled);
}

void KwPopoverComboBox::showPopover (juce::Component* target)
{
    if (target == nullptr || callOutBox != nullptr)
        return;

    // With a rowHeight of 30, say, five items give 5 * 33 = 165; a maximum of 100 then limits the
    // viewport to 100 and the rest scrolls.
    const int stride = rowHeight + 3;
    const int contentHeight = stride * (int) items.size();

    if (scroller == nullptr)
    {
        scroller = std::make_unique<juce::Viewport> ("KwPopoverComponentScroller");
        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (10);
        scroller->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        content = std::make_unique<juce::Component> ("KwLayoutComponentScrollerInsideComponent");
        scroller->setViewedComponent (content.get(), false);
    }
    scroller->setBounds (0, 0, popoverWidth, juce::jmin (maxPopoverHeight, contentHeight));
    // Takes the old rows out without deleting them, as they belong to items; the separators are
    // made anew.
    content->removeAllChildren();
    separators.clear();
    content->setSize (popoverWidth, contentHeight);

    const auto separator = KwDialogArtwork::popoverSeparator();
    int y = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto& item = items[i];
        content->addAndMakeVisible (*item.button);
        item.button->setBounds (0, y, content->getWidth(), rowHeight);

        // Made once per item and kept as a child of its button, so it moves with the row and lets
        // clicks through to it.
        if (item.label == nullptr)
        {
            item.label = std::make_unique<juce::Label> ("popovercomboBoxLabel" + juce::String ((int) i), item.text);
            item.label->setFont (juce::Font (14.0f, juce::Font::plain));
            item.label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
            item.label->setJustificationType (juce::Justification::centred);
            item.label->setInterceptsMouseClicks (false, false);
            item.button->addAndMakeVisible (*item.label);
            setBoundsExpression (*item.label, "0, 0, left + parent.width, top + parent.height");
        }

        auto line = std::make_unique<KwImageComponent> (juce::String());
        line->setImage (separator, juce::RectanglePlacement::stretchToFit);
        line->setInterceptsMouseClicks (false, false);
        content->addAndMakeVisible (*line);
        // Lies in the 3-pixel gap under the row: with a rowHeight of 30, row 0 ends at 30, the
        // line starts at 31 and row 1 at 33.
        line->setBounds (3, y + rowHeight + 1, content->getWidth() - 6, separator.getHeight() / 2);
        separators.push_back (std::move (line));

        y += stride;
    }

    auto* controller = KwWorkspaceController::getInstance();
    juce::Component* parent = controller != nullptr ? controller->getMainWindowComponent() : nullptr;
    if (parent == nullptr)
        parent = target->getParentComponent();
    // The target's bounds are relative to its own parent, so they are converted to the coordinates
    // of the box's parent, which may be the main window.
    const auto area = parent != nullptr ? parent->getLocalArea (target->getParentComponent(), target->getBounds())
                                        : target->getBounds();

    callOutBox = std::make_unique<KwCallOutBox> (*scroller, area, parent, verticalOnly);
    callOutBox->receiver = this;

    if (controller != nullptr)
        controller->beginModal (callOutBox.get(), false);
}

void KwPopoverComboBox::buttonClicked (juce::Button* button)
{
    const int index = button->getName().getIntValue();

    // Close first: the owner may delete this combo box when it hears the choice.
    closePopover();
    if (callback != nullptr)
        callback->popoverItemChosen (this, index);
}

void KwPopoverComboBox::closePopover()
{
    deleteCallOutBox();
}

void KwPopoverComboBox::deleteCallOutBox()
{
    if (callOutBox == nullptr)
        return;
    // The box only borrows the viewport: deleting it removes the list, whose rows stay with
    // their items (the pressed row is not deleted under its own click).
    auto box = std::move (callOutBox);
    // The member is already null and the receiver is cleared here, so the close request below is
    // not reported as a dismissal. A box that has already been asked to close is not asked again.
    box->receiver = nullptr;
    if (! box->isCloseRequested())
        box->requestClose();
    box.reset();
}

void KwPopoverComboBox::controlChanged (juce::Component* sender)
{
    // Ignores a sender other than the open box.
    if (sender != callOutBox.get())
        return;
    deleteCallOutBox();
    if (callback != nullptr)
        callback->popoverDismissed (this);
}
