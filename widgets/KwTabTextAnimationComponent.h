#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwLabel.h"

/** The page title floating above a clicked tab: a dark rounded background ("activity-window_small")
    with the title, added to the workspace controller's component, faded in, held for a second,
    faded out; then the object deletes itself and its background.

    Created with new and never deleted by its creator. Message thread only.
*/
class KwTabTextAnimationComponent : public KwComponent,
                                    public juce::MultiTimer
{
public:
    KwTabTextAnimationComponent();
    ~KwTabTextAnimationComponent() override;

    /** Sets the title (no notification). */
    virtual void setText (const juce::String& text);
    /** Fades the background in over ms (only extends the hold when it is fully shown already). */
    virtual void show (int ms);
    /** Fades the background out over ms; the object deletes itself 50 ms after. */
    virtual void hide (int ms);
    /** Puts the background above button (offset pixels higher), inside the workspace. */
    virtual void placeAbove (juce::Component& button, int offset);

    void timerCallback (int timerID) override;

    /** The background (a child of the workspace controller's component), null once deleted. */
    juce::Component* getBackground() const noexcept { return background.getComponent(); }
    bool isHiding() const noexcept { return hiding; }

    int holdTime = 1000;

private:
    juce::ComponentAnimator animator;
    juce::Component::SafePointer<juce::Component> background;
    KwLabel* label = nullptr;   // child of the background
    bool hiding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTabTextAnimationComponent)
};
