#pragma once

#include "widgets/KwColorComponent.h"
#include "widgets/KwComponent.h"
#include "widgets/KwLabel.h"

/** Told of the number typed into an EditableNumber. Both operations do nothing by default. */
class EditableNumberCallback
{
public:
    virtual ~EditableNumberCallback() = default;

    /** Return was pressed in the editor.
        @param text   the editor's text as typed
        @param value  the parsed number, clamped into the box's range
    */
    virtual void numberEntered (const juce::String& text, int value) { (void) text; (void) value; }

    /** The editor lost the keyboard focus (arguments as numberEntered). */
    virtual void numberEditingFinished (const juce::String& text, int value) { (void) text; (void) value; }
};

/** A small box showing an integer as text; a mouse release over it opens a one-line editor over
    the text (at most 4 of the characters "0123456789+-"). Return, or the editor losing the
    keyboard focus, closes the editor and hands the typed number, clamped into the box's range, to
    the callback. Escape leaves the editor open.

    Children, bottom to top: a grey backdrop (65, 65, 65), a white backdrop (shown while editing),
    the label and the editor. The owner writes the shown text into the label and the editor
    directly. Message thread only.
*/
class EditableNumber : public KwComponent,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener
{
public:
    /** @param initialText  shown first
        @param callback     receives the typed numbers; not owned, must outlive the box
    */
    EditableNumber (const juce::String& initialText, EditableNumberCallback& callback);
    ~EditableNumber() override;

    /** Stores the range of typed numbers, each truncated to int (-100 to 100 at first). */
    virtual void setRange (double minimum, double maximum);

    /** Does nothing. */
    virtual void onButtonClicked() {}

    /** The editor's text read as a decimal integer (see parseNumber), then clamped: below the
        minimum gives the minimum, anything else the smaller of the number and the maximum.
    */
    virtual int getValue();

    /** Leading white space, an optional sign, then the digits up to the first other character; no
        digits give 0. Values beyond the int range saturate.
    */
    static int parseNumber (const juce::String& text) noexcept;

    /** Clamps value into [minimum, maximum] as getValue does (compared in single precision, so
        with minimum above maximum anything not below the minimum gives the maximum).
    */
    static int clampNumber (int value, int minimum, int maximum) noexcept;

    KwLabel& getLabel() noexcept { return *numberLabel; }
    juce::TextEditor& getEditor() noexcept { return *numberEditor; }
    KwColorComponent& getGreyBackdrop() noexcept { return *greyBackdrop; }
    KwColorComponent& getWhiteBackdrop() noexcept { return *whiteBackdrop; }
    bool isEditing() const noexcept { return numberEditor->isVisible(); }
    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }

    /** Opens the editor over the box with the label's text, focused and all selected. */
    void openEditor();

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    /** Opens the editor (a release over the box or its label). */
    void mouseUp (const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override { onButtonClicked(); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    /** Label takes the typed text, the editor closes, the callback hears, the white backdrop goes. */
    void finishEditing (bool returnPressed);

    KwLabel* numberLabel = nullptr;              // child
    juce::TextEditor* numberEditor = nullptr;    // child
    EditableNumberCallback& callback;
    KwColorComponent* greyBackdrop = nullptr;    // child
    KwColorComponent* whiteBackdrop = nullptr;   // child
    juce::String initialText;
    int minimum = -100;
    int maximum = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableNumber)
};
