#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's question box: a modal alert window with a title, a message and two or more
    answer buttons, over the main window.

    One answer is the default: its button is where the keyboard starts, so Return gives it, and
    the keys a caller names for an answer give that answer. Escape (and the window's close
    button) gives the cancel answer. When the box closes the keyboard goes back to the window
    that had it, so the workspace's shortcuts work at once.

    Message thread only; it runs a modal loop and waits for the answer.
*/
class KwQuestionBox
{
public:
    /** One answer button. */
    struct Answer
    {
        juce::String text;                   ///< the button's caption ("Don't Save")
        juce::Array<juce::KeyPress> keys;    ///< further keys that give this answer
    };

    /** What to ask. */
    struct Question
    {
        juce::String title;                  ///< the window title ("Save changes?")
        juce::String message;                ///< the question itself
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::QuestionIcon;
        std::vector<Answer> answers;         ///< left to right; at least one
        int defaultAnswer = 0;               ///< the answer Return gives
        int cancelAnswer = 0;                ///< the answer Escape and the close button give
    };

    /** Shows the question and waits.
        @returns the index of the chosen answer in question.answers
    */
    static int ask (const Question& question);

    /** The question box open now (the innermost one), or null; for tests, which answer it. */
    static juce::AlertWindow* getOpenBox();
};
