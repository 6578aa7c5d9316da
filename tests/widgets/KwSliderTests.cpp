/*
 * Checks how a slider passes its value between the control, a bound float or byte, its listeners
 * and its text, and how it is laid out and drawn. A change made on the control reaches the bound
 * variable at once, while asynchronous listeners hear of it only when the message loop delivers
 * the posted message. In the other direction, update() reads the bound variable into the control
 * and tells no listener. The tests therefore look at the variable first, call deliverPosted(), and
 * only then judge what the listeners received.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/KwSlider.h"

#include <gtest/gtest.h>

namespace
{
    // Keeps one name per call, so the size gives the number of notifications and the entries tell
    // which slider sent them.
    struct CountingListener : public juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override { names.add (s->getName()); }
        juce::StringArray names;
    };
}

TEST (KwSlider, ByteBindingTruncatesAndClamps)
{
    struct Case { double value; int expected; };
    // Fractions are cut, not rounded: 0.99 gives 0 and 255.7 gives 255. 1.0e12 does not fit an
    // int, so the limit has to apply before the value is converted.
    const Case cases[] = { { 0.0, 0 }, { 0.99, 0 }, { 128.4, 128 }, { 255.0, 255 }, { 255.7, 255 },
                           { 256.0, 255 }, { 300.0, 255 }, { 1.0e12, 255 }, { -1.0, 0 }, { -0.5, 0 } };

    KwSliderBase slider ("byteSlider");
    // The range is wide enough that the slider itself does not clip 1.0e12 or -1.0 before the byte
    // conversion sees them, and the interval 0.0 turns off snapping, so 0.99 arrives unchanged.
    slider.setRange (-10.0, 1.0e13, 0.0);
    std::uint8_t byte = 77;
    slider.boundByte = &byte;
    for (const auto& c : cases)
    {
        slider.setValue (-5.0, juce::dontSendNotification);   // a change, so the slider reports
        slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ ((int) byte, c.expected) << c.value;
        EXPECT_EQ ((int) KwSliderBase::toByte (c.value), c.expected) << c.value;
    }
    // Every ordered comparison with NaN is false, so it can slip through a plain range check, and
    // converting it to an integer is undefined. It needs a result of its own, here 0.
    EXPECT_EQ ((int) KwSliderBase::toByte (std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST (KwSlider, WritesBoundFloatBeforeListenersAndUpdateNotifiesNobody)
{
    WidgetTest::FakeController controller;
    KwSlider control ("overallStrengthSlider", nullptr);
    control.setSize (200, 30);
    float value = 0.2f;
    std::uint8_t byte = 0;
    auto& inner = control.getSlider();
    inner.boundFloat = &value;
    CountingListener listener;
    control.addSliderListener (&listener);
    // The same listener twice and then a null one: the single name expected after the first change
    // shows that neither adds a call.
    control.addSliderListener (&listener);
    control.addSliderListener (nullptr);

    EXPECT_EQ (inner.getName(), "overallStrengthSlider");
    // Binding the float does not move the control: it still stands at 0.5 although the variable
    // holds 0.2. Only update() brings the variable in.
    EXPECT_DOUBLE_EQ (inner.getValue(), 0.5);

    inner.setValue (0.7, juce::sendNotificationAsync);
    EXPECT_FLOAT_EQ (value, 0.7f);              // written synchronously
    EXPECT_TRUE (listener.names.isEmpty());     // listeners hear it from the message loop
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (listener.names, juce::StringArray ({ "overallStrengthSlider" }));

    value = 0.3f;
    control.update();
    // Gives a wrongly posted notification the chance to arrive; without this the listener count
    // below would be checked too early to prove anything.
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_NEAR (inner.getValue(), 0.3, 1e-9);
    EXPECT_EQ (listener.names.size(), 1);

    inner.boundByte = &byte;   // with both bound, the byte wins
    // The byte is used as it is, without scaling by 255: 1 becomes 1.0, while the float still
    // holds 0.3.
    byte = 1;
    control.update();
    EXPECT_DOUBLE_EQ (inner.getValue(), 1.0);
}

TEST (KwSlider, PopupTextAndTypedText)
{
    KwSliderBase unit ("unit");
    unit.setRange (0.0, 1.0, 0.01);
    // With a range of 0 to 1 the text is a percentage, so 0.5 reads "50", and typed text is
    // divided by 100 on the way back.
    EXPECT_EQ (unit.getTextFromValue (0.5), "50");
    EXPECT_EQ (unit.getTextFromValue (1.0), "100");
    // Leading spaces and plus signs are skipped before the number is read; text without a number
    // gives 0.
    EXPECT_NEAR (unit.getValueFromText ("  ++ +45"), 0.45, 1e-12);
    EXPECT_EQ (unit.getValueFromText ("abc"), 0.0);

    unit.setTextValueSuffix ("%");
    EXPECT_EQ (unit.getTextFromValue (0.25), "25%");
    EXPECT_NEAR (unit.getValueFromText ("+45%"), 0.45, 1e-12);

    KwSliderBase wide ("wide");
    wide.setRange (0.0, 3.0, 0.0);
    // Beyond a maximum of 1 the text is the plain value. Showing it drops the fraction, but typing
    // keeps it: 2.5 stays 2.5.
    EXPECT_EQ (wide.getTextFromValue (2.4), "2");
    EXPECT_EQ (wide.getValueFromText ("2.5"), 2.5);
}

TEST (KwLabelSlider, RowGeometryAtPanelWidth)
{
    juce::Component panel;
    panel.setSize (253, 400);
    // addAndMakeVisible() does not take ownership, so the row is removed from the panel and
    // deleted by hand at the end.
    auto* row = new KwLabelSlider ("overallStrengthSlider", nullptr, "Global Strength");
    panel.addAndMakeVisible (row);
    // The last two terms are the right and bottom edges, not a size: 0 + 253 and 0 + 44 give a row
    // of 253 by 44.
    setBoundsExpression (*row, "0, 0, left + parent.width, top + 44");

    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 253, 44));
    EXPECT_EQ (row->getCaptionLabel().getBounds(), juce::Rectangle<int> (0, 0, 190, 23));
    // The slider starts at x 5 and runs to the row's right and bottom edges: 253 - 5 = 248 and 44
    // - 10 = 34. It overlaps the caption, which reaches down to 23.
    EXPECT_EQ (row->getSlider().getBounds(), juce::Rectangle<int> (5, 10, 248, 34));
    EXPECT_EQ (row->getCaptionLabel().getText(), "Global Strength");

    // No bounds are set on the row again: resizing the parent alone re-evaluates the expression,
    // and the slider grows to 300 - 5 = 295.
    panel.setSize (300, 400);
    EXPECT_EQ (row->getSlider().getBounds(), juce::Rectangle<int> (5, 10, 295, 34));
    panel.removeChildComponent (row);
    delete row;
}

TEST (KwSlider, DisabledLookIsDarker)
{
    WidgetTest::ensureKitPictures();
    KwSlider control ("s", nullptr);
    control.setSize (200, 30);
    // Puts the thumb near the middle, so x = 30 lies on the track to its left in both pictures and
    // only the enabled state differs between them.
    control.getSlider().setValue (0.5, juce::dontSendNotification);
    const auto enabledShot = control.createComponentSnapshot (control.getLocalBounds());
    control.setSliderEnabled (false);
    const auto disabledShot = control.createComponentSnapshot (control.getLocalBounds());

    // Track pixel left of the thumb: turquoise when enabled, the darker blue when disabled.
    const int y = 20 / 2 - 2;
    EXPECT_EQ (WidgetTest::pixel (enabledShot, 30, y).getRed(), 79);
    EXPECT_EQ (WidgetTest::pixel (disabledShot, 30, y).getRed(), 28);
    EXPECT_FALSE (control.getSlider().isEnabled());
}

TEST (KwSlider, DragWritesNothingUntilReleaseAndNothingWhenBackAtStart)
{
    WidgetTest::FakeController controller;
    KwSlider control ("s", &controller.workspace);
    controller.workspace.addAndMakeVisible (control);
    control.setBounds (0, 0, 205, 20);
    auto& inner = control.getSlider();
    float value = 0.2f;
    inner.boundFloat = &value;
    // Moves the thumb to 0.2 first, so that the press below lands on it and the drag starts from
    // the bound value.
    control.update();
    CountingListener listener;
    control.addSliderListener (&listener);

    // Asks the slider where a value lies, which keeps the test independent of the margins around
    // the track.
    const auto xFor = [&inner] (double v) { return (float) inner.getPositionOfValue (v); };
    const auto at = [&inner] (float x) { return WidgetTest::mouseEventAt (inner, x, 10.0f); };

    // Out to 0.7 and back to 0.2 before releasing: nothing written, nobody told.
    inner.mouseDown (at (xFor (0.2)));
    inner.mouseDrag (at (xFor (0.7)));
    // The control already shows the dragged value while the bound float still holds the old one;
    // the two differ until the mouse is released.
    EXPECT_NEAR (inner.getValue(), 0.7, 0.011);
    EXPECT_FLOAT_EQ (value, 0.2f);
    inner.mouseDrag (at (xFor (0.2)));
    inner.mouseUp (at (xFor (0.2)));
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_FLOAT_EQ (value, 0.2f);
    EXPECT_TRUE (listener.names.isEmpty());

    // Released at 0.7: written at once, listeners afterwards.
    inner.mouseDown (at (xFor (0.2)));
    inner.mouseDrag (at (xFor (0.7)));
    inner.mouseUp (at (xFor (0.7)));
    EXPECT_NEAR (value, 0.7f, 0.011f);
    EXPECT_TRUE (listener.names.isEmpty());
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (listener.names.size(), 1);
    controller.workspace.removeAllChildren();
}
