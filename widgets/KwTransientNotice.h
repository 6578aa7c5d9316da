#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-line notice near the bottom of an area ("Saved as \"Kite (1).jpg\""): a small dark box
    that shows for a few seconds and then removes and deletes itself. It never takes the mouse or
    the keyboard, so the workspace goes on as if it were not there. A newer notice on the same
    parent replaces an older one.

    Fire and forget: create it with show(). The parent must delete its children when it goes (a
    notice still showing then goes with it). Message thread only.
*/
class KwTransientNotice : public juce::Component,
                          private juce::Timer
{
public:
    /** Shows text centred near the bottom of area (in parent's coordinates) for milliseconds.
        @returns the notice (owned by itself, or by parent; valid until it goes), for tests
    */
    static KwTransientNotice* show (juce::Component& parent, juce::Rectangle<int> area, const juce::String& text,
                                    int milliseconds = 4000);

    /** The notice shown on parent now, or null. */
    static KwTransientNotice* find (juce::Component& parent);

    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    KwTransientNotice (const juce::String& text);
    void timerCallback() override;

    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTransientNotice)
};
