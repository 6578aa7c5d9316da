#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "imaging/pixels/PixelColour.h"
#include "support/StandInScreen.h"
#include "support/TestPictures.h"
#include "support/X11Probe.h"
#include "widgets/EaseAnimationsRunning.h"
#include "widgets/KwColorPicker.h"
#include "AppTestSupport.h"

namespace
{
/** The product controller with its tooltip window visible to the test, counting the presets'
    rebuilds. */
struct PreferencesController : public MorvaneAppComponent
{
    bool hasTooltipWindow() const { return tooltipWindow != nullptr; }
    void refreshPresetLists() override { ++presetRebuilds; MorvaneAppComponent::refreshPresetLists(); }

    int presetRebuilds = 0;
};

juce::MouseEvent mouseUpAt (juce::Component& component, juce::Point<float> p)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, p, now, 1, false);
}

juce::File snapshotFolder (const juce::File& fallback)
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", {});
    return named.isNotEmpty() ? juce::File (named) : fallback;
}

void writeSnapshot (juce::Component& component, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), out));
}
}

class PreferencesTest : public AppTest
{
protected:
    PreferencesTest()
    {
        registerEmbeddedImages();
        controller.startup();
        controller.setBounds (0, 0, 1000, 700);
    }

    SettingsFile& settings() { return *controller.getSettings(); }

    PreferencesController controller;
};

TEST_F (PreferencesTest, DialogSlidesInModalWritesEveryChangeAndSlidesOutOnDone)
{
    controller.applyTooltipSetting();
    ASSERT_TRUE (controller.hasTooltipWindow());

    controller.showPreferences();
    auto* dialog = controller.getPreferencesDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "preferenceDialog");
    EXPECT_EQ (dialog->getParentComponent(), &controller);
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (275, -236, 450, 235));
    EXPECT_TRUE (dialog->isCurrentlyModal (false));
    EXPECT_TRUE (controller.getAlertFlag());
    controller.showPreferences();     // a second request while open changes nothing
    EXPECT_EQ (controller.getPreferencesDialog(), dialog);

    runLoopUntil ([dialog] { return ! isAnyEaseAnimationRunning() && dialog->getY() == -26; });
    EXPECT_EQ (dialog->getY(), -26);
    writeSnapshot (*dialog, snapshotFolder (home.get()).getChildFile ("PreferencesDialogInWorkspace.png"));

    // Defaults with no settings file; then "Last Saved Location" wins, saved at once.
    EXPECT_TRUE (dialog->getUseImageLocationCheckbox().isChecked());
    dialog->getUseSaveLocationCheckbox().getBox().triggerClick();
    runLoopUntil ([this] { return ! controller.getUseImageLocation(); });
    EXPECT_FALSE (controller.getUseImageLocation());
    EXPECT_EQ (settings().getValue (SettingsKeys::useImageLocation, "x"), "");
    EXPECT_FALSE (settings().needsToBeSaved());
    EXPECT_TRUE (settings().getFile().loadFileAsString().contains ("useImageLocation"));

    dialog->getShowTooltipsCheckbox().getBox().triggerClick();
    runLoopUntil ([this] { return ! controller.hasTooltipWindow(); });
    EXPECT_FALSE (controller.hasTooltipWindow());
    dialog->getShowTooltipsCheckbox().getBox().triggerClick();
    runLoopUntil ([this] { return controller.hasTooltipWindow(); });
    EXPECT_TRUE (controller.hasTooltipWindow());

    // A new background colour reaches the settings and the canvas at once.
    auto* canvas = controller.getCanvas();
    ASSERT_NE (canvas, nullptr);
    canvas->setBounds (0, 0, 200, 200);
    canvas->setImage (TestPictures::makeSolid (200, 200, 0));    // fully transparent: the backdrop shows
    auto& row = dialog->getBackgroundColorChip();
    row.colourChanged (&row.getPicker(), { 255, 30, 60, 90 });
    EXPECT_EQ (settings().getIntValue (SettingsKeys::backgroundGreen), 60);
    EXPECT_EQ (settings().getIntValue (SettingsKeys::backgroundAlpha), 255);
    canvas->fitInWindow (false);
    const auto view = canvas->getImageViewBounds();
    const auto shown = canvas->createComponentSnapshot (canvas->getLocalBounds())
                           .getPixelAt ((int) (view.left + view.right) / 2, (int) (view.top + view.bottom) / 2);
    EXPECT_EQ (shown, juce::Colour (30, 60, 90)) << shown.toDisplayString (true);

    // Done: the dispatcher slides the dialog out; id 601 then ends the modal state and deletes it.
    // A click while the slide-in still runs is ignored: on a loaded machine it may run a little late.
    runLoopUntil ([this]
    {
        controller.slidePreferencesDialogOut();
        return controller.isTimerRunning (GenericAppComponent::closePreferencesId);
    });
    // A second click while it moves is ignored: the slide keeps the first click's end, 282 px up
    // from where the dialog rested, instead of starting another 282 px from halfway. The check
    // needs the dialog to be seen halfway; a loaded machine may close it before that.
    const int endOfSlide = dialog->getY() - dialog->getHeight() - 47;
    int highest = dialog->getY();
    const auto watchSlide = [&]
    {
        if (auto* d = controller.getPreferencesDialog())
            highest = juce::jmin (highest, d->getY());
        return controller.getPreferencesDialog() == nullptr;
    };
    runLoopUntil ([&] { return watchSlide() || highest <= endOfSlide / 2; });
    controller.slidePreferencesDialogOut();
    EXPECT_TRUE (controller.getPreferencesDialog() == nullptr || controller.isTimerRunning (GenericAppComponent::closePreferencesId));
    runLoopUntil (watchSlide);
    EXPECT_EQ (controller.getPreferencesDialog(), nullptr);
    EXPECT_GE (highest, endOfSlide);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // Reopening reads what was stored.
    controller.showPreferences();
    dialog = controller.getPreferencesDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->getUseImageLocationCheckbox().isChecked());
    EXPECT_TRUE (dialog->getUseSaveLocationCheckbox().isChecked());
    EXPECT_EQ (dialog->getBackgroundColour()[3], 90);
    controller.closePreferencesDialog();
    EXPECT_EQ (controller.getPreferencesDialog(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (PreferencesTest, ColourChipPicksFromThePaintedPictureAndClosesBesideIt)
{
    auto* canvas = controller.getCanvas();
    ASSERT_NE (canvas, nullptr);
    canvas->setBounds (0, 0, 400, 300);
    canvas->setImage (TestPictures::makeSolid (100, 80, PixelColour::pack (255, 200, 10, 20)));

    KwColorPicker chip ("chip", juce::Colours::white, juce::Colours::white);
    controller.addAndMakeVisible (chip);
    chip.setBounds (900, 600, 23, 23);
    struct Recorder : KwColorPickerCallback
    {
        void colourChanged (KwColorPicker*, KwArgbBytes c) override { colours.push_back (c); }
        std::vector<KwArgbBytes> colours;
    } recorder;
    chip.callback = &recorder;

    auto* dropper = controller.getCanvasEyeDropper();
    ASSERT_NE (dropper, nullptr);
    EXPECT_EQ (dropper->getPictureSize(), juce::Point<int> (100, 80));
    const auto inside = canvas->imageToView ({ 50.0f, 40.0f });
    const auto beside = canvas->imageToView ({ 150.0f, 40.0f });
    EXPECT_EQ (dropper->getPixelAt (inside), (KwArgbBytes { 255, 200, 10, 20 }));
    EXPECT_EQ (dropper->getPixelAt (beside), (KwArgbBytes {}));
    EXPECT_EQ (dropper->getPixelAt ({ 1.0e30f, 5.0f }), (KwArgbBytes {}));

    bool intercepted = false, openAfterInside = false;
    chip.triggerClick();
    juce::MessageManager::callAsync ([&]
    {
        intercepted = canvas->getMouseInterceptCallback() != nullptr;
        canvas->mouseUp (mouseUpAt (*canvas, inside));
        openAfterInside = chip.getCallOutBox() != nullptr && chip.getCallOutBox()->isVisible();
    });
    juce::MessageManager::callAsync ([&] { canvas->mouseUp (mouseUpAt (*canvas, beside)); });
    {
        // A box that nothing closes fails the test instead of hanging it in the modal loop.
        struct Watchdog : juce::Timer
        {
            explicit Watchdog (KwColorPicker& p) : picker (p) { startTimer (3000); }
            ~Watchdog() override { stopTimer(); }
            void timerCallback() override { stopTimer(); if (auto* b = picker.getCallOutBox()) b->requestClose(); }
            KwColorPicker& picker;
        } watchdog (chip);
        runLoop (100);
    }

    EXPECT_TRUE (intercepted);
    EXPECT_TRUE (openAfterInside);
    EXPECT_EQ (chip.getCallOutBox(), nullptr);
    EXPECT_EQ (canvas->getMouseInterceptCallback(), nullptr);
    EXPECT_EQ (chip.getColour(), juce::Colour (200, 10, 20));
    EXPECT_EQ (recorder.colours, (std::vector<KwArgbBytes> { { 255, 200, 10, 20 } }));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    controller.removeChildComponent (&chip);
}

// The keys reach the dialog as the modal component, wherever the keyboard is: Escape closes it
// and Return presses "Done" (which closes it too: every change is written as it is made).
TEST_F (PreferencesTest, EscapeAndReturnCloseTheDialog)
{
    StandInScreen screen;
    controller.addToDesktop (0);

    for (const int key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (juce::KeyPress (key).getTextDescription());
        controller.showPreferences();
        EXPECT_NE (controller.getPreferencesDialog(), nullptr);

        // A key while the dialog still slides in is ignored, as a click is: pressed again.
        EXPECT_TRUE (runLoopUntil ([&]
        {
            if (controller.getPreferencesDialog() != nullptr && ! controller.isTimerRunning (GenericAppComponent::closePreferencesId))
                controller.getPeer()->handleKeyPress (juce::KeyPress (key));

            return controller.getPreferencesDialog() == nullptr;
        }, 30000));

        controller.closePreferencesDialog();   // the next key starts from a closed dialog
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }

    controller.removeFromDesktop();
}

/** The preferences on a real display, where the keyboard can rest on one of their controls (CTest
    runs the Display suites under an X server of their own; the program's suite run skips them). */
class DisplayPreferences : public AppTest
{
protected:
    DisplayPreferences()
    {
        if (! prepared)
            return;

        registerEmbeddedImages();
        controller.startup();
        controller.setSize (620, 440);   // on the suite's 640 x 480 screen
        window = std::make_unique<juce::DocumentWindow> ("Preferences keys check", juce::Colours::darkgrey, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (&controller, true);
        window->setVisible (true);
        shown = X11Probe::run (probe, { "wait", window->getName(), "30000" });
        controller.grabKeyboardFocus();
    }

    void SetUp() override
    {
        if (probe.isEmpty())
            GTEST_SKIP() << "needs an X server and the X11 probe";

        ASSERT_TRUE (prepared && shown);
        ASSERT_TRUE (runLoopUntil ([this] { return window->getPeer() != nullptr && window->getPeer()->isFocused(); }, 30000));
    }

    void TearDown() override
    {
        controller.closePreferencesDialog();

        if (window != nullptr)
            window->clearContentComponent();
    }

    SettingsFile& settings() { return *controller.getSettings(); }

    /** Opens the preferences and waits until they rest (keys and clicks act only then). The slide
        overshoots and comes back, passing its resting place on the way: it has ended only once no
        animation runs. */
    KwPreferenceComponent* openPreferences()
    {
        controller.showPreferences();
        auto* dialog = controller.getPreferencesDialog();
        EXPECT_TRUE (dialog != nullptr && runLoopUntil ([&]
        {
            return ! isAnyEaseAnimationRunning() && dialog->getY() == -26 && dialog->getDoneButton().hasKeyboardFocus (false);
        }, 30000));
        return dialog;
    }

    bool press (const juce::KeyPress& key) { return window->getPeer()->handleKeyPress (key); }

    /** True when the dialog's picture has the default mark around button: a light ring just
        outside its left end and under its middle, over the dark panel. */
    static bool isMarked (KwPreferenceComponent& dialog, juce::Component& button)
    {
        const auto picture = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
        const auto b = dialog.getLocalArea (button.getParentComponent(), button.getBounds());
        return picture.getPixelAt (b.getX() - 2, b.getCentreY()).getBrightness() > 0.8f
            && picture.getPixelAt (b.getCentreX(), b.getBottom() + 1).getBrightness() > 0.8f;
    }

    const juce::String probe = X11Probe::find();
    // The display's atoms are made before the controller looks them up.
    const bool prepared = probe.isNotEmpty() && X11Probe::run (probe, { "prepare" });
    bool shown = false;
    PreferencesController controller;
    std::unique_ptr<juce::DocumentWindow> window;   // made once the display is prepared
};

// A click on "Show Tooltips" gave the keyboard to the check box, and Return then toggled it again
// and again while the mark stayed on "Done". The check box takes Space; Return presses "Done".
TEST_F (DisplayPreferences, ACheckBoxTakesSpaceAndReturnPressesDone)
{
    auto* dialog = openPreferences();
    ASSERT_NE (dialog, nullptr);
    auto& tooltips = dialog->getShowTooltipsCheckbox();
    ASSERT_TRUE (tooltips.isChecked());

    const auto box = tooltips.getBox().getScreenBounds().getCentre();
    ASSERT_TRUE (X11Probe::run (probe, { "click", juce::String (box.x), juce::String (box.y) }));
    ASSERT_TRUE (runLoopUntil ([&] { return ! tooltips.isChecked() && tooltips.hasKeyboardFocus (true); }, 30000));
    EXPECT_FALSE (settings().getBoolValue (SettingsKeys::showToolTips, true));
    EXPECT_TRUE (isMarked (*dialog, dialog->getDoneButton()));

    // The check box shows that it holds the keyboard: a light outline, here along the caption's top.
    const auto outline = dialog->getLocalArea (&tooltips, juce::Rectangle<int> (tooltips.getCaptionLabel().getX() + 8, 0, 1, 1));
    EXPECT_GT (dialog->createComponentSnapshot (outline).getPixelAt (0, 0).getBrightness(), 0.6f);

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (runLoopUntil ([&] { return tooltips.isChecked(); }));
    EXPECT_TRUE (controller.hasTooltipWindow());

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (runLoopUntil ([&] { return controller.getPreferencesDialog() == nullptr; }, 30000));
    EXPECT_TRUE (settings().getBoolValue (SettingsKeys::showToolTips, false)) << "Return toggled the check box";
    EXPECT_TRUE (controller.hasTooltipWindow());
}

// Tab moved nothing in the preferences: from "Done", where the keyboard starts, it left the
// dialog for the workspace it holds. It goes round the dialog's controls, and the mark follows a
// button that takes Return.
TEST_F (DisplayPreferences, TabGoesRoundTheControlsAndTheMarkFollowsTheButtonReturnPresses)
{
    auto* dialog = openPreferences();
    ASSERT_NE (dialog, nullptr);

    juce::Component* const round[] = { &dialog->getUseImageLocationCheckbox(), &dialog->getUseSaveLocationCheckbox(),
                                       &dialog->getShowTooltipsCheckbox(), &dialog->getBackgroundColorChip().getPicker(),
                                       &dialog->getRebuildButton(), &dialog->getDoneButton() };

    for (auto* control : round)
    {
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_TRUE (control->hasKeyboardFocus (true)) << control->getName();
    }

    const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE (press (shiftTab));
    ASSERT_TRUE (dialog->getRebuildButton().hasKeyboardFocus (false));
    EXPECT_TRUE (isMarked (*dialog, dialog->getRebuildButton()));
    EXPECT_FALSE (isMarked (*dialog, dialog->getDoneButton()));

    // Return presses the marked button: the presets are rebuilt and the dialog stays.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (runLoopUntil ([&] { return controller.presetRebuilds == 1; }));
    EXPECT_EQ (controller.getPreferencesDialog(), dialog);

    // From a check box the mark goes back to "Done", which Return presses.
    EXPECT_TRUE (press (shiftTab));
    EXPECT_TRUE (press (shiftTab));
    ASSERT_TRUE (dialog->getShowTooltipsCheckbox().hasKeyboardFocus (true));
    EXPECT_TRUE (isMarked (*dialog, dialog->getDoneButton()));
    EXPECT_FALSE (isMarked (*dialog, dialog->getRebuildButton()));
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (runLoopUntil ([&] { return controller.getPreferencesDialog() == nullptr; }, 30000));
    EXPECT_EQ (controller.presetRebuilds, 1);
}
