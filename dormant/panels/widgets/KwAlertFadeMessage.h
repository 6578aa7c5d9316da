#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

/** A short message that covers its parent, fades in over fadeTime, stays 1500 ms, fades out over
    fadeTime and deletes itself: fully visible 800 ms after it is added, gone about 3.1 s after.
    A click removes it at once. It owns itself: create it with new and forget it.

    Timers: 1 (1 ms after creation) starts the fade-in, 2 the fade-out, 3 the deletion.
    Message thread only.
*/
class KwAlertFadeMessage : public KwComponent,
                           public juce::MultiTimer,
                           public KwControlChangedCallback
{
public:
    /** Adds the message on top of parent (null: the workspace controller's component), covering
        it, transparent until the fade-in.
    */
    KwAlertFadeMessage (const juce::String& name, const juce::String& message, juce::Component* parent);
    ~KwAlertFadeMessage() override;

    /** Milliseconds of each fade. */
    int fadeTime = 800;

    /** Removes the message at once: no later timer runs. */
    void mouseDown (const juce::MouseEvent&) override;

    void timerCallback (int timerId) override;
    void controlChanged (juce::Component*) override {}

    juce::Label* getMessageLabel() const noexcept { return messageLabel; }

private:
    void deleteNow();

    EaseComponentAnimator animator;
    juce::Label* messageLabel = nullptr;   // grandchild

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwAlertFadeMessage)
};
