#include "widgets/KwQuestionBox.h"

#include "widgets/KwSharedLookAndFeels.h"
#include "widgets/KwTransientDialog.h"
#include "widgets/KwWorkspaceController.h"
#include "widgets/ApplicationLoop.h"

namespace
{
    /** Marks the default answer's button. */
    const juce::Identifier defaultAnswerKey ("kwQuestionBoxDefaultAnswer");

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

    /** The framework's dark scheme, with the icon drawn whole beside the text and the button
        Return presses filled with the accent colour.
    */
    class QuestionLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        /** The icon's side and its distance from the box's left and top edges. */
        static constexpr int iconSide = 52, iconInset = 16;
        /** Where the text starts, right of the icon column the framework's layout reserves. */
        static constexpr int textLeft = 82, textTop = 28;

        void drawAlertBox (juce::Graphics& g, juce::AlertWindow& box, const juce::Rectangle<int>&,
                           juce::TextLayout& textLayout) override
        {
            const auto bounds = box.getLocalBounds();
            g.fillAll (box.findColour (juce::AlertWindow::backgroundColourId));
            g.setColour (box.findColour (juce::AlertWindow::outlineColourId));
            g.drawRect (bounds, 1);

            int textX = bounds.getX() + 20;

            if (box.getAlertType() != juce::MessageBoxIconType::NoIcon)
            {
                // Never below the top of the buttons, never outside the box.
                int buttonsTop = bounds.getBottom();

                for (auto* child : box.getChildren())
                    if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                        buttonsTop = juce::jmin (buttonsTop, child->getY());

                const auto side = juce::jlimit (0, iconSide, buttonsTop - 8 - iconInset);
                drawIcon (g, box.getAlertType(), juce::Rectangle<int> (iconInset, iconInset, side, side).toFloat());
                textX = textLeft;
            }

            g.setColour (box.findColour (juce::AlertWindow::textColourId));
            textLayout.draw (g, juce::Rectangle<int> (textX, textTop, juce::jmax (0, bounds.getRight() - textX - 10),
                                                      juce::jmax (0, bounds.getHeight() - textTop)).toFloat());
        }

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                   bool highlighted, bool down) override
        {
            const auto* box = button.getParentComponent();

            if (box == nullptr || KwQuestionBox::getReturnButton (*box) != &button)
            {
                juce::LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
                return;
            }

            const auto accent = getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultFill);
            juce::LookAndFeel_V4::drawButtonBackground (g, button, accent, highlighted, down);
            g.setColour (accent.brighter (0.6f));
            g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (1.0f), 6.0f, 2.0f);
        }

    private:
        void drawIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
        {
            if (area.isEmpty())
                return;

            juce::Path shape;
            juce::Colour colour;
            juce::juce_wchar glyph;
            auto glyphArea = area;

            if (type == juce::MessageBoxIconType::WarningIcon)
            {
                shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
                shape = shape.createPathWithRoundedCorners (4.0f);
                colour = juce::Colour (0xffe0792b);
                glyph = '!';
                glyphArea = area.withTrimmedTop (area.getHeight() * 0.3f);
            }
            else
            {
                shape.addEllipse (area);
                colour = getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultFill);
                glyph = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            }

            g.setColour (colour);
            g.fillPath (shape);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (glyphArea.getHeight() * 0.7f, juce::Font::bold));
            g.drawText (juce::String::charToString (glyph), glyphArea, juce::Justification::centred, false);
        }
    };

    /** The box itself: the framework's alert window with the kit's look, which Space and Return
        answer through the button that holds the keyboard, and which redraws its buttons whenever
        the keyboard moves, so the one Return presses is always the one drawn so. It stays above
        the window it was opened over and takes the keyboard back from it (KwTransientDialog).
    */
    class QuestionWindow : public juce::AlertWindow,
                           private juce::FocusChangeListener
    {
    public:
        explicit QuestionWindow (const KwQuestionBox::Question& question)
            : juce::AlertWindow (question.title, question.message, question.icon, mainWindow()),
              count ((int) question.answers.size()),
              cancel (juce::jlimit (0, count - 1, question.cancelAnswer)),
              preferred (juce::jlimit (0, count - 1, question.defaultAnswer))
        {
            jassert (count > 0);
            setLookAndFeel (&KwSharedLookAndFeels::get<QuestionLookAndFeel>());
            setEscapeKeyCancels (true);

            for (int i = 0; i < count; ++i)
            {
                const auto& keys = question.answers[(size_t) i].keys;
                addButton (question.answers[(size_t) i].text, i + 1, keys.size() > 0 ? keys[0] : juce::KeyPress(),
                           keys.size() > 1 ? keys[1] : juce::KeyPress());
            }

            // The keyboard starts on the default answer: no other button may come first in the
            // focus order.
            for (int i = 0; i < count; ++i)
                if (auto* button = answerButton (i))
                {
                    button->setExplicitFocusOrder (i == preferred ? 1 : 2 + i);
                    button->getProperties().set (defaultAnswerKey, i == preferred);
                }

            openBoxes().add (this);
            juce::Desktop::getInstance().addFocusChangeListener (this);
        }

        ~QuestionWindow() override
        {
            juce::Desktop::getInstance().removeFocusChangeListener (this);
            openBoxes().removeAllInstancesOf (this);
            setLookAndFeel (nullptr);
        }

        /** The answer a modal result stands for (0 is Escape or the close button). */
        int answerOf (int result) const noexcept
        {
            return result > 0 && result <= count ? result - 1 : cancel;
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            // A button holding the keyboard takes Return itself, and Space here; Return with the
            // keyboard elsewhere gives the default answer.
            const bool space = key == juce::KeyPress (juce::KeyPress::spaceKey);

            if (space || key == juce::KeyPress (juce::KeyPress::returnKey))
                if (auto* button = KwQuestionBox::getReturnButton (*this); button != nullptr && (! space || button->hasKeyboardFocus (false)))
                {
                    button->triggerClick();
                    return true;
                }

            return juce::AlertWindow::keyPressed (key);
        }

        /** The box's button of answer index, or null. */
        juce::Button* answerButton (int index) const
        {
            for (auto* child : getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getCommandID() == index + 1)
                    return button;

            return nullptr;
        }

    private:
        void globalFocusChanged (juce::Component*) override
        {
            for (auto* child : getChildren())
                if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                    child->repaint();
        }

        const int count, cancel, preferred;
        KwTransientDialog transient { *this };
    };

    /** A box lays itself out on its screen: without one (no display) there is nowhere to ask. */
    bool canShowBoxes()
    {
        return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    int cancelAnswerOf (const KwQuestionBox::Question& question)
    {
        return juce::jlimit (0, juce::jmax (0, (int) question.answers.size() - 1), question.cancelAnswer);
    }

    /** Gives the keyboard back once a box has gone. */
    void returnKeyboard (juce::Component::SafePointer<juce::Component> focusedBefore)
    {
        if (focusedBefore != nullptr && focusedBefore->isShowing())
            focusedBefore->grabKeyboardFocus();
        else
            KwWorkspaceController::returnKeyboardFocus();
    }
}

int KwQuestionBox::ask (const Question& question)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (! question.answers.empty());

    if (! canShowBoxes())
        return cancelAnswerOf (question);

    // Whoever held the keyboard gets it back when the box goes.
    juce::Component::SafePointer<juce::Component> focusedBefore (juce::Component::getCurrentlyFocusedComponent());

    QuestionWindow box (question);
    const int result = ApplicationLoop::runModalLoop (box);
    box.setVisible (false);
    returnKeyboard (focusedBefore);
    return box.answerOf (result);
}

bool KwQuestionBox::confirm (const juce::String& title, const juce::String& message, bool okIsDefault)
{
    Question question;
    question.title = title;
    question.message = message;
    question.answers = { { "OK", {} }, { "Cancel", {} } };
    question.defaultAnswer = okIsDefault ? 0 : 1;
    question.cancelAnswer = 1;
    return ask (question) == 0;
}

void KwQuestionBox::askAsync (const Question& question, std::function<void (int)> answered)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (! question.answers.empty());

    if (! canShowBoxes())
    {
        juce::MessageManager::callAsync ([answered, answer = cancelAnswerOf (question)]
        {
            if (answered != nullptr)
                answered (answer);
        });
        return;
    }

    juce::Component::SafePointer<juce::Component> focusedBefore (juce::Component::getCurrentlyFocusedComponent());
    auto* box = new QuestionWindow (question);   // the modal manager deletes it once answered
    juce::Component::SafePointer<QuestionWindow> safeBox (box);

    box->enterModalState (true, juce::ModalCallbackFunction::create ([safeBox, focusedBefore, answered] (int result)
    {
        const int answer = safeBox != nullptr ? safeBox->answerOf (result) : 0;

        if (safeBox != nullptr)
            safeBox->setVisible (false);

        // The answer may open further dialogs with loops of their own: never from inside the
        // modal manager's own callback.
        juce::MessageManager::callAsync ([focusedBefore, answered, answer]
        {
            returnKeyboard (focusedBefore);

            if (answered != nullptr)
                answered (answer);
        });
    }), true);
}

std::unique_ptr<juce::AlertWindow> KwQuestionBox::create (const Question& question)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return std::make_unique<QuestionWindow> (question);
}

juce::Button* KwQuestionBox::getReturnButton (const juce::Component& box)
{
    if (dynamic_cast<const QuestionWindow*> (&box) == nullptr)
        return nullptr;

    juce::Button* preferred = nullptr;

    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            if (button->hasKeyboardFocus (false))
                return button;

            if (button->getProperties()[defaultAnswerKey])
                preferred = button;
        }

    return preferred;
}

juce::AlertWindow* KwQuestionBox::getOpenBox()
{
    for (int i = openBoxes().size(); --i >= 0;)
        if (auto* box = openBoxes()[i].getComponent())
            return box;

    return nullptr;
}
