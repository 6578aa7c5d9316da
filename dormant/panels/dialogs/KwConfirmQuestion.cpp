/*
 * Routes both kinds of question through askWithDefault, which prefers an installed answerer to the
 * question box; they differ in which button is the default.
 */
#include "dormant/panels/dialogs/KwConfirmQuestion.h"

#include "widgets/KwQuestionBox.h"

#include <utility>

namespace KwConfirmQuestion
{
namespace
{
    Answerer& currentAnswerer()
    {
        static Answerer answerer;
        return answerer;
    }

    bool askWithDefault (const juce::String& title, const juce::String& message, bool okIsDefault)
    {
        // An empty std::function tests false: no answerer is installed.
        if (auto& answerer = currentAnswerer())
            return answerer (title, message);

        return KwQuestionBox::confirm (title, message, okIsDefault);
    }
}

bool ask (const juce::String& title, const juce::String& message)
{
    return askWithDefault (title, message, true);
}

bool askToReplace (const juce::String& title, const juce::String& message)
{
    return askWithDefault (title, message, false);
}

ScopedAnswerer::ScopedAnswerer (Answerer answerer)
    : previous (std::exchange (currentAnswerer(), std::move (answerer)))
{
}

ScopedAnswerer::~ScopedAnswerer()
{
    // Nested scopes must end in reverse order, as each restores what it replaced.
    currentAnswerer() = std::move (previous);
}
}
