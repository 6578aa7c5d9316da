#include "WidgetTestSupport.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "support/StandInScreen.h"
#include "support/X11Probe.h"
#include "widgets/KwQuestionBox.h"

#include <gtest/gtest.h>

namespace
{
    KwQuestionBox::Question saveChanges()
    {
        KwQuestionBox::Question question;
        question.title = "Save changes?";
        question.message = "Your changes to \"photo.jpg\" will be lost if you don't save them.";
        question.answers = { { "Save", {} }, { "Don't Save", { juce::KeyPress ('d') } }, { "Cancel", {} } };
        question.defaultAnswer = 0;
        question.cancelAnswer = 2;
        return question;
    }

    KwQuestionBox::Question replaceFile()
    {
        KwQuestionBox::Question question;
        question.title = "File already exists";
        question.message = "There's already a file called \"photo.jpg\". Do you want to replace it?";
        question.icon = juce::MessageBoxIconType::WarningIcon;
        question.answers = { { "Replace", {} }, { "Cancel", {} } };
        question.defaultAnswer = question.cancelAnswer = 1;
        return question;
    }

    std::vector<juce::Button*> buttonsOf (const juce::Component& box)
    {
        std::vector<juce::Button*> buttons;

        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        return buttons;
    }

    /** The smallest rectangle holding every pixel of area that stands out from background. */
    juce::Rectangle<int> standingOut (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        juce::Rectangle<int> found;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const int distance = std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                                   + std::abs (c.getBlue() - background.getBlue());

                if (distance > 60)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
            }

        return found;
    }

    /** A button's face: a pixel inside it, clear of its caption and its rounded edge. */
    juce::Colour faceOf (const juce::Image& snapshot, const juce::Button& button)
    {
        return snapshot.getPixelAt (button.getX() + 5, button.getBounds().getCentreY());
    }
}

TEST (KwQuestionBox, DrawsItsIconWholeAndTheButtonReturnPressesAsTheDefault)
{
    StandInScreen screen;

    struct Case { KwQuestionBox::Question question; juce::String returnButton; const char* snapshot; };
    const Case cases[] = { { saveChanges(), "Save", "KwQuestionBox-save-changes.png" },
                           { replaceFile(), "Cancel", "KwQuestionBox-file-exists.png" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.question.title);
        auto box = KwQuestionBox::create (c.question);
        const auto snapshot = box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f);
        WidgetTest::writeSnapshot (snapshot, c.snapshot);

        const auto buttons = buttonsOf (*box);
        ASSERT_EQ (buttons.size(), c.question.answers.size());
        int buttonsTop = box->getHeight();

        for (auto* button : buttons)
            buttonsTop = juce::jmin (buttonsTop, button->getY());

        // The icon stands clear of the box's edges (the outline left out) and is as high as wide:
        // nothing of it is cut off.
        const auto icon = standingOut (snapshot, { 2, 2, 76, buttonsTop - 4 }, box->findColour (juce::AlertWindow::backgroundColourId));
        EXPECT_GT (icon.getX(), 2) << icon.toString();
        EXPECT_GT (icon.getY(), 2) << icon.toString();
        EXPECT_GE (icon.getWidth(), 40) << icon.toString();
        EXPECT_NEAR (icon.getWidth(), icon.getHeight(), 2) << icon.toString();

        // One face for every button but Return's, which stands out from them.
        auto* returnButton = KwQuestionBox::getReturnButton (*box);
        ASSERT_NE (returnButton, nullptr);
        EXPECT_EQ (returnButton->getButtonText(), c.returnButton);
        const auto defaultFace = faceOf (snapshot, *returnButton);

        for (auto* button : buttons)
            if (button != returnButton)
            {
                const auto face = faceOf (snapshot, *button);
                EXPECT_GT (std::abs (face.getBlue() - defaultFace.getBlue()) + std::abs (face.getRed() - defaultFace.getRed()), 60)
                    << button->getButtonText() << " looks like the default";
            }
    }
}

TEST (KwQuestionBox, KeysAnswerWithoutAModalLoopAndTheAnswerComesOnceTheBoxHasGone)
{
    StandInScreen screen;

    // The keys reach the box as they do when the keyboard is elsewhere: through its window.
    struct Case { KwQuestionBox::Question question; juce::KeyPress key; int answer; };
    const Case cases[] = {
        { saveChanges(), juce::KeyPress (juce::KeyPress::returnKey), 0 },
        { saveChanges(), juce::KeyPress (juce::KeyPress::escapeKey), 2 },
        { saveChanges(), juce::KeyPress ('d', {}, 'd'), 1 },
        { replaceFile(), juce::KeyPress (juce::KeyPress::returnKey), 1 },   // keeping the file is the default
        { replaceFile(), juce::KeyPress (juce::KeyPress::escapeKey), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.question.title + " " + c.key.getTextDescription());
        int answer = -1;
        bool boxGoneWhenAnswered = false;
        KwQuestionBox::askAsync (c.question, [&] (int a) { answer = a; boxGoneWhenAnswered = KwQuestionBox::getOpenBox() == nullptr; });

        auto* box = KwQuestionBox::getOpenBox();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isCurrentlyModal());
        ASSERT_NE (box->getPeer(), nullptr);

        // Space presses only a button that holds the keyboard: here none does (on a display the
        // box's window gives it to the default button).
        juce::Component::unfocusAllComponents();
        box->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
        box->getPeer()->handleKeyPress (c.key);
        EXPECT_EQ (answer, -1) << "answered before the box went";
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return answer >= 0; }));
        EXPECT_EQ (answer, c.answer);
        EXPECT_TRUE (boxGoneWhenAnswered);
    }

    // The waiting form answers the same way from its own loop.
    juce::MessageManager::callAsync ([]
    {
        if (auto* box = KwQuestionBox::getOpenBox())
            box->getPeer()->handleKeyPress (juce::KeyPress ('d', {}, 'd'));
    });
    EXPECT_EQ (KwQuestionBox::ask (saveChanges()), 1);
    EXPECT_EQ (KwQuestionBox::getOpenBox(), nullptr);
}

TEST (KwQuestionBox, WithoutAScreenTheAnswerIsTheCancelAnswer)
{
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "a screen is known here";

    EXPECT_EQ (KwQuestionBox::ask (saveChanges()), 2);

    int answer = -1;
    KwQuestionBox::askAsync (replaceFile(), [&answer] (int a) { answer = a; });
    EXPECT_EQ (KwQuestionBox::getOpenBox(), nullptr);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return answer >= 0; }));
    EXPECT_EQ (answer, 1);
}

// On a real display, where a button of the box holds the keyboard (CTest runs this suite under an
// X server of its own; the program's suite run skips it): Tab moves the keyboard to the next
// answer, which is then drawn as the one Return presses, and Return gives that answer.
TEST (DialogKeyboard, TheQuestionBoxMarksTheButtonTabMovesToAndReturnPressesIt)
{
    const auto probe = X11Probe::find();

    if (probe.isEmpty())
        GTEST_SKIP() << "needs an X server and the X11 probe";

    // As the program does: the X libraries stay loaded, so what they keep for the life of the
    // process is not lost when the framework lets go of them at exit.
    FrameworkInternals::keepWindowSystemLibrariesLoaded();
    ASSERT_TRUE (X11Probe::run (probe, { "prepare" }));
    int answer = -1;
    KwQuestionBox::askAsync (saveChanges(), [&answer] (int a) { answer = a; });
    auto* box = KwQuestionBox::getOpenBox();
    ASSERT_NE (box, nullptr);
    const auto buttons = buttonsOf (*box);
    ASSERT_EQ (buttons.size(), 3u);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return buttons[0]->hasKeyboardFocus (false); }, 30000));

    const auto marked = faceOf (box->createComponentSnapshot (box->getLocalBounds()), *buttons[0]);
    EXPECT_TRUE (box->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey)));
    ASSERT_TRUE (buttons[1]->hasKeyboardFocus (false));
    EXPECT_EQ (KwQuestionBox::getReturnButton (*box), buttons[1]);

    const auto snapshot = box->createComponentSnapshot (box->getLocalBounds());
    EXPECT_EQ (faceOf (snapshot, *buttons[1]).toString(), marked.toString());
    EXPECT_NE (faceOf (snapshot, *buttons[0]).toString(), marked.toString());

    EXPECT_TRUE (box->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return answer >= 0; }));
    EXPECT_EQ (answer, 1);
}
