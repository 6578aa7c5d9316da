/*
 * Tests the preferences dialog, the colour chip with its call-out box and eye-dropper, and the
 * labelled chip row. Small fakes stand in for the settings host, the canvas and the main window,
 * and record what the widgets tell them. Colours travel as four bytes in the order alpha, red,
 * green, blue. Clicks are posted messages, so a result is checked only after the queue has been
 * delivered, and boxes opened on the way are guarded by a watchdog timer.
 */
#include "WidgetTestSupport.h"

#include "support/Contrast.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwMainWindowLookAndFeel.h"
#include "widgets/KwPreferenceComponent.h"
#include "widgets/KwSharedLookAndFeels.h"

#include <gtest/gtest.h>

namespace
{
    // Answers the dialog from a real PropertySet, so whatever one dialog stores can be read back
    // by the next. The counters and flags show which calls arrived; both flags start true, so
    // false proves that a call was made.
    struct Host : KwPreferencesHost
    {
        juce::PropertySet& getPreferenceSettings() override { return settings; }
        void saveSettingsIfNeeded() override { ++saves; }
        void setUseImageLocation (bool b) override { useImageLocation = b; }
        void applyTooltipSetting() override { tooltips = true; }
        void removeTooltipWindow() override { tooltips = false; }
        void refreshPresetLists() override { ++refreshes; }

        juce::PropertySet settings;
        int saves = 0, refreshes = 0;
        bool useImageLocation = true, tooltips = true;
    };

    // The press is only posted by triggerClick, so it is delivered here and callers can check the
    // outcome on their next line.
    void click (KwCheckbox& box) { box.getBox().triggerClick(); ASSERT_TRUE (TestMessageLoop::deliverPosted()); }
}

TEST (KwPreferenceComponent, DefaultsRadioBehaviourAndTheSettingsRoundTrip)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController controller;
    Host host;
    {
        // Lives in its own block so that it is gone before the second dialog is built; only the
        // host's settings carry over between them.
        KwPreferenceComponent prefs (host);
        EXPECT_TRUE (prefs.getUseImageLocationCheckbox().isChecked());
        EXPECT_FALSE (prefs.getUseSaveLocationCheckbox().isChecked());
        EXPECT_TRUE (prefs.getShowTooltipsCheckbox().isChecked());
        // With nothing stored, the background is white with alpha 0, that is, fully transparent.
        const std::uint8_t white0[4] { 0, 255, 255, 255 };
        EXPECT_TRUE (std::equal (white0, white0 + 4, prefs.getBackgroundColour()));
        EXPECT_EQ (prefs.getBackgroundColorChip().getPicker().getName(), "backgroundColorChipColor");
        // withX (0) leaves the horizontal position out of the comparison; only the row and the
        // size are fixed.
        EXPECT_EQ (prefs.getRebuildButton().getBounds().withX (0), juce::Rectangle<int> (0, 163, 193, 31));
        WidgetTest::writeSnapshot (prefs.createComponentSnapshot (prefs.getLocalBounds()), "KwPreferenceComponent.png");

        // Clicking the ticked box keeps it ticked (and the setting true).
        click (prefs.getUseImageLocationCheckbox());
        EXPECT_TRUE (prefs.getUseImageLocationCheckbox().isChecked());
        EXPECT_FALSE (prefs.getUseSaveLocationCheckbox().isChecked());
        EXPECT_TRUE (host.settings.getBoolValue ("useImageLocation", false));

        click (prefs.getUseSaveLocationCheckbox());
        EXPECT_TRUE (prefs.getUseSaveLocationCheckbox().isChecked());
        EXPECT_FALSE (prefs.getUseImageLocationCheckbox().isChecked());
        EXPECT_TRUE (host.settings.containsKey ("useImageLocation"));
        // The fallback "x" would come back if the key were missing, so this tells a stored value
        // from an absent one.
        EXPECT_EQ (host.settings.getValue ("useImageLocation", "x"), "");
        EXPECT_FALSE (host.useImageLocation);

        click (prefs.getShowTooltipsCheckbox());
        EXPECT_FALSE (host.settings.getBoolValue ("showToolTips", true));
        EXPECT_FALSE (host.tooltips);

        // A new colour from the chip writes all four keys; the same colour again reports nothing.
        auto& row = prefs.getBackgroundColorChip();
        // Calls the row's callback directly, as the picker would after a choice, so no box has to
        // be opened here.
        row.colourChanged (&row.getPicker(), { 200, 10, 20, 30 });
        EXPECT_EQ (host.settings.getIntValue ("backgroundColor.red"), 10);
        EXPECT_EQ (host.settings.getIntValue ("backgroundColor.green"), 20);
        EXPECT_EQ (host.settings.getIntValue ("backgroundColor.blue"), 30);
        EXPECT_EQ (host.settings.getIntValue ("backgroundColor.alpha"), 200);
        const int savesBefore = host.saves;
        row.colourChanged (&row.getPicker(), { 200, 10, 20, 30 });
        // An unchanged save count shows that the repeated colour was dropped before it reached the
        // host.
        EXPECT_EQ (host.saves, savesBefore);
        EXPECT_EQ (row.getPicker().getColour(), juce::Colour ((juce::uint8) 10, 20, 30, (juce::uint8) 200));

        prefs.getRebuildButton().triggerClick();
        prefs.getDoneButton().triggerClick();
        // Both presses are still waiting in the queue at this point and are handled here together.
        ASSERT_TRUE (TestMessageLoop::deliverPosted());
        EXPECT_EQ (host.refreshes, 1);
        EXPECT_EQ (controller.events.back(), "changed:savePreferenceDoneButton");
    }

    // Reopening shows what was stored.
    KwPreferenceComponent reopened (host);
    EXPECT_FALSE (reopened.getUseImageLocationCheckbox().isChecked());
    EXPECT_TRUE (reopened.getUseSaveLocationCheckbox().isChecked());
    EXPECT_FALSE (reopened.getShowTooltipsCheckbox().isChecked());
    // Index 1 is red and index 0 is alpha.
    EXPECT_EQ (reopened.getBackgroundColour()[1], 10);
    EXPECT_EQ (reopened.getBackgroundColour()[0], 200);
}

TEST (KwColorPicker, ValueConversions)
{
    const juce::Colour c ((juce::uint8) 10, 20, 30, (juce::uint8) 40);
    EXPECT_EQ (KwColorPicker::toBytes (c), (KwArgbBytes { 40, 10, 20, 30 }));
    EXPECT_EQ (KwColorPicker::fromBytes ({ 40, 10, 20, 30 }), c);
    // While alpha is hidden, the reported colour is forced opaque, 40 becoming 255, though the
    // colour itself keeps its alpha. fillColour follows the same rule for painting.
    EXPECT_EQ (KwColorPicker::reportedBytes (c, false), (KwArgbBytes { 255, 10, 20, 30 }));
    EXPECT_EQ (KwColorPicker::reportedBytes (c, true), (KwArgbBytes { 40, 10, 20, 30 }));
    EXPECT_EQ (KwColorPicker::fillColour (c, false).getAlpha(), 255);
    EXPECT_EQ (KwColorPicker::fillColour (c, true), c);

    struct Case { juce::Point<float> canvas; float zoom; juce::Point<float> offset; bool inside; };
    // A picture of 100 x 50 is used. (199, 99) at zoom 2 gives (99.5, 49.5), just inside, while x
    // = 200 gives exactly 100, which is outside because the far edge does not belong to the
    // picture. (5, 5) with offset 10 turns negative. A zoom of 0 must count as outside.
    const Case cases[] = {
        { { 10, 10 }, 1.0f, { 0, 0 }, true }, { { 5, 5 }, 1.0f, { 10, 10 }, false },
        { { 199, 99 }, 2.0f, { 0, 0 }, true }, { { 200, 50 }, 2.0f, { 0, 0 }, false },
        { { 60, 60 }, 0.5f, { 10, 10 }, false }, { { 30, 30 }, 0.5f, { 10, 10 }, true },
        { { 10, 10 }, 0.0f, { 0, 0 }, false },
    };
    for (const auto& k : cases)
    {
        const auto p = KwColorPicker::toPictureCoordinates (k.canvas, k.zoom, k.offset);
        EXPECT_EQ (KwColorPicker::isInsidePicture (p, { 100, 50 }), k.inside) << k.canvas.toString() << " zoom " << k.zoom;
    }
    // The offset is taken off before dividing by the zoom: (50 - 10) / 0.5 = 80 and (40 - 10) /
    // 0.5 = 60.
    EXPECT_EQ (KwColorPicker::toPictureCoordinates ({ 50, 40 }, 0.5f, { 10, 10 }), juce::Point<float> (80, 60));
}

namespace
{
    // A canvas holding a 100 x 100 picture of plain red, unzoomed and without offset, so canvas
    // and picture coordinates are the same. It keeps the receiver pointer so that tests can see
    // when the picker registers and when it lets go.
    struct Dropper : KwCanvasEyeDropper
    {
        void setMouseUpReceiver (KwCanvasMouseUpReceiver* r) override { receiver = r; }
        float getZoom() const override { return 1.0f; }
        juce::Point<float> getOffset() const override { return {}; }
        juce::Point<int> getPictureSize() const override { return { 100, 100 }; }
        KwArgbBytes getPixelAt (juce::Point<float> p) const override
        {
            return p.x < 100 && p.y < 100 && p.x >= 0 && p.y >= 0 ? KwArgbBytes { 255, 250, 0, 0 } : KwArgbBytes {};
        }
        KwCanvasMouseUpReceiver* receiver = nullptr;
    };

    // Supplies the window in which the box opens and the canvas to pick from. Declare it before
    // the picker, so that it is destroyed after it.
    struct PickerController : WidgetTest::FakeController
    {
        PickerController() { window.setBounds (0, 0, 800, 600); }
        juce::Component* getMainWindowComponent() override { return &window; }
        KwCanvasEyeDropper* getCanvasEyeDropper() override { return &dropper; }
        juce::Component window;
        Dropper dropper;
    };

    struct ColourRecorder : KwColorPickerCallback
    {
        void colourChanged (KwColorPicker*, KwArgbBytes c) override { colours.push_back (c); }
        std::vector<KwArgbBytes> colours;
    };
}

namespace
{
    /** Closes the chip's box after a while, so a box that nothing else closes fails the test
        instead of hanging it in the modal loop.
    */
    struct BoxWatchdog : juce::Timer
    {
        BoxWatchdog (KwColorPicker& p, int ms) : picker (p) { startTimer (ms); }
        ~BoxWatchdog() override { stopTimer(); }

        void timerCallback() override
        {
            // Stopped first, so the callback runs once at most. If the box has already closed,
            // nothing is reported.
            stopTimer();
            if (auto* box = picker.getCallOutBox())
            {
                ADD_FAILURE() << "the box was still open";
                box->requestClose();
            }
        }

        KwColorPicker& picker;
    };
}

// The press is a posted message: it returns with the box open (no modal loop runs inside the
// click), and what is posted after it runs while the box is open.
TEST (KwColorPicker, EyeDropperPicksInsideAndABesideClickClosesAndDeletesTheBox)
{
    PickerController controller;
    KwColorPicker picker ("chip", juce::Colours::white, juce::Colours::white);
    controller.window.addAndMakeVisible (picker);
    picker.setBounds (100, 100, 23, 23);
    ColourRecorder recorder;
    picker.callback = &recorder;

    // The callbacks below write these by reference and run later, so they must be delivered before
    // the variables go out of scope. The checks are made afterwards.
    bool boxWasOpen = false, receiverWasSet = false, stillOpenAfterInsideClick = false;
    juce::Rectangle<int> boxBounds;
    picker.triggerClick();
    // Posted after the press, so it runs once the press has opened the box. Posting order also
    // puts the click beside the picture last.
    juce::MessageManager::callAsync ([&]
    {
        boxWasOpen = picker.getCallOutBox() != nullptr && picker.getCallOutBox()->isCurrentlyModal (false);
        receiverWasSet = controller.dropper.receiver == &picker;
        if (boxWasOpen)
            boxBounds = picker.getCallOutBox()->getBounds();
        picker.canvasMouseUp ({ 50, 50 });         // inside: red picked, box stays
        stillOpenAfterInsideClick = picker.getCallOutBox() != nullptr && picker.getCallOutBox()->isVisible();
    });
    juce::MessageManager::callAsync ([&] { picker.canvasMouseUp ({ 150, 50 }); });   // beside: closes
    {
        BoxWatchdog watchdog (picker, 3000);
        ASSERT_TRUE (TestMessageLoop::deliverPosted());
    }

    EXPECT_TRUE (boxWasOpen);
    EXPECT_TRUE (receiverWasSet);
    EXPECT_TRUE (stillOpenAfterInsideClick);
    // An empty rectangle does not contain its own centre, so the first half shows that bounds were
    // really recorded. The second half requires the box to stand clear of the chip.
    EXPECT_TRUE (boxBounds.contains (boxBounds.getCentre()) && ! boxBounds.intersects (picker.getBounds()));
    EXPECT_EQ (picker.getCallOutBox(), nullptr);          // deleted when it closed
    EXPECT_EQ (controller.dropper.receiver, nullptr);
    EXPECT_EQ (picker.getSelector().getParentComponent(), nullptr);   // taken out again
    EXPECT_EQ (picker.getColour(), juce::Colour (250, 0, 0));
    // Exactly one report: the click inside the picture. The click beside it closes the box without
    // reporting a colour.
    EXPECT_EQ (recorder.colours, (std::vector<KwArgbBytes> { { 255, 250, 0, 0 } }));
    // The one remaining child is the chip, so the box has left the window.
    EXPECT_EQ (controller.window.getNumChildComponents(), 1);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // The next press opens a new box around the same selector; the click handler has returned
    // while it is open, and its own close takes it down.
    picker.triggerClick();
    {
        BoxWatchdog watchdog (picker, 3000);
        ASSERT_TRUE (TestMessageLoop::deliverPosted());
        ASSERT_NE (picker.getCallOutBox(), nullptr);
        EXPECT_TRUE (picker.getCallOutBox()->isCurrentlyModal (false));
        // Closing takes effect within this call, as the checks below pump no messages first.
        picker.getCallOutBox()->requestClose();
    }
    EXPECT_EQ (picker.getCallOutBox(), nullptr);
    EXPECT_EQ (controller.dropper.receiver, nullptr);
    // Still the one colour from the first box: opening and closing without a choice reports
    // nothing.
    EXPECT_EQ (recorder.colours.size(), 1u);

    // A disabled chip opens nothing.
    picker.setPickerEnabled (false);
    picker.triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (controller.window.getNumChildComponents(), 1);
}

TEST (KwColorPicker, AlphaShownOrHiddenWhileTheBoxIsOpenChangesTheOpenSelector)
{
    PickerController controller;
    KwColorPicker picker ("chip", juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 99),
                          juce::Colours::white);
    controller.window.addAndMakeVisible (picker);
    picker.setBounds (100, 100, 23, 23);
    ColourRecorder recorder;
    picker.callback = &recorder;

    // Finds the slider by name and asks whether it is visible, because the selector keeps it in
    // its list even while alpha is hidden.
    const auto alphaSliderShown = [&picker]
    {
        for (auto* slider : picker.getSelector().getSliders())
            if (slider->getName() == "Alpha")
                return slider->isVisible();
        return false;
    };
    // True only if the box exists, is visible and modal, and directly holds the selector. A box
    // that was closed, or that lost its selector when the setting changed, fails this.
    const auto openBox = [&picker]
    {
        auto* box = picker.getCallOutBox();
        return box != nullptr && box->isVisible() && box->isCurrentlyModal (false)
            && picker.getSelector().getParentComponent() == box;
    };

    BoxWatchdog watchdog (picker, 5000);
    picker.triggerClick();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return picker.getCallOutBox() != nullptr; }));
    EXPECT_FALSE (alphaSliderShown());

    // Twice each way: a call that repeats the setting changes nothing.
    for (const bool shown : { true, true, false, false, true })
    {
        SCOPED_TRACE (shown);
        picker.setShowAlpha (shown);
        EXPECT_TRUE (openBox());
        EXPECT_EQ (alphaSliderShown(), shown);
        // Exactly one modal component means the switch did not stack a second box on the first.
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
        EXPECT_EQ (controller.dropper.receiver, &picker) << "the eye-dropper still picks for the box";
    }

    // The user drags the open selector's alpha slider: the owner hears the alpha.
    for (auto* slider : picker.getSelector().getSliders())
        if (slider->getName() == "Alpha")
            slider->setValue (44.0);
    // The report need not arrive inside setValue, so messages are pumped until alpha 44 is heard.
    // The empty check has to come first, because back() on an empty vector is undefined.
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return ! recorder.colours.empty() && recorder.colours.back()[0] == 44; }));
    // Only alpha changes, from 99 to 44; red, green and blue stay as the chip was given them.
    EXPECT_EQ (recorder.colours.back(), (KwArgbBytes { 44, 10, 20, 30 }));

    picker.getCallOutBox()->requestClose();
    EXPECT_EQ (picker.getCallOutBox(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (controller.dropper.receiver, nullptr);
    EXPECT_EQ (picker.getSelector().getParentComponent(), nullptr);
    // The selector outlives its box and keeps the last setting, which was to show alpha.
    EXPECT_TRUE (alphaSliderShown());
}

TEST (KwColorPicker, TransparentColourPaintsACheckerboardOnlyWithAlphaShown)
{
    KwColorPicker picker ("chip", juce::Colours::transparentBlack, juce::Colours::white);
    picker.setSize (24, 24);
    picker.setShowAlpha (true);
    auto snap = picker.createComponentSnapshot (picker.getLocalBounds());
    // The two pixels lie 2 apart, so with squares of 2 x 2 they fall in neighbouring squares.
    EXPECT_NE (snap.getPixelAt (5, 5), snap.getPixelAt (7, 5));   // 2 x 2 squares alternate
    picker.setShowAlpha (false);
    snap = picker.createComponentSnapshot (picker.getLocalBounds());
    EXPECT_EQ (snap.getPixelAt (5, 5), snap.getPixelAt (7, 5));
    // With alpha hidden, transparent black is painted as opaque black and no pattern shows.
    EXPECT_EQ (snap.getPixelAt (5, 5), juce::Colours::black);
}

TEST (KwColorPicker, TheSelectorsLabelsAndValuesAreReadable)
{
    WidgetTest::ensureKitPictures();

    // Inside the main window, as its call-out box shows it.
    juce::Component window;
    // Set on the window alone. The selector finds it through its parent, so it must be added to
    // the window before its colours are asked for.
    window.setLookAndFeel (&KwSharedLookAndFeels::get<KwMainWindowLookAndFeel>());
    window.setSize (300, 300);
    KwColorPicker picker ("chip", juce::Colours::orange, juce::Colours::white);
    auto& selector = picker.getSelector();
    window.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 300, 300);

    const auto background = selector.findColour (juce::ColourSelector::backgroundColourId);
    EXPECT_GE (Contrast::ratio (selector.findColour (juce::ColourSelector::labelTextColourId), background), 4.5);

    int valueBoxes = 0;

    for (auto* slider : selector.getSliders())
    {
        for (auto* child : slider->getChildren())
        {
            if (auto* box = dynamic_cast<juce::Label*> (child))
            {
                // Only the boxes of visible sliders are counted, but the contrast checks below
                // cover the hidden slider's box too.
                valueBoxes += slider->isVisible() ? 1 : 0;
                const auto boxColour = box->findColour (juce::Label::backgroundColourId);
                // The contrast is worked out from this colour alone, so it must be opaque;
                // otherwise whatever lies behind would change the result.
                EXPECT_TRUE (boxColour.isOpaque()) << slider->getName();
                EXPECT_GE (Contrast::ratio (box->findColour (juce::Label::textColourId), boxColour), 4.5) << slider->getName();
            }
        }
    }

    // Alpha is hidden by default, which leaves the red, green and blue sliders.
    EXPECT_EQ (valueBoxes, 3);
    WidgetTest::writeSnapshot (window.createComponentSnapshot (window.getLocalBounds()), "ColourSelector.png");
    // The selector belongs to the picker, and the look and feel is shared and not owned by the
    // window. Both ties are undone before the locals are destroyed.
    window.removeChildComponent (&selector);
    window.setLookAndFeel (nullptr);
}

TEST (KwLabelColorPicker, TheCaptionHasTheRowsWidthLeftOfTheChip)
{
    std::uint8_t colour[4] { 255, 10, 20, 30 };

    // The preferences dialog's row is 120 wide; the effect panel's rows are half a panel.
    for (int width : { 120, 125, 219 })
    {
        KwLabelColorPicker row ("backgroundColorChip", "Background Color", colour);
        row.setSize (width, 35);
        auto& label = row.getLabel();
        const auto border = label.getBorderSize();

        EXPECT_EQ (label.getX(), 0) << width;
        // At width 120 the caption ends at 93 and the chip covers 96 to 119, which leaves 3 pixels
        // between them and 1 at the right edge.
        EXPECT_EQ (label.getRight(), width - 23 + 1 - 5) << width;
        EXPECT_EQ (row.getPicker().getBounds(), juce::Rectangle<int> (width - 24, 0, 23, 23));
        // The text must fit in what the label's borders leave over, or it would be squeezed or cut
        // short at the narrowest width.
        EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()), (float) (label.getWidth() - border.getLeftAndRight())) << width;
    }
}
