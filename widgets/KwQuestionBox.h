#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The program's question box: a modal alert window with a title, a message, an icon and two or
    more answer buttons, over the main window.

    One answer is the default: its button is where the keyboard starts. Return presses the button
    that holds the keyboard (the default one until Tab moves on), and that button is drawn filled
    with the accent colour, so the box always shows what Return does; Space presses the button
    that holds the keyboard too. The keys a caller names for an answer give that answer. Escape
    (and the window's close button) gives the cancel answer. The icon is drawn whole inside the
    box, left of the text. When the box closes the keyboard goes back to the window that had it,
    so the workspace's shortcuts work at once. Where no screen is known (no display), no box can
    be laid out: the answer is then the cancel answer.

    Message thread only.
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

    /** Shows the question and waits in a modal loop of its own.
        @returns the index of the chosen answer in question.answers
    */
    static int ask (const Question& question);

    /** Asks an OK/Cancel question in a box of its own and waits (ask). Escape and the close button
        give Cancel; Return gives OK when okIsDefault, else Cancel (for a question whose OK loses
        something, such as replacing a file).
        @returns true for OK
    */
    static bool confirm (const juce::String& title, const juce::String& message, bool okIsDefault);

    /** Shows the question and returns at once: no modal loop runs, so it may be called from a
        mouse or drop handler. The box is modal until answered; answered then gets the index of
        the chosen answer in question.answers, on a message of its own once the box has gone
        (so it may show further dialogs).
    */
    static void askAsync (const Question& question, std::function<void (int)> answered);

    /** Builds the box for question without showing it (the keys and the drawing are those of a
        shown box); for snapshots. A window is made but never put on the screen; a screen must be
        known.
    */
    static std::unique_ptr<juce::AlertWindow> create (const Question& question);

    /** The button Return presses in box now: the one that holds the keyboard, else the default
        answer's; null for a box that is not a question box.
    */
    static juce::Button* getReturnButton (const juce::Component& box);

    /** The question box open now (the innermost one), or null; for tests, which answer it. */
    static juce::AlertWindow* getOpenBox();
};
