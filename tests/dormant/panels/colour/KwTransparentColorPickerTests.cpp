/*
 * Drives a transparent colour picker and its call-out against doubles for the canvas, the host and
 * the colour callback, so the picked pixel is known beforehand. A click opens the box and
 * registers the picker with the dropper as mouse-up receiver; a mouse-up then carries a pixel from
 * the dropper to the callback. Closing the box has to undo both the modal state and the
 * registration.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/colour/KwTransparentColorPicker.h"

namespace
{
    /** A 100 x 100 picture of half-transparent red under the canvas. */
    struct Dropper : KwCanvasEyeDropper
    {
        void setMouseUpReceiver (KwCanvasMouseUpReceiver* r) override { receiver = r; }
        float getZoom() const override { return 1.0f; }
        juce::Point<float> getOffset() const override { return {}; }
        juce::Point<int> getPictureSize() const override { return { 100, 100 }; }
        KwArgbBytes getPixelAt (juce::Point<float> p) const override
        {
            // The upper bounds are exclusive: (99, 99) is on the picture, while (100, 50) gives a
            // default value.
            return p.x >= 0 && p.y >= 0 && p.x < 100 && p.y < 100 ? KwArgbBytes { 128, 250, 0, 0 } : KwArgbBytes {};
        }
        KwCanvasMouseUpReceiver* receiver = nullptr;
    };

    struct Host : DormantPanelTest::HostController
    {
        KwCanvasEyeDropper* getCanvasEyeDropper() override { return &dropper; }
        Dropper dropper;
    };

    struct Reports : KwColorPickerCallback
    {
        void colourChanged (KwColorPicker*, KwArgbBytes c) override { colours.push_back (c); }
        std::vector<KwArgbBytes> colours;
    };

    /** Closes a box that is still open after a while: the test fails instead of hanging. */
    struct BoxWatchdog : juce::Timer
    {
        // A modal loop inside handleClick would keep it from returning but would still run timers,
        // so the close has to come from here. The watchdog must exist before the click.
        explicit BoxWatchdog (KwColorPicker& p) : picker (p) { startTimer (3000); }
        ~BoxWatchdog() override { stopTimer(); }
        void timerCallback() override
        {
            // Stopped first, so a failure is reported once and not every three seconds.
            stopTimer();
            if (auto* box = picker.getCallOutBox())
            {
                ADD_FAILURE() << "the click ran a modal loop";
                box->requestClose();
            }
        }
        KwColorPicker& picker;
    };
}

TEST (KwTransparentColorPicker, TheCallOutOpensWithoutALoopPicksFromTheCanvasWithAlphaAndClosesOnEscape)
{
    WidgetTest::ensureKitPictures();
    Host host;
    Reports reports;
    KwTransparentColorPicker picker ("clear", juce::Colours::transparentBlack, juce::Colours::white);
    host.workspace.addAndMakeVisible (picker);
    picker.setBounds (100, 100, 23, 23);
    picker.callback = &reports;

    KwCallOutBox* box = nullptr;
    {
        BoxWatchdog watchdog (picker);
        picker.handleClick (&picker);   // returns with the box open
        box = picker.getCallOutBox();
    }
    ASSERT_NE (box, nullptr);
    // False counts the box as modal even with another modal component in front.
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (host.dropper.receiver, &picker);

    // A mouse-up on the picture picks its pixel, alpha included; the box stays open.
    picker.canvasMouseUp ({ 50, 50 });
    EXPECT_TRUE (DormantPanelTest::pumpUntil ([&] { return ! reports.colours.empty(); }));
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE (reports.colours.empty());
    EXPECT_EQ (reports.colours.back(), (KwArgbBytes { 128, 250, 0, 0 }));
    EXPECT_EQ (picker.getPickedColour().getAlpha(), 128);
    EXPECT_EQ (picker.getCallOutBox(), box);

    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // No messages are pumped after Escape: box, receiver and modal state must be released by the
    // time keyPressed returns.
    EXPECT_EQ (picker.getCallOutBox(), nullptr);
    EXPECT_EQ (host.dropper.receiver, nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (picker.getSelector().getParentComponent(), nullptr) << "the selector survives the box";

    // A picker that goes while its box is open leaves the workspace free.
    {
        // The inner scope runs the destructor while the box is open.
        KwTransparentColorPicker second ("second", juce::Colours::white, juce::Colours::white);
        host.workspace.addAndMakeVisible (second);
        second.handleClick (&second);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    }
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (host.events.back(), "end:");
    host.workspace.removeChildComponent (&picker);
}
