#include "app/WorkspaceFileChooser.h"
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
};

namespace
{
/** A dialog window of the program's kind, with its keeper. */
struct KeptDialogWindow : public juce::DocumentWindow
{
    KeptDialogWindow() : juce::DocumentWindow ("Kept dialog", juce::Colours::grey, 0, true) { setSize (300, 200); }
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
        juce::ChildProcess geometry;
        ASSERT_TRUE (geometry.start (juce::StringArray { probe, "geometry", dialog.getName() }));
        const auto numbers = juce::StringArray::fromTokens (geometry.readAllProcessOutput().trim(), false);
        ASSERT_EQ (numbers.size(), 4) << numbers.joinIntoString (" ");
        const juce::Rectangle<int> onTheDisplay (numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue());
        EXPECT_LE (onTheDisplay.getCentre().getDistanceFrom (mainCentre), 1) << onTheDisplay.toString();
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
