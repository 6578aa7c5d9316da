#pragma once

#include "widgets/KwComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The spinning wheel of the busy overlay: sixteen spokes turned by a sixteenth of a turn every
    50 ms while it runs. Message thread only.
*/
class ActivityIndicator : public juce::Component,
                          private juce::Timer
{
public:
    /** Loads both wheel pictures; at rest at angle 0. */
    ActivityIndicator();
    ~ActivityIndicator() override;

    /** Back to the first step and turning, one step every 50 ms. */
    void start();

    /** Stops turning; the wheel keeps its last angle. */
    void stop();

    /** Shows the alternate wheel, which does not turn. */
    void setShowAlternate (bool shouldShowAlternate);

    bool isSpinning() const { return isTimerRunning(); }

    /** The step applied at the next tick, 0 to 15. */
    int getStep() const noexcept { return step; }

    void paint (juce::Graphics& g) override;

    /** One tick: turns the wheel to step x pi / 8 about its centre, then moves to the next step. */
    void timerCallback() override;

private:
    juce::Image normalFrame;
    juce::Image alternateFrame;
    int step = 0;
    bool showAlternate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityIndicator)
};

/** The busy overlay: a small dark box with the spinning wheel and one line of text
    ("Rendering...", "Saving...") that the workspace shows over the canvas while it works.

    236 x 169 pixels (half its background picture). Its owner positions it, sets the text, starts
    and stops the wheel, and deletes it; as every kit component it owns and deletes its three
    children. Message thread only: work
    running on a worker hands its status text to the message thread, which calls setText.
*/
class KwActivityContainer : public KwComponent
{
public:
    /** An empty-named box with no text and the wheel at rest. */
    KwActivityContainer();
    ~KwActivityContainer() override;

    /** Puts text into the title label (the label's listeners are told). */
    void setText (const juce::String& text);

    /** The text of the title label. */
    juce::String getText() const;

    /** Starts the wheel from its first step. */
    void startSpinning();

    /** Stops the wheel. */
    void stopSpinning();

    /** Shows the alternate, still wheel. */
    void setShowAlternate (bool shouldShowAlternate);

    ActivityIndicator& getIndicator() noexcept { return *indicator; }

    void paint (juce::Graphics& g) override;

private:
    juce::ImageComponent* background = nullptr;
    juce::Label* titleLabel = nullptr;
    ActivityIndicator* indicator = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwActivityContainer)
};
