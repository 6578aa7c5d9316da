/*
 * Drives the workspace controller through undo, redo and the life of an effect preset, from the
 * naming dialog to a ".pre" file on disk and back into the effect layer. A typical test opens a
 * generated photo, sets a strength, saves, moves the strength elsewhere and applies the file, so
 * the value that comes back shows which settings were loaded. Settings are compared as one text,
 * which also catches a change in a field the test does not name. The controller's state carries
 * over between steps: a style or type change requested during a render is dropped, so
 * waitForRender() goes before such a request. Answers and alerts are read from the controller, and
 * its timers show what it has scheduled for later.
 */
#include "document/PresetStore.h"
#include "document/ProjectFile.h"
#include "support/QuestionBoxAnswer.h"
#include "support/StandInScreen.h"
#include "widgets/KwNamingDialog.h"
#include "WorkspaceTestSupport.h"

#include <unistd.h>

namespace
{
// Looks at direct children only and returns the first match, or null when there is none. The
// pointer is not owned by the caller, and for a dialog it goes stale once the dialog is deleted.
juce::Component* findChildNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}
}

// Adds a picture to work on and a shortcut through the naming dialog to the common workspace
// fixture.
class WorkspacePresetsTest : public WorkspaceTest
{
protected:
    // A failed ASSERT in here leaves this helper only; the calling test still runs on, so its
    // later failures may just follow from this one.
    void openPhoto()
    {
        const auto photo = writePicture ("photo.png", *TestPictures::makePhotoLike (96, 64, 3));
        ASSERT_TRUE (controller->openImage (photo, true));
    }

    juce::File presetFolder() const { return appFolder().getChildFile ("EffectPresets").getChildFile ("Morvane"); }

    /** Opens the naming dialog and answers it with name, as its "Ok" would. */
    void saveThroughDialog (const juce::String& name)
    {
        controller->showSavePresetDialog();
        // The dialog is looked up by component name among the controller's children, so a second
        // dialog left open under the same name could be found instead.
        auto* dialog = findChildNamed (*controller, "PresetSaveDialog");
        ASSERT_NE (dialog, nullptr);
        // The controller is handed the dialog along with the name because it accepts an answer
        // only from the dialog it is waiting for.
        controller->nameEntered (name, dialog);
        delete dialog;   // the dialog deletes itself after delivering its answer
    }
};

// Strength serves as the label of each snapshot. Opening gives 1.0 and the loop adds 0.1 to 0.6,
// seven in all, of which the newest five, 0.2 to 0.6, stay reachable.
TEST_F (WorkspacePresetsTest, UndoAndRedoStepThroughTheNewestFiveSnapshots)
{
    controller->undo();   // nothing open: nothing happens
    controller->redo();
    EXPECT_EQ (controller->getUndoStack().getPosition(), -1);

    openPhoto();
    EXPECT_TRUE (freshProject());
    controller->undo();   // only the opening's snapshot
    EXPECT_FLOAT_EQ (strength(), 1.0f);

    for (float v : { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f })
        setStrength (v);

    EXPECT_FALSE (freshProject());
    // The counter counts changes made, not snapshots kept: one for the opening and six for the
    // strengths make 7, although only five can still be stepped through.
    EXPECT_EQ (settings().getIntValue (SettingsKeys::freshProjectUndoCount, 0), 7);

    struct Step { bool back; float expected; };
    // Starting at 0.6, four undos reach 0.2 and the fifth stays there. The two redos then climb to
    // 0.3 and 0.4, which shows that the refused undo did not move the position.
    const Step steps[] = { { true, 0.5f }, { true, 0.4f }, { true, 0.3f }, { true, 0.2f },
                           { true, 0.2f },    // the oldest kept snapshot: nothing further
                           { false, 0.3f }, { false, 0.4f } };

    for (const auto& step : steps)
    {
        step.back ? controller->undo() : controller->redo();
        EXPECT_FLOAT_EQ (strength(), step.expected) << (step.back ? "undo" : "redo");
    }

    // A change after undoing drops the redo branch; undo and redo change no counters.
    const int count = settings().getIntValue (SettingsKeys::freshProjectUndoCount, 0);
    // The position is at 0.4 here, with 0.5 and 0.6 ahead of it. Setting 0.9 replaces both, so
    // redo has nowhere to go and undo lands on 0.4.
    setStrength (0.9f);
    controller->redo();
    EXPECT_FLOAT_EQ (strength(), 0.9f);
    controller->undo();
    EXPECT_FLOAT_EQ (strength(), 0.4f);
    // Of the three calls since count was read, only setStrength() adds to the counter.
    EXPECT_EQ (settings().getIntValue (SettingsKeys::freshProjectUndoCount, 0), count + 1);

    // An effect type change is undone with the settings it had.
    setStrength (0.7f);
    waitForRender();   // a type change is dropped while a render runs
    controller->effectTypeChosen (1);
    EXPECT_EQ (controller->getLayerStack()->getEffectLayer()->getClassName(), "TwoTone");
    // The snapshot has to bring back the kind of effect as well as its numbers, since the layer is
    // a TwoTone at this point and has no Watercolor settings to restore into.
    controller->undo();
    EXPECT_EQ (controller->getLayerStack()->getEffectLayer()->getClassName(), "Watercolor");
    EXPECT_FLOAT_EQ (strength(), 0.7f);
}

// Changes a float, an integer and a flag, so that a preset which drops one kind of value does not
// compare equal.
TEST_F (WorkspacePresetsTest, PresetSavedThroughTheNamingDialogReloadsTheSameSettings)
{
    openPhoto();
    setStrength (0.33f);
    auto s = watercolor()->getSettings();
    s.textureStyle = 4;
    s.washFlippedVerticle = true;
    watercolor()->setSettings (s);
    // Taken before the save and before the strength moves on; it is the reference the applied
    // preset has to match in full.
    const auto saved = effectSettingsText();
    waitForRender();

    saveThroughDialog ("My Style");
    const auto file = presetFolder().getChildFile ("My Style.pre");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString().substring (0, 4), "VER3");
    EXPECT_TRUE (controller->isTimerRunning (500));   // the style browser rebuilds
    EXPECT_TRUE (controller->alerts.isEmpty());

    // Moves away from the saved 0.33 so that applying the file has something to change, and gives
    // the later undo a value of its own, 0.8, to return to.
    setStrength (0.8f);
    waitForRender();   // a style clicked during a render is dropped
    controller->applyPreset (file);
    EXPECT_EQ (effectSettingsText(), saved);
    controller->undo();   // applying pushed a snapshot
    EXPECT_FLOAT_EQ (strength(), 0.8f);
}

// An answer counts when it comes from the dialog now open, has a name and is the first such
// answer. The refused ones must not use the dialog up, since it is still expected to accept a name
// afterwards.
TEST_F (WorkspacePresetsTest, NamingAnswersThatAreNotTheCurrentDialogsOrEmptyWriteNothing)
{
    openPhoto();
    controller->showSavePresetDialog();
    auto* dialog = findChildNamed (*controller, "PresetSaveDialog");
    ASSERT_NE (dialog, nullptr);

    // A live component, but not the dialog the controller opened, so it is the sender's identity
    // that is tested and not just a null check.
    juce::Component stranger;
    controller->nameEntered ("Other", &stranger);
    controller->nameEntered ("", dialog);
    controller->nameEntered ("Other", nullptr);
    EXPECT_FALSE (presetFolder().getChildFile ("Other.pre").exists());

    controller->nameEntered ("../../Escape", dialog);   // reduced to a bare name in the folder
    EXPECT_TRUE (presetFolder().getChildFile ("Escape.pre").existsAsFile());
    // Two steps up from EffectPresets/Morvane is the application folder, so this is where the file
    // would land if the path in the name were followed.
    EXPECT_FALSE (appFolder().getChildFile ("Escape.pre").exists());

    controller->nameEntered ("Twice", dialog);   // the dialog answered already
    EXPECT_FALSE (presetFolder().getChildFile ("Twice.pre").exists());
    // The answers were delivered by hand, so the dialog has not removed itself and the test has to
    // delete it.
    delete dialog;
}

TEST_F (WorkspacePresetsTest, AnExistingNameIsReplacedOnlyAfterConsent)
{
    openPhoto();
    setStrength (0.25f);
    saveThroughDialog ("Keep");
    const auto file = presetFolder().getChildFile ("Keep.pre");
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    setStrength (0.75f);
    controller->replaceAnswer = false;
    saveThroughDialog ("Keep");
    // One question after two saves: the first save found no file of that name and asked nothing.
    EXPECT_EQ (controller->replaceQuestions, 1);
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_TRUE (controller->isTimerRunning (512));   // the dialog comes back
    // Stopped so that the dialog does not come back by itself while the test goes on to open its
    // own.
    controller->stopTimer (512);

    controller->replaceAnswer = true;
    saveThroughDialog ("Keep");
    EXPECT_EQ (controller->replaceQuestions, 2);
    setStrength (0.5f);
    waitForRender();
    controller->applyPreset (file);
    EXPECT_FLOAT_EQ (strength(), 0.75f);
}

// "Replace Preset?" is the program's question box, whose default keeps the preset: Return and
// Escape leave the file as it was and bring the naming dialog back; only "Replace" writes it.
TEST_F (WorkspacePresetsTest, ReplacePresetIsAskedInTheQuestionBoxAndReturnKeepsThePreset)
{
    StandInScreen screen;
    openPhoto();
    setStrength (0.25f);
    saveThroughDialog ("Mine");
    const auto file = presetFolder().getChildFile ("Mine.pre");
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    setStrength (0.75f);
    // From here the question goes to the real box, so the answer comes from a key or a button and
    // not from replaceAnswer.
    controller->replacesInItsBox = true;

    for (const int key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        SCOPED_TRACE (juce::KeyPress (key).getTextDescription());
        // The answer has to be arranged before the save, because the box is opened and answered
        // inside saveThroughDialog(). What was on show is read from seen afterwards.
        const auto seen = QuestionBoxAnswer::pressKey (juce::KeyPress (key));
        saveThroughDialog ("Mine");
        // Without this check a box that never appeared would pass as a refusal, since the file
        // would be unchanged in that case too.
        ASSERT_TRUE (seen->answered);
        EXPECT_EQ (seen->title, "Replace Preset?");
        EXPECT_EQ (seen->returnButton, "Cancel");
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, before);
        EXPECT_TRUE (controller->isTimerRunning (GenericAppComponent::reopenPresetDialogId));   // the dialog comes back
        controller->stopTimer (GenericAppComponent::reopenPresetDialogId);
    }

    const auto seen = QuestionBoxAnswer::clickButton ("Replace");
    saveThroughDialog ("Mine");
    ASSERT_TRUE (seen->answered);
    // Consent ends the exchange, so the naming dialog is not scheduled to return as it is after a
    // refusal.
    EXPECT_FALSE (controller->isTimerRunning (GenericAppComponent::reopenPresetDialogId));
    setStrength (0.5f);
    waitForRender();
    controller->applyPreset (file);
    EXPECT_FLOAT_EQ (strength(), 0.75f);
}

// Gives the loader files that break off or go wrong at different depths, and expects the effect
// settings to stay exactly as they were after each.
TEST_F (WorkspacePresetsTest, DamagedPresetFilesChangeNothing)
{
    openPhoto();
    setStrength (0.6f);
    const auto before = effectSettingsText();

    // Holds the bytes of a real preset, from which the truncated case is cut, so that its
    // beginning is genuine.
    juce::MemoryBlock valid;
    saveThroughDialog ("Good");
    presetFolder().getChildFile ("Good.pre").loadFileAsData (valid);

    struct Case { const char* name; juce::MemoryBlock bytes; };
    // The fixed seed makes the noise the same on each run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock noise (4096);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // Declares nested entities, where b stands for three times a, or twelve letters, and then
    // breaks off inside the string element with nothing closed.
    const juce::String hostileXml = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                                    "<plist><dict><key>&b;</key><string>&b;";
    const Case cases[] = {
        { "empty", {} },
        { "tag only", juce::MemoryBlock ("VER3", 4) },
        { "truncated", juce::MemoryBlock (valid.getData(), 40) },
        { "noise", noise },
        { "hostile xml", juce::MemoryBlock (hostileXml.toRawUTF8(), hostileXml.getNumBytesAsUTF8()) },
    };

    for (const auto& c : cases)
    {
        const auto file = presetFolder().getChildFile (juce::String (c.name) + ".pre");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // Needed for the check to mean anything: a preset dropped because of a running render
        // would leave the settings alone as well.
        waitForRender();
        controller->applyPreset (file);
        EXPECT_EQ (effectSettingsText(), before) << c.name;
    }

    controller->applyPreset (presetFolder().getChildFile ("missing.pre"));
    EXPECT_EQ (effectSettingsText(), before);

    // The good file, applied the same way, does change the settings.
    setStrength (0.1f);
    waitForRender();
    controller->applyPreset (presetFolder().getChildFile ("Good.pre"));
    EXPECT_FLOAT_EQ (strength(), 0.6f);
}

// Puts a plain file where the preset folder should be, so no preset can be created below that
// path.
TEST_F (WorkspacePresetsTest, APresetThatCannotBeWrittenIsReported)
{
    openPhoto();
    presetFolder().deleteRecursively();
    ASSERT_TRUE (presetFolder().replaceWithText ("a file where the folder belongs"));

    saveThroughDialog ("Nowhere");
    EXPECT_EQ (controller->alerts.size(), 1);
    // StringArray gives an empty string for an index past its end, so with no alert this check
    // fails without a crash.
    EXPECT_TRUE (controller->alerts[0].startsWith ("Save Preset"));
    // Nothing was added to the folder, so no rebuild of the style browser is scheduled.
    EXPECT_FALSE (controller->isTimerRunning (500));
}

TEST_F (WorkspacePresetsTest, BeforeAPictureNothingIsAppliedAndDefaultsRoundTrip)
{
    // No test step has written this preset; it has to be in the folder already when the workspace
    // starts.
    const auto style = presetFolder().getChildFile ("Style 01.pre");
    ASSERT_TRUE (style.existsAsFile());
    controller->applyPreset (style);   // recorded, not applied
    // The stack is still empty, so the early request left no snapshot behind.
    EXPECT_EQ (controller->getUndoStack().getPosition(), -1);

    openPhoto();
    setStrength (0.45f);
    controller->defineCurrentSettingsAsDefaults();
    EXPECT_TRUE (controller->isTimerRunning (4001));
    controller->stopTimer (4001);

    KwPropertySet defaults;
    // Reads the property list through a new SettingsFile, so the value must have reached the disk
    // and not just the controller's memory.
    ASSERT_TRUE (defaults.loadFromPlistText (SettingsFile (appFolder().getChildFile ("Morvane.plist"))
                                                 .getValue (SettingsKeys::startupLayerSettings)));
    // The fallback of -1 lies outside the strengths used here, so a missing key cannot pass for a
    // stored 0.45.
    EXPECT_FLOAT_EQ ((float) defaults.getDoubleValue ("overallStrength", -1.0), 0.45f)
        << defaults.createPlistXml()->toString();

    controller->resetDefaultSettings();
    EXPECT_FALSE (SettingsFile (appFolder().getChildFile ("Morvane.plist")).containsKey (SettingsKeys::startupLayerSettings));
}

// Goes through both randomising commands and then undoes twice. Getting second and then first back
// shows that each command pushed a single snapshot of its own.
TEST_F (WorkspacePresetsTest, RandomisingPushesASnapshotEachTime)
{
    openPhoto();
    waitForRender();
    const auto first = effectSettingsText();
    controller->randomizeEffect();
    const auto second = effectSettingsText();
    EXPECT_NE (second, first);
    waitForRender();
    controller->randomizeCurrentEffect();
    EXPECT_NE (effectSettingsText(), second);
    controller->undo();
    EXPECT_EQ (effectSettingsText(), second);
    controller->undo();
    EXPECT_EQ (effectSettingsText(), first);
}

// Runs the real dialog from slide-in to deletion, where the other tests deliver the name to the
// controller directly.
TEST_F (WorkspacePresetsTest, TheNamingDialogsOkSavesThePreset)
{
    openPhoto();
    setStrength (0.55f);
    waitForRender();

    controller->showSavePresetDialog();
    auto* dialog = dynamic_cast<KwNamingDialog*> (findChildNamed (*controller, "PresetSaveDialog"));
    ASSERT_NE (dialog, nullptr);
    // Becomes null when the dialog is deleted, which the plain pointer cannot show.
    juce::Component::SafePointer<juce::Component> safe (dialog);
    runLoopUntil ([dialog] { return ! dialog->getAnimator().isAnimating (dialog); });   // slid in
    dialog->getNameEditor()->setText ("Typed Name", false);
    // triggerClick() only posts the click, so nothing is saved until the message loop runs below.
    dialog->getOkButton()->triggerClick();
    runLoopUntil ([&safe] { return safe == nullptr; });   // slid out, answered, gone

    EXPECT_EQ (safe.getComponent(), nullptr);
    EXPECT_TRUE (presetFolder().getChildFile ("Typed Name.pre").existsAsFile());
    setStrength (0.1f);
    waitForRender();
    controller->applyPreset (presetFolder().getChildFile ("Typed Name.pre"));
    EXPECT_FLOAT_EQ (strength(), 0.55f);
}

TEST_F (WorkspacePresetsTest, ALargePresetIsAppliedBehindTheLoadingPresetOverlay)
{
    openPhoto();
    waitForRender();

    // A built-in style padded past 5000 KiB, and a text file as large that sets nothing.
    juce::String style = presetFolder().getChildFile ("Style 02.pre").loadFileAsString();
    ASSERT_TRUE (style.isNotEmpty());
    // 5000 * 1024 is 5,120,000 spaces, so any text in front of them takes the file past 5000 KiB
    // without altering what it says.
    const juce::String padding = juce::String::repeatedString (" ", 5000 * 1024);
    const auto large = presetFolder().getChildFile ("Large.pre");
    const auto noise = presetFolder().getChildFile ("Noise.pre");
    ASSERT_TRUE (large.replaceWithText (style + padding, false, false, "\n"));
    ASSERT_TRUE (noise.replaceWithText ("x" + padding, false, false, "\n"));

    // Applies the small original first to learn which settings the padded copy has to produce.
    controller->applyPreset (presetFolder().getChildFile ("Style 02.pre"));
    waitForRender();
    const auto styleSettings = effectSettingsText();
    setStrength (0.05f);

    // The noise goes first because it sets nothing. The settings are then still not the style's
    // when the large preset starts, so its delayed application can be seen.
    for (const auto& file : { noise, large })
    {
        const auto before = effectSettingsText();
        controller->applyPreset (file);

        auto* overlay = controller->getPreviewControl()->getActivityIndicator();
        ASSERT_NE (overlay, nullptr) << file.getFileName();
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getText(), "Loading Preset");
        // Looked at before any timer has run: the call has put up the overlay, but the settings
        // must not have moved yet.
        EXPECT_EQ (effectSettingsText(), before) << "applied 100 ms later";

        waitForTimer (300);
        EXPECT_EQ (controller->getPreviewControl()->getActivityIndicator(), nullptr) << file.getFileName();
        EXPECT_TRUE (controller->isInterfaceEnabled());
    }

    EXPECT_EQ (effectSettingsText(), styleSettings);
}

// The trial's preset of six million pairs in 228 MB held the window for 19.4 s and took 2.7 GB.
// A preset of more pairs than any preset holds (here four million in 64 MB, under the byte cap),
// or of more bytes than any holds (a style followed by nothing up to a byte past the cap), is
// refused with its alert as soon as it is looked at, behind the "Loading Preset" overlay, and
// the window goes on answering: the next style applies.
TEST_F (WorkspacePresetsTest, APresetLargerThanAnyPresetIsRefusedWithAnAlertAndTheWindowAnswers)
{
    openPhoto();
    waitForRender();
    setStrength (0.3f);
    waitForRender();
    const auto before = effectSettingsText();

    const auto style = presetFolder().getChildFile ("Style 02.pre");
    const auto many = presetFolder().getChildFile ("Many Pairs.pre");
    const auto huge = presetFolder().getChildFile ("Huge.pre");
    // Each pair takes 16 bytes, so four million make 64,000,000, plus 28 for the surrounding tags.
    ASSERT_TRUE (many.replaceWithText ("<plist><dict>" + juce::String::repeatedString ("<key>k</key><s/>", 4000000) + "</dict></plist>"));
    ASSERT_TRUE (style.copyFileTo (huge));
    // Truncating to a greater length extends the file with zero bytes. It still begins as a
    // genuine style, so its size is what sets it apart from one that loads.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) ProjectFile::maxSettingsFileBytes + 1), 0);

    for (const auto& file : { many, huge })
    {
        // Cleared for each file so that exactly one alert can be expected from it.
        controller->alerts.clear();
        controller->applyPreset (file);

        auto* overlay = controller->getPreviewControl()->getActivityIndicator();
        ASSERT_NE (overlay, nullptr) << file.getFileName();
        EXPECT_EQ (overlay->getText(), "Loading Preset");

        waitForTimer (300);
        EXPECT_EQ (controller->getPreviewControl()->getActivityIndicator(), nullptr) << file.getFileName();
        EXPECT_TRUE (controller->isInterfaceEnabled());
        EXPECT_EQ (effectSettingsText(), before) << file.getFileName();
        ASSERT_EQ (controller->alerts.size(), 1) << file.getFileName();
        EXPECT_EQ (controller->alerts[0], "Load Preset: The preset \"" + file.getFileNameWithoutExtension() + "\" is too large to be loaded.");
    }

    controller->applyPreset (style);
    EXPECT_NE (effectSettingsText(), before);
    // The one alert is still that of the last refused file; the style that follows adds none.
    EXPECT_EQ (controller->alerts.size(), 1);
}
