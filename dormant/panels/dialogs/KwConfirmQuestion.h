#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The OK/Cancel questions of the panels ("Overwrite Color Palette?", "Reset Color Palettes?" and
    the like): a modal question box in the running program, answered in tests.

    ask() shows a framework alert window with the title, the message and the buttons "OK" and
    "Cancel" and waits for the answer (a nested modal loop). While an answerer is installed (a
    test), the answerer is asked instead and no window is shown. Message thread only.
*/
namespace KwConfirmQuestion
{
    /** Gives the answer to one question: true for OK. */
    using Answerer = std::function<bool (const juce::String& title, const juce::String& message)>;

    /** Asks the question; true when the user chose OK. */
    bool ask (const juce::String& title, const juce::String& message);

    /** Answers every question asked while it lives (nesting restores the previous answerer). */
    class ScopedAnswerer
    {
    public:
        explicit ScopedAnswerer (Answerer answerer);
        ~ScopedAnswerer();

        ScopedAnswerer (const ScopedAnswerer&) = delete;
        ScopedAnswerer& operator= (const ScopedAnswerer&) = delete;

    private:
        Answerer previous;
    };
}
