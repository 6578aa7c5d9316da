/*
 * Runs the sign-up panel from slide-in to self-deletion. The constructor places the panel above
 * the top edge, fills it and starts the slide; a button or key then records the choice and starts
 * the slide out. The end of that slide leads to slideOutFinished, which deletes the dialog or
 * moves on to submit. Steps that destroy things are posted as messages, each guarded by a
 * SafePointer, so they run outside the callback that asked for them.
 */
#include "online/KwEmailSignupDialog.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwRoundRectangleButton.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    std::unique_ptr<KwRoundRectangleButton> makeButton (const char* name, const char* caption, juce::Colour outline,
                                                        juce::Colour fill, juce::Colour pressedFill)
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

KwEmailSignupDialog::KwEmailSignupDialog (MakerServer server, const juce::String& appName)
    : signup (std::move (server)), applicationName (appName)
{
    setName ("EmailSignup");
    setSize (300, 200);

    auto* controller = KwWorkspaceController::getInstance();
    if (controller != nullptr)
    {
        controller->getWorkspaceComponent().addAndMakeVisible (this);
        // Centres the panel and hides it one pixel above the edge: in a workspace 1000 wide, left
        // is 500 - 150 = 350, and 200 of height from -201 ends at -1.
        setBoundsExpression (*this, "(parent.width / 2) - (width / 2), -201, left+300, top+200");
    }
    else
    {
        setBounds (0, -201, 300, 200);
    }

    setTitle ({});
    buildPanel();

    auto note = std::make_unique<juce::TextEditor> ("savePresetLabel");
    note->setMultiLine (true, true);
    note->setReturnKeyStartsNewLine (false);
    note->setReadOnly (true);   // the editor's (names: not a File)
    note->setCaretVisible (false);
    note->setScrollbarsShown (false);
    note->setFont (juce::Font (14.0f, juce::Font::plain));
    note->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    note->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    note->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    note->setText ("Fill in email address to sign up for Quorbix Newsletters and new product announcements. "
                   "(You can opt-out at any time)");
    note->setInterceptsMouseClicks (false, false);
    auto* noteView = addOwnedChild (std::move (note));
    setBoundsExpression (*noteView, "20, 35, left+245, top+55");

    auto entry = std::make_unique<juce::TextEditor> ("presetNameBox");
    entry->setMultiLine (false);
    // Lets Return and Escape travel on from the entry to keyPressed of the dialog.
    entry->setEscapeAndReturnKeysConsumed (false);
    entry->setSize (150, 25);
    emailBox = addOwnedChild (std::move (entry));
    setBoundsExpression (*emailBox, "parent.width / 2 - (width / 2), 100, left+150, top+25");
    emailBox->grabKeyboardFocus();

    // With the entry ending at 125 the buttons start at 137. "Ok" spans 155 to 226 and "Cancel" 74
    // to 145, which leaves a gap of 10 around the middle.
    const int buttonY = emailBox->getBottom() + 12;
    okButton = addOwnedChild (makeButton ("savePresetDoneButton", "Ok", juce::Colour (79, 195, 212),
                                          juce::Colour (81, 196, 212), juce::Colour (61, 176, 192)));
    okButton->addListener (this);
    okButton->setBounds (getWidth() / 2 + 5, buttonY, 71, 22);

    cancelButton = addOwnedChild (makeButton ("cancelPresetDoneButton", "Cancel", juce::Colour (75, 75, 75),
                                              juce::Colour (79, 195, 212), juce::Colour (59, 59, 59)));
    cancelButton->addListener (this);
    cancelButton->setBounds (getWidth() / 2 - 76, buttonY, 71, 22);

    const auto b = getBounds();
    // From -201 the panel moves to -201 + 200 - 24 = -25, so its top 25 pixels stay out of sight
    // and its lower edge rests at 175.
    animator.animateComponent (this, b.withY (b.getY() + b.getHeight() - 24), 1.0f, 450, false, 0.0, 0.0, 10);

    if (controller != nullptr)
        controller->beginModal (this, true);
}

KwEmailSignupDialog::~KwEmailSignupDialog()
{
    // Harmless when the listener was not registered, as when the dialog is deleted before a button
    // was pressed.
    animator.removeChangeListener (this);
    deleteOwnedChildren();
}

bool KwEmailSignupDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const auto code = key.getKeyCode();

    if (code != juce::KeyPress::escapeKey && code != juce::KeyPress::returnKey)
        return false;

    // Goes through buttonClicked, so keys obey the same guards as the mouse. A plain Return or
    // Escape counts as handled even when those guards ignore it.
    if (plain)
        buttonClicked (code == juce::KeyPress::escapeKey ? cancelButton : okButton);

    return plain;
}

void KwEmailSignupDialog::buttonClicked (juce::Button* button)
{
    // A recorded clickedButton means the choice is made, so a second press cannot turn "Cancel"
    // into "Ok" or start another slide.
    if (button == nullptr || clickedButton != nullptr || animator.isAnimating (this))
        return;

    okChosen = button == okButton;
    clickedButton = button;

    // Registered only now, so the slide-in does not report to changeListenerCallback.
    animator.addChangeListener (this);
    // A positioner left in place could put the panel back at its old position during the slide.
    setPositioner (nullptr);
    const auto b = getBounds();
    // From the resting place at -25 this gives -25 - 200 - 47 = -272, so the lower edge ends at
    // -72, well out of view.
    animator.animateComponent (this, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 400, false, 0.5, 0.5, 9);

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();

    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
}

void KwEmailSignupDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A change message that arrives while the panel still moves is passed over; the listener stays
    // registered for the next one.
    if (clickedButton == nullptr || animator.isAnimating (this))
        return;

    animator.removeChangeListener (this);
    juce::Component::SafePointer<KwEmailSignupDialog> safeThis (this);
    // The animator is a member, so deleting the dialog here would destroy it in the middle of its
    // own callback.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* dialog = safeThis.getComponent())
            dialog->slideOutFinished();
    });
}

void KwEmailSignupDialog::slideOutFinished()
{
    if (! okChosen)
    {
        delete this;
        return;
    }

    // The text is copied out because the entry is deleted a few lines further on.
    const auto email = emailBox->getText();
    emailBox = nullptr;
    // With these null, a late Return or Escape hands nullptr to buttonClicked, which ignores it.
    okButton = cancelButton = clickedButton = nullptr;
    deleteOwnedChildren();

    juce::Component::SafePointer<KwEmailSignupDialog> safeThis (this);
    juce::MessageManager::callAsync ([safeThis, email]
    {
        if (auto* dialog = safeThis.getComponent())
            dialog->submit (email);
    });
}

void KwEmailSignupDialog::submit (const juce::String& email)
{
    if (auto* controller = KwWorkspaceController::getInstance())
        if (auto* canvas = controller->getCanvasComponent())
            canvas->grabKeyboardFocus();

    submitting = true;
    juce::Component::SafePointer<KwEmailSignupDialog> safeThis (this);
    // The dialog stays alive, empty and off screen, because signup is its member. The outcome is
    // not looked at: success and failure both delete the dialog, and a dialog already gone makes
    // this a delete of nullptr.
    signup.submit (email, "InApp Email Signup:" + applicationName, [safeThis] (bool)
    {
        delete safeThis.getComponent();
    });
}
