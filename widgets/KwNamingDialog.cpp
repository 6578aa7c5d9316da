/*
 * Takes one name prompt from slide-in to delivery and self-deletion. The constructor builds the
 * controls, slides the dialog down and makes it modal. Mouse presses and the Escape and Return
 * keys meet in buttonClicked, which records the choice in clickedButton and okChosen and starts
 * the slide-out. The animator's change message then leads through a posted call to
 * slideOutFinished, which deletes the dialog after Cancel, or after Ok empties it and posts a
 * second call that hands over the name.
 */
#include "widgets/KwNamingDialog.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwRoundRectangleButton.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    // The last character is a space, so the box accepts a name of nothing but spaces and
    // isAcceptableName has to catch it.
    const char* const allowedCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ";

    std::unique_ptr<KwRoundRectangleButton> makeButton (const char* name, const char* caption,
                                                        juce::Colour outline, juce::Colour fill, juce::Colour pressedFill)
    {
        KwRoundRectangleButton::Look look;
        look.cornerSize = 3;
        look.outline = outline;
        look.pressedOutline = outline;
        look.fill = fill;
        look.pressedFill = pressedFill;
        return std::make_unique<KwRoundRectangleButton> (name, caption, juce::String(), look);
    }
}

KwNamingDialog::KwNamingDialog (const juce::String& name, KwNamingDialogCallback* dialogCallback,
                                const juce::String& caption)
    : callback (dialogCallback)
{
    jassert (callback != nullptr);
    setName (name);

    auto* controller = KwWorkspaceController::getInstance();
    // The size comes before the expression, which reads the dialog's own width: in a parent 1000
    // wide, x is 500 - 200 = 300. The top at -151 hides all 150 rows above the parent's edge.
    setSize (400, 150);
    if (controller != nullptr)
    {
        controller->getWorkspaceComponent().addAndMakeVisible (this);
        setBoundsExpression (*this, "(parent.width / 2) - (width / 2), -151, left+400, top+150");
    }
    else
    {
        setBounds (0, -151, 400, 150);
    }

    setTitle ({});
    buildPanel();

    auto label = std::make_unique<juce::Label> ("savePresetLabel", caption);
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    label->setSize (190, 23);
    label->setCentrePosition (juce::roundToInt ((float) getWidth() * 0.5f), juce::roundToInt ((float) getHeight() * 0.3f));
    addOwnedChild (std::move (label));

    auto editor = std::make_unique<juce::TextEditor> ("presetNameBox");
    editor->setMultiLine (false);
    // Lets Escape and Return pass from the focused text box up to keyPressed; otherwise the box
    // would swallow them.
    editor->setEscapeAndReturnKeysConsumed (false);
    editor->setInputRestrictions (20, allowedCharacters);
    editor->setSize (150, 25);
    nameEditor = addOwnedChild (std::move (editor));
    setBoundsExpression (*nameEditor, "parent.width / 2 - (width / 2), 60, left+150, top+25");
    nameEditor->grabKeyboardFocus();

    // Read after the editor has its place: 60 + 25 + 12 puts the button row at 97. Cancel then
    // spans 124 to 195 and Ok 205 to 276, 10 pixels apart around the middle.
    const int buttonY = nameEditor->getY() + nameEditor->getHeight() + 12;
    okButton = addOwnedChild (makeButton ("savePresetDoneButton", "Ok", juce::Colour (79, 195, 212),
                                          juce::Colour (81, 196, 212), juce::Colour (61, 176, 192)));
    okButton->addListener (this);
    okButton->setBounds (getWidth() / 2 + 5, buttonY, 71, 22);

    cancelButton = addOwnedChild (makeButton ("cancelPresetDoneButton", "Cancel", juce::Colour (75, 75, 75),
                                              juce::Colour (79, 195, 212), juce::Colour (59, 59, 59)));
    cancelButton->addListener (this);
    cancelButton->setBounds (getWidth() / 2 - 76, buttonY, 71, 22);

    const auto b = getBounds();
    animator.animateComponent (this, b.withY (b.getY() + b.getHeight() - 24), 1.0f, 450, false, 0.0, 0.0, 10);

    if (controller != nullptr)
        controller->beginModal (this, true);
}

KwNamingDialog::~KwNamingDialog()
{
    animator.removeChangeListener (this);
    deleteOwnedChildren();
}

void KwNamingDialog::show (const juce::String& name, KwNamingDialogCallback* dialogCallback, const juce::String& caption)
{
    new KwNamingDialog (name, dialogCallback, caption);   // deletes itself
}

bool KwNamingDialog::isAcceptableName (const juce::String& name)
{
    // Trimming serves the test alone: " a " passes and is delivered with its spaces.
    return name.trim().isNotEmpty();
}

bool KwNamingDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // With Shift, Ctrl or Alt held the key is still consumed but presses nothing. The null
        // test matters after Ok, when the buttons are gone but the dialog lives on until the
        // posted delivery.
        if (plain && cancelButton != nullptr)
            buttonClicked (cancelButton);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (plain && okButton != nullptr)
            buttonClicked (okButton);
        return true;
    }
    return false;
}

void KwNamingDialog::paintOverChildren (juce::Graphics& g)
{
    KwDialogKeys::drawReturnMark (g, *this, okButton);
}

void KwNamingDialog::buttonClicked (juce::Button* button)
{
    // clickedButton is the latch against a second press. slideOutFinished clears it after Ok, but
    // the button pointers are null by then too, so keyPressed cannot get here and reach the
    // deleted editor.
    if (clickedButton != nullptr || animator.isAnimating (this) || button == nullptr)
        return;

    const bool ok = button == okButton;
    if (ok && ! isAcceptableName (nameEditor->getText()))
    {
        nameEditor->grabKeyboardFocus();
        return;
    }

    okChosen = ok;
    clickedButton = button;

    // Registered before the slide-out starts: change messages are asynchronous and coalesced, so
    // each one is checked against the animator's state rather than counted.
    animator.addChangeListener (this);
    // From the resting place this goes to -25 - 150 - 47 = -222, well clear of the edge.
    const auto b = getBounds();
    animator.animateComponent (this, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 400, false, 0.5, 0.5, 9);

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();

    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
}

void KwNamingDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (clickedButton == nullptr || animator.isAnimating (this))
        return;

    // The animator is iterating its listeners: stop listening and do everything else later.
    animator.removeChangeListener (this);
    juce::Component::SafePointer<KwNamingDialog> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* dialog = safeThis.getComponent())
            dialog->slideOutFinished();
    });
}

void KwNamingDialog::slideOutFinished()
{
    if (! okChosen)
    {
        delete this;
        return;
    }

    // The text is copied before the editor goes, and the pointers are cleared before the children
    // are deleted, so the getters and the key handling do not see a dead child.
    const auto name = nameEditor->getText();
    nameEditor = nullptr;
    okButton = nullptr;
    cancelButton = nullptr;
    clickedButton = nullptr;
    deleteOwnedChildren();

    juce::Component::SafePointer<KwNamingDialog> safeThis (this);
    juce::MessageManager::callAsync ([safeThis, name]
    {
        auto* dialog = safeThis.getComponent();
        if (dialog == nullptr)
            return;

        // The canvas takes the focus first, so a callback that moves the focus itself has the last
        // word.
        if (auto* controller = KwWorkspaceController::getInstance())
            if (auto* canvas = controller->getCanvasComponent())
                canvas->grabKeyboardFocus();

        // The dialog is deleted below, so the callback must not delete it.
        if (dialog->callback != nullptr)
            dialog->callback->nameEntered (name, dialog);

        delete dialog;
    });
}
