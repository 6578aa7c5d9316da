#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwPanelComponent.h"

class KwTextEditSimpleDialog;

/** Told of the text confirmed in a KwTextEditSimpleDialog. */
class KwTextEditSimpleDialogCallback
{
public:
    virtual ~KwTextEditSimpleDialogCallback() = default;

    /** Done was pressed (or Return); the dialog is still alive and leaving. */
    virtual void textEntered (const juce::String& text, KwTextEditSimpleDialog* dialog) = 0;
};

/** A titled dialog panel (400 x 150) with a one-line text field and Cancel and Done buttons.
    Either button (or Escape / Return without shift, control or alt) makes the dialog slide up
    past its top edge; Done hands the text to the listener at once, before the dialog has finished
    moving; Cancel hands nothing. When the slide ends the dialog leaves the modal state and deletes
    itself. Further clicks while it slides are ignored.

    show adds it to the workspace controller's component and makes it modal there; it owns itself
    from then on. Message thread only.
*/
class KwTextEditSimpleDialog : public KwDialogPanelComponent,
                               public juce::Button::Listener,
                               public juce::ChangeListener
{
public:
    /** @param titleText    the panel's title
        @param initialText  the text field's first text
    */
    KwTextEditSimpleDialog (const juce::String& name, const juce::String& titleText, const juce::String& initialText);
    ~KwTextEditSimpleDialog() override;

    /** Adds the dialog, centred, to the workspace controller's component, makes it modal and
        focuses the text field. Nothing without a controller.
    */
    void show();

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* clicked) override;
    /** The slide ended: end the modal state and delete the dialog. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::TextEditor& getTextEditor() noexcept { return *textEditor; }
    juce::Button& getDoneButton() noexcept { return *doneButton; }
    juce::Button& getCancelButton() noexcept { return *cancelButton; }
    bool isLeaving() const noexcept { return leaving; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    KwTextEditSimpleDialogCallback* listener = nullptr;   ///< not owned, may be null

private:
    juce::TextEditor* textEditor = nullptr;   // child
    juce::Button* doneButton = nullptr;       // child "KwTextEditSimpleDialogDoneButton"
    juce::Button* cancelButton = nullptr;     // child "KwTextEditSimpleDialogCancelButton"
    EaseComponentAnimator animator;
    bool leaving = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTextEditSimpleDialog)
};
