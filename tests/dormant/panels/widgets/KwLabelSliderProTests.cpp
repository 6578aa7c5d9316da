/*
 * Tests a slider row with an editable number box, and the box by itself. Typed text is parsed,
 * clamped to the box's range and handed to a callback; the row turns that number into a slider
 * value, writes the bound float and refreshes the shown text. Return and loss of focus both end
 * the editing but arrive as different callbacks, and of the two just the loss of focus reaches the
 * row's listener. Dragging writes the float at every step, while the listener waits for the
 * release.
 */
#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwLabelSliderPro.h"

#include <gtest/gtest.h>

namespace
{
    struct CountingListener : public juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    };

    // Stores the raw text next to the clamped number, so "entered 150 100" shows both what was
    // typed and what the range made of it.
    struct RecordingCallback : public EditableNumberCallback
    {
        void numberEntered (const juce::String& text, int value) override { events.add ("entered " + text + " " + juce::String (value)); }
        void numberEditingFinished (const juce::String& text, int value) override { events.add ("finished " + text + " " + juce::String (value)); }
        juce::StringArray events;
    };

    /** A row in a 300-pixel panel with the model float bound. */
    struct Row
    {
        Row()
        {
            panel.setBounds (0, 0, 300, 100);
            panel.addAndMakeVisible (row);
            // Bound by address: typed and dragged values land in model directly, and update()
            // reads it back.
            row.getSlider().boundFloat = &model;
        }

        /** Types text into the box and confirms it with Return or by taking the focus away. */
        void type (const juce::String& text, bool returnKey)
        {
            // Calls the editor's handlers directly, so the outcome does not depend on the window
            // really having the keyboard focus.
            auto& box = row.getNumberBox();
            box.openEditor();
            box.getEditor().setText (text, true);
            if (returnKey)
                box.textEditorReturnKeyPressed (box.getEditor());
            else
                box.textEditorFocusLost (box.getEditor());
        }

        juce::String shown() { return row.getNumberBox().getLabel().getText(); }

        WidgetTest::FakeController controller;
        juce::Component panel;
        KwLabelSliderPro row { "brushSizeSlider", "Size" };
        float model = 0.0f;
    };
}

TEST (EditableNumber, ParseAndClamp)
{
    struct Case { const char* text; int parsed; };
    // Leading spaces are skipped, one sign is accepted and reading stops at the first character
    // that does not fit, so "12-3" gives 12. Text without a leading number gives 0, and numbers
    // too large for an int stop at its limits. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const Case cases[] = { { "150", 150 }, { "-5", -5 }, { "12-3", 12 }, { "+", 0 }, { "", 0 }, { "  +42", 42 },
                           { "-", 0 }, { "x9", 0 }, { "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (EditableNumber::parseNumber (c.text), c.parsed) << c.text;

    EXPECT_EQ (EditableNumber::clampNumber (150, 0, 100), 100);
    EXPECT_EQ (EditableNumber::clampNumber (-5, 0, 100), 0);
    EXPECT_EQ (EditableNumber::clampNumber (2147483647, 0, 2147483647), 2147483647);
    // Minimum above maximum: below the minimum gives the minimum, anything else the maximum.
    EXPECT_EQ (EditableNumber::clampNumber (3, 10, 5), 10);
    // 50 is not below the minimum of 10, so the maximum decides and gives 5. The 3 above met the
    // minimum first and was not cut down to 5 afterwards.
    EXPECT_EQ (EditableNumber::clampNumber (50, 10, 5), 5);
}

TEST (EditableNumber, ReturnAndFocusLossHandTheNumberOnOnce)
{
    RecordingCallback callback;
    EditableNumber box ("+0", callback);
    box.setSize (36, 18);
    EXPECT_EQ (box.getLabel().getText(), "+0");
    // The range a box has before anyone sets one.
    EXPECT_EQ (box.getMinimum(), -100);
    EXPECT_EQ (box.getMaximum(), 100);

    box.mouseUp (WidgetTest::mouseEventAt (box, 5.0f, 5.0f));
    EXPECT_TRUE (box.isEditing());
    EXPECT_TRUE (box.getWhiteBackdrop().isVisible());
    EXPECT_EQ (box.getEditor().getText(), "+0");

    box.getEditor().setText ("150", true);
    // 150 lies above the maximum of 100, so the callback gets 100 while the label keeps the typed
    // text.
    box.textEditorReturnKeyPressed (box.getEditor());
    EXPECT_FALSE (box.isEditing());
    EXPECT_FALSE (box.getWhiteBackdrop().isVisible());
    EXPECT_EQ (box.getLabel().getText(), "150");   // the typed text until the owner refreshes it
    box.textEditorFocusLost (box.getEditor());     // hiding the editor took its focus: not a second entry
    EXPECT_EQ (callback.events, juce::StringArray ({ "entered 150 100" }));

    box.openEditor();
    box.getEditor().setText ("-7", true);
    box.textEditorEscapeKeyPressed (box.getEditor());   // Escape keeps the editor open
    EXPECT_TRUE (box.isEditing());
    // The editor is still open this time, so losing the focus does count, and -7 passes unchanged
    // because it lies within the range.
    box.textEditorFocusLost (box.getEditor());
    EXPECT_EQ (callback.events, juce::StringArray ({ "entered 150 100", "finished -7 -7" }));

    // The input filter: at most 4 of "0123456789+-".
    box.openEditor();
    // Empties the editor first, since text already there would use up part of the four characters.
    box.getEditor().setText ({}, false);
    // Unwanted letters go before the length is cut: "1a2b345" becomes "12345" and then "1234".
    // Cutting first would leave just "12".
    box.getEditor().insertTextAtCaret ("1a2b345");
    EXPECT_EQ (box.getEditor().getText(), "1234");
}

TEST (KwLabelSliderPro, TypedNumbersInPercentAndPlainUnits)
{
    Row r;
    // Percent mode is on before any range has been set.
    EXPECT_TRUE (r.row.isPercentMode());
    EXPECT_EQ (r.shown(), "+0");
    EXPECT_EQ (r.row.getBounds(), juce::Rectangle<int> (0, 0, 300, 34));
    EXPECT_EQ (r.row.getNumberBox().getBounds(), juce::Rectangle<int> (263, 2, 36, 18));

    r.row.setRange (0.0, 1.0, 0.01);
    struct Case { const char* typed; double value; const char* shown; };
    // In percent mode the typed number is clamped to 0 to 100 and then divided by 100: "150"
    // becomes 100 and then 1.0, "42" becomes 0.42.
    const Case percent[] = { { "150", 1.0, "100" }, { "-5", 0.0, "0" }, { "42", 0.42, "42" } };
    for (const auto& c : percent)
    {
        r.type (c.typed, true);
        EXPECT_NEAR (r.row.getSlider().getValue(), c.value, 1e-9) << c.typed;
        // A wider tolerance than for the slider, because the model is a float and cannot hold 0.42
        // as closely as a double.
        EXPECT_NEAR (r.model, c.value, 1e-6) << c.typed;   // written at once
        EXPECT_EQ (r.shown(), c.shown) << c.typed;
    }

    r.row.setRange (1.0, 500.0, 1.0);
    EXPECT_FALSE (r.row.isPercentMode());
    // Outside percent mode the number is the value itself. "+" parses as 0, which the minimum then
    // lifts to 1.
    const Case plain[] = { { "1000", 500.0, "500" }, { "12-3", 12.0, "12" }, { "+", 1.0, "1" } };
    for (const auto& c : plain)
    {
        r.type (c.typed, true);
        EXPECT_NEAR (r.row.getSlider().getValue(), c.value, 1e-9) << c.typed;
        EXPECT_EQ (r.shown(), c.shown) << c.typed;
    }
}

TEST (KwLabelSliderPro, NumberFollowsTheValue)
{
    Row r;
    r.row.setRangeAndUnit (-1.0, 1.0, true);
    // The box shows a rounded percentage, 0.256 * 100 = 25.6 and so "26". It follows even though
    // the change is made without a notification.
    r.row.setValue (0.256, juce::dontSendNotification);
    EXPECT_EQ (r.shown(), "26");
    r.row.setValue (-0.5, juce::dontSendNotification);
    EXPECT_EQ (r.shown(), "-50");
    EXPECT_EQ (r.row.getNumberBox().getMinimum(), -100);

    r.row.setRange (0.0, 1.0, 0.1);   // steps stay 0.1, the box in percent from 0 to 100
    EXPECT_DOUBLE_EQ (r.row.getSlider().getInterval(), 0.1);
    EXPECT_TRUE (r.row.isPercentMode());
    EXPECT_EQ (r.row.getNumberBox().getMinimum(), 0);
    EXPECT_EQ (r.row.getNumberBox().getMaximum(), 100);

    // Changing the float has no effect on the row by itself; update() carries it over.
    r.model = 0.3f;
    r.row.update();
    EXPECT_EQ (r.shown(), "30");
    WidgetTest::ensureKitPictures();
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (r.panel), "label-slider-pro.png");
}

TEST (KwLabelSliderPro, ListenerHearsDragEndsAndFinishedNumbersOnly)
{
    Row r;
    r.row.setRange (0.0, 1.0, 0.01);

    // A drag that ends before any listener is set tells nobody (and does not crash).
    r.row.sliderDragEnded (&r.row.getSlider());
    // A finished number takes the same path to the listener as the end of a drag, so it too must
    // cope with none being set.
    r.row.numberEditingFinished ("20", 20);

    CountingListener listener;
    r.row.setListener (&listener);
    auto& slider = r.row.getSlider();
    const float y = (float) slider.getHeight() / 2.0f;
    slider.mouseDown (WidgetTest::mouseEventAt (slider, 20.0f, y));
    juce::String lastShown;
    for (float x : { 60.0f, 100.0f, 140.0f })
    {
        slider.mouseDrag (WidgetTest::mouseEventAt (slider, x, y));
        EXPECT_NEAR (r.model, slider.getValue(), 1e-6);   // the model follows every step at once
        // The model is checked before the messages are pumped and the text after, so just the text
        // may wait for the message loop.
        WidgetTest::pumpMessages();
        EXPECT_EQ (r.shown(), juce::String (juce::roundToInt (slider.getValue() * 100.0)));   // and the number
        // Makes sure that every step really moved the slider; one that stood still would pass the
        // two checks above.
        EXPECT_NE (r.shown(), lastShown);
        lastShown = r.shown();
    }
    // Three drag steps so far and no call: the listener's count goes up once, at the release.
    EXPECT_EQ (listener.changes, 0);
    slider.mouseUp (WidgetTest::mouseEventAt (slider, 140.0f, y));
    WidgetTest::pumpMessages();
    EXPECT_EQ (listener.changes, 1);

    r.type ("55", true);    // Return: model written, listener not told
    // Gives a delayed notification the chance to arrive, so the unchanged count is not merely a
    // matter of timing.
    WidgetTest::pumpMessages();
    EXPECT_EQ (listener.changes, 1);
    r.type ("66", false);   // focus lost: listener told
    // Read without pumping, so the listener must have been told before type() returned.
    EXPECT_EQ (listener.changes, 2);
    EXPECT_NEAR (r.model, 0.66, 1e-6);
}

TEST (KwLabelSliderPro, HoverHighlightsCaptionAndBox)
{
    Row r;
    auto& caption = r.row.getCaptionLabel();
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), juce::Colour (250, 250, 250));
    EXPECT_FALSE (r.row.getNumberBox().getGreyBackdrop().isVisible());
    // Caption colour and grey backdrop switch together on a move over the row, and leaving it must
    // bring both back.
    r.row.mouseMove (WidgetTest::mouseEventAt (r.row, 100.0f, 10.0f));
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), juce::Colour (87, 195, 211));
    EXPECT_TRUE (r.row.getNumberBox().getGreyBackdrop().isVisible());
    r.row.mouseExit (WidgetTest::mouseEventAt (r.row, 100.0f, 10.0f));
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), juce::Colour (250, 250, 250));
    EXPECT_FALSE (r.row.getNumberBox().getGreyBackdrop().isVisible());
}
