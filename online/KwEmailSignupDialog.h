#pragma once

#include "online/NewsletterSignup.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwPanelComponent.h"

#include <memory>

/** The newsletter sign-up dialog: a 300 x 200 panel that slides down from the workspace's top
    edge with a short note, an address entry ("presetNameBox") and the buttons "Ok"
    ("savePresetDoneButton") and "Cancel" ("cancelPresetDoneButton").

    Return acts as "Ok" and Escape as "Cancel" (neither with Shift, Ctrl or Alt); presses during a
    slide are ignored, so only the first counts. After "Ok" has slid the dialog out, the address
    (any text) is sent through NewsletterSignup, with "InApp Email Signup:" and the application's
    name as its message, and the dialog deletes itself once the request has
    ended; after "Cancel" it deletes itself at once. Fire and forget: create it with new and keep
    only a SafePointer. Message thread only.
*/
class KwEmailSignupDialog : public KwDialogPanelComponent,
                            private juce::Button::Listener,
                            private juce::ChangeListener
{
public:
    KwEmailSignupDialog (MakerServer server, const juce::String& applicationName);
    ~KwEmailSignupDialog() override;

    bool keyPressed (const juce::KeyPress& key) override;

    juce::TextEditor* getEmailBox() const noexcept { return emailBox; }
    juce::Button* getOkButton() const noexcept { return okButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    /** True once the address has been handed to the sign-up request. */
    bool isSubmitting() const noexcept { return submitting; }

private:
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void slideOutFinished();
    void submit (const juce::String& email);

    EaseComponentAnimator animator;
    NewsletterSignup signup;
    juce::String applicationName;
    juce::TextEditor* emailBox = nullptr;    // child
    juce::Button* okButton = nullptr;        // child
    juce::Button* cancelButton = nullptr;    // child
    juce::Button* clickedButton = nullptr;
    bool okChosen = false, submitting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwEmailSignupDialog)
};
