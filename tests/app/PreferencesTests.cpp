#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "imaging/pixels/PixelColour.h"
#include "support/StandInScreen.h"
#include "support/TestPictures.h"
#include "widgets/KwColorPicker.h"
#include "AppTestSupport.h"

namespace
{
/** The product controller with its tooltip window visible to the test. */
struct PreferencesController : public MorvaneAppComponent
{
    bool hasTooltipWindow() const { return tooltipWindow != nullptr; }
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

    runLoopUntil ([dialog] { return dialog->getY() == -26; });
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
        auto* dialog = controller.getPreferencesDialog();
        ASSERT_NE (dialog, nullptr);

        // A key while the dialog still slides in is ignored, as a click is: pressed again.
        ASSERT_TRUE (runLoopUntil ([&]
        {
            if (controller.getPreferencesDialog() != nullptr && ! controller.isTimerRunning (GenericAppComponent::closePreferencesId))
                controller.getPeer()->handleKeyPress (juce::KeyPress (key));

            return controller.getPreferencesDialog() == nullptr;
        }, 30000));
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }

    controller.removeFromDesktop();
}
