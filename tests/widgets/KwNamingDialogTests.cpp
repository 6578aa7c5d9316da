/*
 * Drives the naming box through its whole life: it starts above the workspace, slides in, takes a
 * name, slides out, empties itself, reports the name and deletes itself. A controller must exist
 * before the box, which is given no parent yet ends up in the controller's workspace. The slides
 * run on the message loop, so the tests pump it until the animator is idle or the box is gone. The
 * receiver records the state of the box at the moment of the call, and a SafePointer tells when it
 * has been deleted. The last test reads a real display instead of a snapshot.
 */
#include "WidgetTestSupport.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "imaging/formats/ImageFormats.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"
#include "widgets/KwNamingDialog.h"

#include <gtest/gtest.h>

namespace
{
    struct NameReceiver : KwNamingDialogCallback
    {
        void nameEntered (juce::String name, KwNamingDialog* dialog) override
        {
            names.push_back (name);
            // A count of 0 means the box had emptied itself before it reported; it must still be
            // alive to be asked.
            childrenAtCall.push_back (dialog->getNumChildComponents());
            slidingAtCall.push_back (dialog->getAnimator().isAnimating (dialog));
            dialogNames.push_back (dialog->getName());
        }
        std::vector<juce::String> names;
        std::vector<int> childrenAtCall;
        std::vector<bool> slidingAtCall;
        std::vector<juce::String> dialogNames;
    };

    // Holds the box twice and owns it in neither: dialog is for calls while it lives, safe reads
    // null once it is deleted. dialog must stay declared first, as safe is initialised from it.
    struct OpenDialog
    {
        OpenDialog (NameReceiver& receiver)
            : dialog (new KwNamingDialog ("PresetSaveDialog", &receiver, "Save Preset")), safe (dialog)
        {
        }
        KwNamingDialog* dialog;
        juce::Component::SafePointer<KwNamingDialog> safe;
    };

    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
}

TEST (KwNamingDialog, BuildsItsChildrenAndFiltersTheName)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    NameReceiver receiver;
    OpenDialog open (receiver);
    auto& d = *open.dialog;

    // From y -151 with height 150 the bottom edge is at -1, so the box starts wholly out of sight
    // above the workspace.
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (200, -151, 400, 150));
    EXPECT_EQ (controller.events, (std::vector<juce::String> { "begin:PresetSaveDialog" }));
    ASSERT_NE (d.getNameEditor(), nullptr);
    EXPECT_EQ (d.getNameEditor()->getName(), "presetNameBox");
    EXPECT_EQ (d.getNameEditor()->getBounds(), juce::Rectangle<int> (125, 60, 150, 25));
    EXPECT_EQ (d.getOkButton()->getName(), "savePresetDoneButton");
    EXPECT_EQ (d.getOkButton()->getBounds(), juce::Rectangle<int> (205, 97, 71, 22));
    EXPECT_EQ (d.getCancelButton()->getName(), "cancelPresetDoneButton");
    EXPECT_EQ (d.getCancelButton()->getBounds(), juce::Rectangle<int> (124, 97, 71, 22));

    auto& editor = *d.getNameEditor();
    // insertTextAtCaret goes through the input filter as typing does: the exclamation mark is
    // dropped, the space stays.
    editor.insertTextAtCaret ("My Style!");
    EXPECT_EQ (editor.getText(), "My Style");
    editor.clear();
    editor.insertTextAtCaret ("abcdefghij_-ABCDEFGHIJ0123456789");
    // Of the 32 characters offered the first 20 are kept: 10 small letters, 2 signs and 8
    // capitals. A further x finds no room.
    EXPECT_EQ (editor.getText(), "abcdefghij_-ABCDEFGH");
    editor.insertTextAtCaret ("x");
    EXPECT_EQ (editor.getText().length(), 20);

    WidgetTest::pumpUntil ([&] { return ! d.getAnimator().isAnimating (&d); });
    // The box comes to rest with its top 25 pixels still above the edge; the editor, at 60 inside
    // it, is then at 35.
    EXPECT_EQ (d.getY(), -25);
    WidgetTest::writeSnapshot (d.createComponentSnapshot (d.getLocalBounds()), "KwNamingDialog.png");

    EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (d.getClickedButton(), nullptr);     // Shift+Escape does nothing
    EXPECT_FALSE (d.keyPressed (juce::KeyPress ('a')));

    d.keyPressed (escapeKey);
    // Waits on safe alone: d and editor refer to deleted objects once the slide-out is over.
    WidgetTest::pumpUntil ([&] { return open.safe == nullptr; });
    EXPECT_EQ (open.safe.getComponent(), nullptr);
    EXPECT_TRUE (receiver.names.empty());          // Cancel never calls the callback
}

TEST (KwNamingDialog, OkDeliversTheNameOnceAfterTheSlideOutAndAfterTheChildrenAreGone)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    NameReceiver receiver;
    OpenDialog open (receiver);

    // Return during the slide-in does nothing.
    open.dialog->getNameEditor()->setText ("Watery", false);
    open.dialog->keyPressed (returnKey);
    EXPECT_EQ (open.dialog->getClickedButton(), nullptr);
    WidgetTest::pumpUntil ([&] { return ! open.dialog->getAnimator().isAnimating (open.dialog); });

    // No loop runs between the two keys, so Escape meets a box whose Ok is already recorded, and
    // Ok must stay.
    open.dialog->keyPressed (returnKey);
    open.dialog->keyPressed (escapeKey);           // a second press during the slide-out is ignored
    EXPECT_EQ (open.dialog->getClickedButton(), open.dialog->getOkButton());
    // The modal state ends with the key press, while the name and the deletion wait for the
    // slide-out.
    EXPECT_EQ (controller.events.back(), "end:PresetSaveDialog");   // not modal at once

    EXPECT_TRUE (receiver.names.empty());          // sliding out
    ASSERT_NE (open.safe.getComponent(), nullptr);

    WidgetTest::pumpUntil ([&] { return open.safe == nullptr; });
    EXPECT_EQ (receiver.names, (std::vector<juce::String> { "Watery" }));
    EXPECT_EQ (receiver.childrenAtCall, (std::vector<int> { 0 }));
    EXPECT_EQ (receiver.slidingAtCall, (std::vector<bool> { false }));   // once the slide-out has ended
    EXPECT_EQ (receiver.dialogNames, (std::vector<juce::String> { "PresetSaveDialog" }));
    EXPECT_EQ (open.safe.getComponent(), nullptr);
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);
}

TEST (KwNamingDialog, EmptyAndSpaceOnlyNamesAreRefused)
{
    // A name passes if at least one character is not a space, so " a " and "-" pass and four
    // spaces do not.
    const std::pair<const char*, bool> cases[] = {
        { "", false }, { " ", false }, { "    ", false }, { " a ", true }, { "Style 01", true }, { "-", true },
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ (KwNamingDialog::isAcceptableName (name), ok) << '"' << name << '"';

    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    NameReceiver receiver;
    OpenDialog open (receiver);
    WidgetTest::pumpUntil ([&] { return ! open.dialog->getAnimator().isAnimating (open.dialog); });

    open.dialog->getNameEditor()->setText ("   ", false);
    // triggerClick only posts the click, so it takes effect in the pump below. That pump has a
    // fixed length because nothing is expected to happen, which leaves no condition to wait for.
    open.dialog->getOkButton()->triggerClick();
    WidgetTest::pumpMessages (700);
    ASSERT_NE (open.safe.getComponent(), nullptr);  // still open, still modal
    EXPECT_EQ (open.dialog->getClickedButton(), nullptr);
    EXPECT_EQ (open.dialog->getY(), -25);
    EXPECT_EQ (controller.events.back(), "begin:PresetSaveDialog");

    open.dialog->getCancelButton()->triggerClick();
    WidgetTest::pumpUntil ([&] { return open.safe == nullptr; });
    EXPECT_EQ (open.safe.getComponent(), nullptr);
    EXPECT_TRUE (receiver.names.empty());
}

TEST (KwNamingDialog, ADialogDeletedByItsParentDuringTheSlideOutIsSkippedSafely)
{
    WidgetTest::ensureKitPictures();
    // Outlives the block, so a late report from the deleted box would still be recorded.
    NameReceiver receiver;
    {
        WidgetTest::FakeController controller;
        OpenDialog open (receiver);
        WidgetTest::pumpUntil ([&] { return ! open.dialog->getAnimator().isAnimating (open.dialog); });
        open.dialog->getNameEditor()->setText ("Gone", false);
        open.dialog->keyPressed (returnKey);
        // Deleted before the loop runs again: a slide-out that a loaded machine ends within one
        // pass of the loop would have deleted the dialog already.
        ASSERT_TRUE (open.dialog->getAnimator().isAnimating (open.dialog));
        delete open.dialog;                         // the workspace went away mid-slide
    }
    WidgetTest::pumpMessages (700);
    EXPECT_TRUE (receiver.names.empty());

    // And one deleted after it emptied itself but before its message arrived.
    WidgetTest::FakeController controller;
    OpenDialog open (receiver);
    WidgetTest::pumpUntil ([&] { return ! open.dialog->getAnimator().isAnimating (open.dialog); });
    open.dialog->getNameEditor()->setText ("Late", false);
    open.dialog->keyPressed (returnKey);
    // Small steps, to stop in the gap between the emptying and the deletion. safe is read again
    // before each use, as any step may delete the box, and 200 turns bound the wait.
    for (int i = 0; i < 200 && open.safe != nullptr && open.safe->getNumChildComponents() > 0; ++i)
        WidgetTest::pumpMessages (5);
    if (open.safe != nullptr)
        delete open.safe.getComponent();
    WidgetTest::pumpMessages (200);
    // Either outcome is accepted: no name if the delete came first, one if a pump went past the
    // gap. Two would fail.
    EXPECT_TRUE (receiver.names.empty() || receiver.names == std::vector<juce::String> { "Late" });
}

// On a real display (CTest runs this suite under an X server of its own; the program's suite run
// skips it): "Ok" is drawn as the button Return presses, and when the keyboard moves to "Cancel"
// the mark follows it on the screen. The pixels are read back from the display once the window
// has painted, not from a snapshot, which paints afresh what the screen may never have been given.
TEST (DialogKeyboard, TheNamingBoxMarksOkAndTheMarkFollowsTheKeyboardOnTheScreen)
{
    const auto probe = X11Probe::find();

    if (probe.isEmpty())
        GTEST_SKIP() << "needs an X server and the X11 probe";

    FrameworkInternals::keepWindowSystemLibrariesLoaded();
    ASSERT_TRUE (X11Probe::run (probe, { "prepare" }));
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    auto& workspace = controller.workspace;
    // The probe finds the window by this name, so it is set before the window is made.
    workspace.setName ("Naming box check");
    workspace.setBounds (40, 40, 800, 300);
    workspace.addToDesktop (0);
    workspace.setVisible (true);
    ASSERT_TRUE (X11Probe::run (probe, { "wait", workspace.getName(), "30000" }));

    NameReceiver receiver;
    OpenDialog open (receiver);
    auto& d = *open.dialog;
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return ! d.getAnimator().isAnimating (&d); }, 30000));

    TestFiles::ScratchFolder scratch;
    const auto shot = scratch.getChildFile ("screen.png");

    // The screen shows the mark just left of one button (where the ring runs) and not of the other.
    const auto screenMarks = [&] (juce::Button* marked, juce::Button* unmarked)
    {
        // A failed screenshot counts as not yet, and runUntil asks again with a fresh one.
        if (! X11Probe::run (probe, { "screenshot", shot.getFullPathName() }))
            return false;

        const auto screen = loadImageFromFile (shot);
        const auto brightness = [&] (juce::Button* button)
        {
            // The point read is 2 pixels left of the button. Cancel ends at 195 in the box and Ok
            // starts at 205, so Ok's point at 203 is clear of Cancel.
            const auto area = button->getScreenBounds();
            return screen.getPixelAt (area.getX() - 2, area.getCentreY()).getBrightness();
        };
        // isValid comes first so that no pixel is read from an image that failed to load. The gap
        // between 0.6 and 0.8 keeps a half-bright mark from passing for either state.
        return screen.isValid() && brightness (marked) > 0.8f && brightness (unmarked) < 0.6f;
    };

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return screenMarks (d.getOkButton(), d.getCancelButton()); }, 30000));

    d.getCancelButton()->grabKeyboardFocus();
    // Focus may arrive only after messages have run, so it is waited for before the screen is
    // read.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return d.getCancelButton()->hasKeyboardFocus (false); }, 30000));
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return screenMarks (d.getCancelButton(), d.getOkButton()); }, 30000));

    EXPECT_TRUE (d.keyPressed (escapeKey));
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return open.safe == nullptr; }, 30000));
    EXPECT_TRUE (receiver.names.empty());
    workspace.removeFromDesktop();
}
