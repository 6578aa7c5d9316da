#include "dormant/panels/dialogs/KwConfirmQuestion.h"

namespace KwConfirmQuestion
{
namespace
{
    Answerer& currentAnswerer()
    {
        static Answerer answerer;
        return answerer;
    }
}

bool ask (const juce::String& title, const juce::String& message)
{
    if (auto& answerer = currentAnswerer())
        return answerer (title, message);

    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                               "OK", "Cancel", nullptr, nullptr);
}

ScopedAnswerer::ScopedAnswerer (Answerer answerer)
    : previous (std::exchange (currentAnswerer(), std::move (answerer)))
{
}

ScopedAnswerer::~ScopedAnswerer()
{
    currentAnswerer() = std::move (previous);
}
}
