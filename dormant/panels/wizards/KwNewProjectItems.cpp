/*
 * Two small controls for choosing a project size: a tile that can be selected and a number that
 * turns into an editor on a click. Both keep their own state and report a finished change by
 * passing themselves to the listener's controlChanged, where the wizard tells them apart by
 * component name. The tile reports when the mouse is released over it. The number needs buildItem
 * before it can be edited; a click then opens the editor, typing is copied into the label, and
 * Return or a focus loss ends the edit through the same method.
 */
#include "dormant/panels/wizards/KwNewProjectItems.h"

#include "dormant/panels/wizards/KwNewProjectWizard.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwLabel.h"

namespace
{
    const juce::Colour tileColour (81, 196, 212);
    const char* const fillExpression = "0, 0, left + parent.width, top + parent.height";
}

KwNewProjectImageSizeButton::KwNewProjectImageSizeButton (const juce::String& caption, KwControlChangedCallback* l)
    : listener (l)
{
    auto* label = addOwnedChild (std::make_unique<juce::Label> ("kwNewProjectImageSizeButtonLabel", caption));
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*label, fillExpression);
}

KwNewProjectImageSizeButton::~KwNewProjectImageSizeButton()
{
    deleteOwnedChildren();
}

// Changes the state without telling the listener, so the wizard can reset all tiles from inside
// its own controlChanged without being called again.
void KwNewProjectImageSizeButton::setSelected (bool shouldBeSelected, bool repaintNow)
{
    selected = shouldBeSelected;
    if (repaintNow)
        repaint();
}

// Counts the right and bottom edges as inside, unlike juce::Rectangle::contains: on a tile 55
// wide, x = 55 still counts.
bool KwNewProjectImageSizeButton::containsInclusive (juce::Point<int> p) const noexcept
{
    return p.x >= 0 && p.x <= getWidth() && p.y >= 0 && p.y <= getHeight();
}

void KwNewProjectImageSizeButton::mouseDown (const juce::MouseEvent&)
{
    if (selected)
        return;
    pressed = true;
    repaint();
}

void KwNewProjectImageSizeButton::mouseDrag (const juce::MouseEvent& e)
{
    if (selected)
        return;
    // Dragging off the tile clears the pressed look and dragging back restores it, so a press can
    // be called off by releasing elsewhere.
    pressed = containsInclusive (e.getPosition());
    repaint();
}

void KwNewProjectImageSizeButton::mouseUp (const juce::MouseEvent& e)
{
    if (selected || ! pressed || ! containsInclusive (e.getPosition()))
    {
        if (! selected)
        {
            pressed = false;
            repaint();
        }
        return;
    }
    // No repaint yet, because pressed changes next and one repaint covers both. The listener is
    // told last, when the tile is already in its final state.
    setSelected (true, false);
    pressed = false;
    repaint();
    if (listener != nullptr)
        listener->controlChanged (this);
}

void KwNewProjectImageSizeButton::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (pressed)
    {
        g.setColour (juce::Colour (80, 80, 80));
        g.fillRect (area);
    }
    if (selected)
    {
        g.setColour (tileColour);
        g.fillRect (area);
    }
    g.setColour (tileColour);
    g.drawRect (area, 3.0f);
}

//==============================================================================
KwNewProjectTextBoxItem::KwNewProjectTextBoxItem (const juce::String& t, KwControlChangedCallback* l)
    : listener (l), text (t)
{
}

KwNewProjectTextBoxItem::~KwNewProjectTextBoxItem()
{
    // The listeners come off while the children still exist; deleteOwnedChildren destroys the
    // editor and label these pointers refer to.
    if (editor != nullptr)
        editor->removeListener (this);
    if (label != nullptr)
        label->removeMouseListener (this);
    deleteOwnedChildren();
}

void KwNewProjectTextBoxItem::buildItem()
{
    // The children are stacked in the order they are added: grey ground, editing backdrop, label,
    // editor. Backdrop and editor start hidden, and beginEditing shows them.
    auto grey = std::make_unique<KwColorComponent>();
    const std::uint8_t greyBytes[4] { 255, 77, 77, 77 };
    grey->setFillColour (greyBytes);
    setBoundsExpression (*addOwnedChild (std::move (grey)), fillExpression);

    backdrop = addOwnedChild (std::make_unique<KwColorComponent>(), false);
    setBoundsExpression (*backdrop, fillExpression);

    label = addOwnedChild (std::make_unique<KwLabel> ("", ""));
    label->setText (text, juce::dontSendNotification);
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    // The label covers the whole item and would keep the clicks to itself, so the item listens to
    // it and gets them in mouseUp.
    label->addMouseListener (this, true);
    setBoundsExpression (*label, fillExpression);

    editor = addOwnedChild (std::make_unique<juce::TextEditor> ("KwNewProjectTextBoxItemTextEditor"), false);
    editor->setMultiLine (false, false);
    editor->addListener (this);
    editor->setIndents (0, 0);
    editor->setText (text, true);
    editor->setSelectAllWhenFocused (true);
    // The editor owns the filter. Signs are allowed at any position, so text such as "1-2" can be
    // typed; the wizard's parseNumber decides what it means.
    editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (4, "0123456789+-"), true);
    editor->setFont (juce::Font (12.0f, juce::Font::plain));
    editor->applyFontToAllText (juce::Font (12.0f, juce::Font::plain));
    setBoundsExpression (*editor, fillExpression);
}

void KwNewProjectTextBoxItem::beginEditing()
{
    if (editor == nullptr)
        return;
    editing = true;
    backdrop->setVisible (true);
    editor->setText (label->getText(), true);
    editor->setVisible (true);
    editor->grabKeyboardFocus();
}

void KwNewProjectTextBoxItem::mouseUp (const juce::MouseEvent&)
{
    beginEditing();
}

void KwNewProjectTextBoxItem::textEditorTextChanged (juce::TextEditor& e)
{
    label->setText (e.getText(), juce::dontSendNotification);
    backdrop->setVisible (false);
}

void KwNewProjectTextBoxItem::endEditing (bool notify)
{
    // Hiding the editor takes its focus away: that second end of the same edit is ignored.
    if (! editing)
        return;
    // Cleared before the editor is hidden, so that the nested focus loss finds no edit in
    // progress. The listener comes last because the wizard reads the new number from the label.
    editing = false;
    label->setText (editor->getText(), juce::dontSendNotification);
    editor->setVisible (false);
    backdrop->setVisible (false);
    if (notify && listener != nullptr)
        listener->controlChanged (this);
}

void KwNewProjectTextBoxItem::textEditorReturnKeyPressed (juce::TextEditor&)
{
    endEditing (true);
}

void KwNewProjectTextBoxItem::textEditorFocusLost (juce::TextEditor&)
{
    // The request to ignore covers one focus loss and is used up here, whether or not an edit was
    // open. An ignored loss still closes the editor and keeps the text in the label; only the
    // listener is not told.
    const bool ignore = wizard != nullptr && wizard->ignoreNextFocusLoss;
    if (wizard != nullptr)
        wizard->ignoreNextFocusLoss = false;
    endEditing (! ignore);
}
