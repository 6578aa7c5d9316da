#include "app/WorkspaceFileChooser.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "support/X11Probe.h"
#include "widgets/KwQuestionBox.h"
#include "widgets/KwTransientDialog.h"
#include "WorkspaceTestSupport.h"

/** The product's controller in a window away from the screen's centre, on a screen larger than
    the file dialog (CTest runs this suite under an X server of its own, as app_dialog_placement;
    the program's suite run has none and skips it). */
class DialogPlacement : public X11Probe::OnItsDisplay<WorkspaceTest>
{
protected:
    /** A smaller screen (a whole run of the program on another display) would hold the window and
        its dialogs inside it, away from where they are put: the test skips there. */
    void SetUp() override
    {
        X11Probe::OnItsDisplay<WorkspaceTest>::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        if (screen == nullptr || screen->totalArea.getWidth() < 1280 || screen->totalArea.getHeight() < 800)
            GTEST_SKIP() << "needs a screen of at least 1280 x 800, as CTest gives it";
    }

    /** Asks a question, notes where its box came up, and closes it. */
    static juce::Rectangle<int> askAndPlace()
    {
        juce::Rectangle<int> place;
        juce::MessageManager::callAsync ([&place]
        {
            if (auto* box = KwQuestionBox::getOpenBox())
            {
                place = box->getScreenBounds();
                box->exitModalState (0);
            }
        });

        KwQuestionBox::Question question;
        question.title = "Save changes?";
        question.message = "Do you want to save the changes you made?";
        question.answers = { { "Save", {} }, { "Don't Save", {} }, { "Cancel", {} } };
        question.cancelAnswer = 2;
        KwQuestionBox::ask (question);
        return place;
    }

    /** Where the display has the window of that title, or an empty rectangle. */
    juce::Rectangle<int> onTheDisplay (const juce::String& title) const
    {
        juce::ChildProcess geometry;

        if (! geometry.start (juce::StringArray { probe, "geometry", title }))
            return {};

        const auto numbers = juce::StringArray::fromTokens (geometry.readAllProcessOutput().trim(), false);

        if (numbers.size() != 4)
            return {};

        return { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
    }

    /** The next line a child prints (without its end), empty once it has ended. */
    static juce::String nextLine (juce::ChildProcess& child)
    {
        juce::String line;
        char c = 0;

        while (child.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;

        return line;
    }
};

namespace
{
/** A dialog window of the program's kind, with its keeper. */
struct KeptDialogWindow : public juce::DocumentWindow
{
    KeptDialogWindow() : juce::DocumentWindow ("Kept dialog", juce::Colours::grey, 0, true) { setSize (300, 200); }
    void paint (juce::Graphics& g) override
    {
        juce::DocumentWindow::paint (g);
        ++paints;
    }

    int paints = 0;
    KwTransientDialog keeper { *this };
};
}

// A dialog came up where it had been put before it showed, whatever happened meanwhile: a
// question was once seen at the screen's top-left corner, and a question asked from the file
// dialog came up over the main window rather than over the file dialog the user had moved. Each
// comes up centred over the window it belongs to.
TEST_F (DialogPlacement, EachDialogComesUpOverTheWindowItBelongsTo)
{
    controller->setSize (400, 300);
    ContentWindow window ("Placement check", *controller, { 700, 350 });
    ASSERT_TRUE (X11Probe::run (probe, { "wait", window.getName(), "30000" }));
    const auto mainCentre = window.getScreenBounds().getCentre();
    ASSERT_NE (mainCentre, juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre());

    // Put at the top-left corner before it shows, and shown again after it was moved there.
    {
        KeptDialogWindow dialog;
        dialog.setTopLeftPosition (0, 0);
        dialog.setVisible (true);
        EXPECT_LE (dialog.getScreenBounds().getCentre().getDistanceFrom (mainCentre), 1) << dialog.getScreenBounds().toString();
        dialog.setVisible (false);
        dialog.setTopLeftPosition (0, 0);
        dialog.setVisible (true);
        EXPECT_LE (dialog.getScreenBounds().getCentre().getDistanceFrom (mainCentre), 1) << dialog.getScreenBounds().toString();

        // Where the display has it.
        ASSERT_TRUE (X11Probe::run (probe, { "wait", dialog.getName(), "30000" }));
        const auto displayed = onTheDisplay (dialog.getName());
        ASSERT_FALSE (displayed.isEmpty());
        EXPECT_LE (displayed.getCentre().getDistanceFrom (mainCentre), 1) << displayed.toString();
    }

    juce::Rectangle<int> chooserPlace, movedChooser, questionOverChooser;
    juce::MessageManager::callAsync ([&]
    {
        auto* chooser = juce::Component::getCurrentlyModalComponent();

        if (chooser == nullptr)
            return;

        chooserPlace = chooser->getScreenBounds();
        chooser->setTopLeftPosition (40, 40);   // as the user drags it
        movedChooser = chooser->getScreenBounds();
        questionOverChooser = askAndPlace();
        chooser->exitModalState (0);
    });

    FileChooserRequest request;
    request.title = "Save Image Location";
    request.saving = true;
    EXPECT_EQ (WorkspaceFileChooser::run (request), juce::File());

    ASSERT_FALSE (chooserPlace.isEmpty());
    EXPECT_LE (chooserPlace.getCentre().getDistanceFrom (mainCentre), 1) << chooserPlace.toString();
    ASSERT_FALSE (questionOverChooser.isEmpty());
    EXPECT_LE (questionOverChooser.getCentre().getDistanceFrom (movedChooser.getCentre()), 1) << questionOverChooser.toString();

    // Asked once the file dialog has gone (the order of a second launch's "Save changes?").
    const auto questionAfter = askAndPlace();
    ASSERT_FALSE (questionAfter.isEmpty());
    EXPECT_LE (questionAfter.getCentre().getDistanceFrom (mainCentre), 1) << questionAfter.toString();
}

// A window manager takes a new window into a frame at the screen's corner and moves the frame
// over where the window asked a moment later. The framework reads its window's place when the
// window is taken in, and its first paint of a window sends the place it holds then back to the
// display: where that paint came after the read, the dialog stayed in the corner (the file dialog,
// on a loaded machine). Here the manager keeps the frame in the corner until told, and the window
// is painted only after the read: the dialog comes up over the main window all the same.
TEST_F (DialogPlacement, ADialogStaysWhereItWasPutWhenItsPlaceIsReadInTheWindowManagersCorner)
{
    controller->setSize (400, 300);
    ContentWindow window ("Placement check", *controller, { 700, 350 });
    ASSERT_TRUE (X11Probe::run (probe, { "wait", window.getName(), "30000" }));

    juce::ChildProcess manager;
    ASSERT_TRUE (manager.start (juce::StringArray { probe, "frame-wm" }, juce::ChildProcess::wantStdOut));
    const struct EndsWithTheTest { juce::ChildProcess& child; ~EndsWithTheTest() { child.kill(); } } ends { manager };
    ASSERT_EQ (nextLine (manager), "ready");

    {
        KeptDialogWindow dialog;
        dialog.setVisible (true);
        const auto placed = dialog.getScreenBounds();
        ASSERT_LE (placed.getCentre().getDistanceFrom (window.getScreenBounds().getCentre()), 1) << placed.toString();

        // Only the display's events, no timer: the framework reads its window in the corner.
        const auto readEnd = juce::Time::getMillisecondCounter() + 30000;

        while (! dialog.getScreenPosition().isOrigin() && juce::Time::getMillisecondCounter() < readEnd)
        {
            FrameworkInternals::handleDisplayEvents();
            juce::Thread::sleep (2);
        }

        ASSERT_TRUE (dialog.getScreenPosition().isOrigin()) << dialog.getScreenBounds().toString();

        // A paint now, and everything it sent reaches the display before the frames are placed.
        const int paintsBefore = dialog.paints;
        ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return dialog.paints > paintsBefore; }, 30000));
        FrameworkInternals::handleDisplayEvents();
        ASSERT_TRUE (X11Probe::run (probe, { "frame-wm-place" }, false));
        ASSERT_EQ (nextLine (manager), "placed");

        EXPECT_EQ (onTheDisplay (dialog.getName()), placed) << onTheDisplay (dialog.getName()).toString();
        EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return dialog.getScreenBounds() == placed; }, 30000)) << dialog.getScreenBounds().toString();
    }
}
