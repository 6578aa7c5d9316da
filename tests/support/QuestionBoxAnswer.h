#pragma once

#include "widgets/KwQuestionBox.h"

#include <functional>
#include <memory>

/** Answers the program's question box the way a user does, from inside the loop that waits for
    it: the answer is posted now and given as soon as the loop runs with a box open (a box that
    opens later, from a message posted after it, is waited for). Keys reach the box through its
    window, as they do when the keyboard is elsewhere; a button is clicked. A StandInScreen lets a
    box open without an X server. Message thread.
*/
namespace QuestionBoxAnswer
{
    /** What the box showed when it was answered. */
    struct Seen
    {
        bool answered = false;
        juce::String title;
        juce::String returnButton;   ///< the caption of the button Return would press
    };

    /** Posts answer, to be given to the open box; while no box is open it looks again a little
        later, for at most timeoutMs (a loaded machine opens a box late). When none has come by
        then, the modal component open then (another kind of box) is ended, so that a test fails
        instead of waiting for ever. */
    inline void answerWhenOpen (std::shared_ptr<Seen> seen, std::function<void (juce::AlertWindow&)> answer,
                                int timeoutMs = 30000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto attempt = std::make_shared<std::function<void()>>();

        *attempt = [seen, answer, deadline, weakAttempt = std::weak_ptr<std::function<void()>> (attempt)]
        {
            auto self = weakAttempt.lock();
            auto* box = KwQuestionBox::getOpenBox();

            if (box == nullptr)
            {
                if (self != nullptr && juce::Time::getMillisecondCounter() < deadline)
                    juce::Timer::callAfterDelay (2, [self] { (*self)(); });
                else if (auto* other = juce::Component::getCurrentlyModalComponent())
                    other->exitModalState (0);   // no box of ours came: whatever waits is ended, unanswered

                return;
            }

            seen->title = box->getName();

            if (auto* button = KwQuestionBox::getReturnButton (*box))
                seen->returnButton = button->getButtonText();

            seen->answered = true;
            answer (*box);
        };

        juce::MessageManager::callAsync ([attempt] { (*attempt)(); });
    }

    /** Posts the answer: key pressed on the open box. @returns what the box showed, filled in
        when it was answered */
    inline std::shared_ptr<Seen> pressKey (juce::KeyPress key)
    {
        auto seen = std::make_shared<Seen>();
        answerWhenOpen (seen, [key] (juce::AlertWindow& box)
        {
            if (auto* peer = box.getPeer())
                peer->handleKeyPress (key);
        });
        return seen;
    }

    /** Posts the answer: the open box's button with the caption text clicked. */
    inline std::shared_ptr<Seen> clickButton (const juce::String& text)
    {
        auto seen = std::make_shared<Seen>();
        answerWhenOpen (seen, [text] (juce::AlertWindow& box)
        {
            for (auto* child : box.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    button->triggerClick();
        });
        return seen;
    }
}
