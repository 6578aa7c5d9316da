#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"

class LayerItem;

/** Told when the name in a layer row's name field was edited. Not deleted through this interface. */
class LayerCenterItemCallback
{
public:
    virtual ~LayerCenterItemCallback() = default;

    /** The field now holds text (any text, also an empty one). */
    virtual void nameChanged (const juce::String& text) { (void) text; }
};

/** The name field of a layer row: the name-field picture with the layer's name on it, editable
    by a single click while the row's layer is selected (the row switches that in its update).

    A click on the field of a layer that is not yet selected selects the row; a click on a
    selected layer's field leaves the selection alone, so the name can be edited. Children are
    made by buildContent, called by the row after the field was added. Message thread only.
*/
class LayerCenterItem : public KwComponent,
                        public juce::Button::Listener,
                        public juce::Label::Listener
{
public:
    /** @param text      the name shown
        @param callback  told of edits (the row); not owned
    */
    LayerCenterItem (const juce::String& text, LayerCenterItemCallback* callback);
    ~LayerCenterItem() override;

    /** Adds the background picture and the name label. */
    virtual void buildContent();

    /** A button of the field was pressed; nothing here. */
    virtual void buttonPressed (juce::Button* button) { (void) button; }

    void buttonClicked (juce::Button* button) override { buttonPressed (button); }
    void labelTextChanged (juce::Label* label) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;

    /** The row the field belongs to; set by the row. Not owned. */
    LayerItem* row = nullptr;

    /** The name label, or null before buildContent. */
    KwLabel* getNameLabel() const noexcept { return nameLabel; }

protected:
    KwLabel* nameLabel = nullptr;
    LayerCenterItemCallback* callback = nullptr;
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerCenterItem)
};

/** The name of a sub-layer row: dark text, never editable; a click selects the sub-row unless its
    sub-layer is already selected.
*/
class SubLayerCenterItem : public LayerCenterItem
{
public:
    SubLayerCenterItem (const juce::String& text, LayerCenterItemCallback* callback);

    void buildContent() override;
    void buttonPressed (juce::Button*) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubLayerCenterItem)
};
