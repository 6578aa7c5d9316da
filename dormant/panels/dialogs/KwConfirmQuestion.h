#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The OK/Cancel questions of the panels ("Overwrite Color Palette?", "Reset Color Palettes?" and
    the like): the program's question box in the running program, answered in tests.

    ask() shows the title and the message with the buttons "OK" and "Cancel" in the program's
    question box (KwQuestionBox::confirm) and waits for the answer in the program's own modal
    loop. While an answerer is installed (a test), the answerer is asked instead and no window is
    shown. Message thread only.
*/
namespace KwConfirmQuestion
{
    /** Gives the answer to one question: true for OK. */
    using Answerer = std::function<bool (const juce::String& title, const juce::String& message)>;

    /** Asks the question; true when the user chose OK. Return gives OK, Escape Cancel. */
    bool ask (const juce::String& title, const juce::String& message);

    /** Asks a question whose OK replaces a file, as ask() does, but Return keeps it: Cancel is
        the default answer. */
    bool askToReplace (const juce::String& title, const juce::String& message);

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
