/*
 * Builds the dialog, shows it modally and takes it out again through one exit path. Clicks and the
 * Escape and Return keys all end in buttonClicked, which sets leaving and starts the slide; the
 * animator's change message then reaches changeListenerCallback, which posts the deletion. Since
 * leaving is not reset, a dialog gives at most one answer. It must be created with new, because
 * that path ends by deleting it.
 */
#include "dormant/panels/widgets/KwTextEditSimpleDialog.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

KwTextEditSimpleDialog::KwTextEditSimpleDialog (const juce::String& name, const juce::String& titleText,
                                                const juce::String& initialText)
{
    setName (name);
    setSize (400, 150);
    setTitle (titleText);
    buildPanel();
    setWantsKeyboardFocus (true);

    auto editor = std::make_unique<juce::TextEditor> ("KwTextEditSimpleDialogTextEditor");
    editor->setMultiLine (false);
    // Lets Escape and Return pass from the focused editor up to keyPressed; otherwise the editor
    // would keep them.
    editor->setEscapeAndReturnKeysConsumed (false);
    editor->setText (initialText, false);
    textEditor = addOwnedChild (std::move (editor));
    setBoundsExpression (*textEditor, "30, 50, left + parent.width - 60, top + 25");

    cancelButton = addOwnedChild (std::make_unique<KwThreeImageButton> ("KwTextEditSimpleDialogCancelButton", "Cancel", false));
    setBoundsExpression (*cancelButton, "(parent.width / 2) - 110, parent.height - 45, left + 100, top + 23");
    cancelButton->addListener (this);

    doneButton = addOwnedChild (std::make_unique<KwThreeImageButton> ("KwTextEditSimpleDialogDoneButton", "Done", true));
    setBoundsExpression (*doneButton, "(parent.width / 2) + 10, parent.height - 45, left + 100, top + 23");
    doneButton->addListener (this);
}

KwTextEditSimpleDialog::~KwTextEditSimpleDialog()
{
    animator.removeChangeListener (this);
    deleteOwnedChildren();
}

void KwTextEditSimpleDialog::show()
{
    auto* controller = KwWorkspaceController::getInstance();
    if (controller == nullptr)
        return;
    // The parent comes first, as the centring expression refers to its size and keyboard focus can
    // only be taken by a component that is showing.
    controller->getWorkspaceComponent().addAndMakeVisible (this);
    setBoundsExpression (*this, "(parent.width / 2) - (width / 2), (parent.height / 2) - (height / 2), left + 400, top + 150");
    controller->beginModal (this, false);
    textEditor->grabKeyboardFocus();
}

bool KwTextEditSimpleDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        buttonClicked (cancelButton);
        return true;
    }
    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        buttonClicked (doneButton);
        return true;
    }
    return false;
}

void KwTextEditSimpleDialog::buttonClicked (juce::Button* clicked)
{
    if (leaving || animator.isAnimating (this))
        return;
    // Set before the listener is told, so a call back into this method from textEntered returns at
    // once.
    leaving = true;

    animator.addChangeListener (this);
    const auto b = getBounds();
    // The target lies the dialog's height plus 47 above the present position: from y 225 with
    // height 150 it is 28.
    animator.animateComponent (this, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 400, false, 0.5, 0.5, 9);

    if (listener != nullptr && clicked != nullptr && clicked->getName() == "KwTextEditSimpleDialogDoneButton")
    {
        juce::Component::unfocusAllComponents();
        listener->textEntered (textEditor->getText(), this);
    }
    else if (clicked == cancelButton)
    {
        juce::Component::unfocusAllComponents();
    }
}

void KwTextEditSimpleDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Change messages that arrive while the dialog is still moving are ignored.
    if (! leaving || animator.isAnimating (this))
        return;

    // The animator is iterating its listeners: stop listening and go later.
    animator.removeChangeListener (this);
    // The safe pointer turns the posted call into nothing if the dialog has been deleted in the
    // meantime.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<KwTextEditSimpleDialog> (this)]
    {
        if (auto* dialog = safeThis.getComponent())
        {
            if (auto* controller = KwWorkspaceController::getInstance())
                controller->endModal (dialog);
            delete dialog;
        }
    });
}
