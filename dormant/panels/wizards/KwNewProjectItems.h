#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

class KwColorComponent;
class KwLabel;
class KwNewProjectWizard;

/** A flat selectable tile with a caption ("Square", "Tall", "Wide", "Custom"). A press that is
    released over the tile selects it and tells the listener; a selected tile ignores the mouse.
*/
class KwNewProjectImageSizeButton : public KwComponent
{
public:
    KwNewProjectImageSizeButton (const juce::String& caption, KwControlChangedCallback* listener);
    ~KwNewProjectImageSizeButton() override;

    virtual void setSelected (bool shouldBeSelected, bool repaintNow);
    bool isSelected() const noexcept { return selected; }
    bool isPressed() const noexcept { return pressed; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    bool containsInclusive (juce::Point<int> p) const noexcept;

    bool selected = false;
    bool pressed = false;
    KwControlChangedCallback* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwNewProjectImageSizeButton)
};

/** A number shown as a label that turns into a text editor when clicked (at most 4 characters
    from "0123456789+-"). Return, or a focus loss the wizard did not ask to ignore, ends the edit
    and tells the listener with the item.
*/
class KwNewProjectTextBoxItem : public KwComponent,
                                public juce::Button::Listener,
                                public juce::TextEditor::Listener
{
public:
    KwNewProjectTextBoxItem (const juce::String& text, KwControlChangedCallback* listener);
    ~KwNewProjectTextBoxItem() override;

    virtual void buttonPressed() {}
    /** Creates the children. */
    virtual void buildItem();

    /** Starts editing (as a click does). */
    void beginEditing();

    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override { buttonPressed(); }
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void update() override {}

    KwLabel* getLabel() const noexcept { return label; }
    juce::TextEditor* getEditor() const noexcept { return editor; }
    KwColorComponent* getEditingBackdrop() const noexcept { return backdrop; }

    KwNewProjectWizard* wizard = nullptr;   ///< not owned

private:
    void endEditing (bool notify);

    KwLabel* label = nullptr;               // child
    juce::TextEditor* editor = nullptr;     // child
    KwColorComponent* backdrop = nullptr;   // child
    KwControlChangedCallback* listener = nullptr;
    juce::String text;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwNewProjectTextBoxItem)
};
