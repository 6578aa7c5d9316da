#include "widgets/KwQuestionBox.h"

#include "widgets/KwWorkspaceController.h"

namespace
{
    /** The boxes open now, innermost last. */
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>>& openBoxes()
    {
        static juce::Array<juce::Component::SafePointer<juce::AlertWindow>> boxes;
        return boxes;
    }

    juce::Component* mainWindow()
    {
        if (auto* controller = KwWorkspaceController::getInstance())
            if (auto* window = controller->getMainWindowComponent(); window != nullptr && window->isShowing())
                return window;

        return juce::TopLevelWindow::getActiveTopLevelWindow();
    }
}

int KwQuestionBox::ask (const Question& question)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (! question.answers.empty());

    const auto count = (int) question.answers.size();
    const auto cancel = juce::jlimit (0, count - 1, question.cancelAnswer);
    const auto preferred = juce::jlimit (0, count - 1, question.defaultAnswer);

    // Whoever held the keyboard gets it back when the box goes.
    juce::Component::SafePointer<juce::Component> focusedBefore (juce::Component::getCurrentlyFocusedComponent());

    juce::AlertWindow box (question.title, question.message, question.icon, mainWindow());
    box.setEscapeKeyCancels (true);

    for (int i = 0; i < count; ++i)
    {
        // Return is the default answer's key too, for when no button holds the keyboard.
        auto keys = question.answers[(size_t) i].keys;

        if (i == preferred)
            keys.insert (0, juce::KeyPress (juce::KeyPress::returnKey));

        box.addButton (question.answers[(size_t) i].text, i + 1,
                       keys.size() > 0 ? keys[0] : juce::KeyPress(), keys.size() > 1 ? keys[1] : juce::KeyPress());
    }

    // The keyboard starts on the default answer: a focused button takes Return itself, so no
    // other button may come first in the focus order.
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            for (int i = 0; i < count; ++i)
                if (button->getButtonText() == question.answers[(size_t) i].text)
                    button->setExplicitFocusOrder (i == preferred ? 1 : 2 + i);

    openBoxes().add (&box);
    const int result = box.runModalLoop();
    openBoxes().removeAllInstancesOf (&box);
    box.setVisible (false);

    if (focusedBefore != nullptr && focusedBefore->isShowing())
        focusedBefore->grabKeyboardFocus();
    else
        KwWorkspaceController::returnKeyboardFocus();

    return juce::isPositiveAndNotGreaterThan (result, count) && result > 0 ? result - 1 : cancel;
}

juce::AlertWindow* KwQuestionBox::getOpenBox()
{
    for (int i = openBoxes().size(); --i >= 0;)
        if (auto* box = openBoxes()[i].getComponent())
            return box;

    return nullptr;
}
