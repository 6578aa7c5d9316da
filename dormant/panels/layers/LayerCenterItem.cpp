/*
 * Fills in the name fields of layer rows and sub-layer rows and passes their mouse and edit events
 * on. An edit goes from the label through labelTextChanged to the callback; a click goes through
 * mouseUp to selectRow on the panel that owns the row. The label hands its mouse events to the
 * field, so a click on the text and a click beside it end in the same mouseUp. Both routes check
 * their pointers, so a field without a row or callback ignores the event.
 */
#include "dormant/panels/layers/LayerCenterItem.h"

#include "dormant/panels/layers/LayerController.h"
#include "dormant/panels/layers/LayerItem.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"

LayerCenterItem::LayerCenterItem (const juce::String& t, LayerCenterItemCallback* cb)
    : callback (cb), text (t)
{
}

LayerCenterItem::~LayerCenterItem()
{
    // Deletes the label while this object is still whole, since the label holds it as listener and
    // mouse listener.
    deleteOwnedChildren();
}

void LayerCenterItem::buildContent()
{
    auto* background = addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
    setBoundsExpression (*background, "0, 0, left + parent.width, top + parent.height");
    background->setImage (getInterfaceImage ("layer_name_bkgnd"), juce::RectanglePlacement::stretchToFit);
    // Lets clicks beside the label fall through the picture to this field's mouseUp.
    background->setInterceptsMouseClicks (false, false);

    nameLabel = addOwnedChild (std::make_unique<KwLabel> (juce::String(), juce::String()));
    // Set before the listener is added and without notification, so the initial name does not come
    // back as an edit.
    nameLabel->setText (text, juce::dontSendNotification);
    setBoundsExpression (*nameLabel, "3, -1, left + 95, top + 22");
    nameLabel->addListener (this);
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->addMouseListener (this, false);

    // Fully transparent, so the picture shows through the label and its editor.
    const auto clear = juce::Colours::white.withAlpha (0.0f);
    const juce::Colour highlight (142, 210, 219);
    nameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel->setColour (juce::Label::backgroundColourId, clear);
    nameLabel->setColour (juce::Label::outlineColourId, clear);
    nameLabel->setColour (juce::Label::backgroundWhenEditingColourId, clear);
    nameLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    nameLabel->setColour (juce::Label::outlineWhenEditingColourId, clear);
    nameLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    nameLabel->setColour (juce::TextEditor::highlightColourId, highlight);
    nameLabel->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    nameLabel->setColour (juce::TextEditor::shadowColourId, clear);
    nameLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}

void LayerCenterItem::labelTextChanged (juce::Label* label)
{
    if (callback != nullptr && label != nullptr)
        callback->nameChanged (label->getText());
}

void LayerCenterItem::mouseUp (const juce::MouseEvent&)
{
    // Releasing the mouse at the end of a row drag arrives here too and must not count as a click.
    if (row == nullptr || row->dragging || row->getLayer().isSelected())
        return;

    if (auto* panel = row->ownerPanel)
        panel->selectRow (row, false, false);   // may delete this field with its row
}

//==============================================================================
SubLayerCenterItem::SubLayerCenterItem (const juce::String& t, LayerCenterItemCallback* cb)
    : LayerCenterItem (t, cb)
{
}

void SubLayerCenterItem::buildContent()
{
    // There is no background picture here and no label listener, so labelTextChanged is not
    // reached from this label.
    nameLabel = addOwnedChild (std::make_unique<KwLabel> (juce::String(), juce::String()));
    nameLabel->setText (text, juce::dontSendNotification);
    setBoundsExpression (*nameLabel, "0, 0, left + 95, top + 20");
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setColour (juce::Label::textColourId, juce::Colour (52, 52, 52));
    nameLabel->addMouseListener (this, false);
}

void SubLayerCenterItem::mouseUp (const juce::MouseEvent&)
{
    if (row == nullptr || row->getLayer().isSelected())
        return;

    if (auto* panel = row->ownerPanel)
        panel->selectRow (row, false, false);
}
