#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwOffsetControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct Receiver : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { senders.push_back (sender); }
        std::vector<juce::Component*> senders;
    };

    /** A 40-pixel knob picture (a 20-pixel knob at scale 1). */
    juce::Image knobPicture()
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::orange);
        g.fillEllipse (0.0f, 0.0f, 40.0f, 40.0f);
        return image;
    }

    struct Dial
    {
        Dial (bool angleOnly, bool withKnob = true)
        {
            parent.setBounds (0, 0, 300, 300);
            dial.setBounds (50, 50, 100, 100);
            parent.addAndMakeVisible (dial);
            if (withKnob)
                dial.setKnobImage (knobPicture(), 1.0f);
            dial.angleValue = &angle;
            dial.distanceValue = &distance;
            dial.angleOnly = angleOnly;
            dial.changeReceiver = &receiver;
            dial.popupParent = &parent;
        }

        void press (float x, float y) { dial.mouseDown (WidgetTest::mouseEventAt (dial, x, y)); }
        void drag (float x, float y) { dial.mouseDrag (WidgetTest::mouseEventAt (dial, x, y)); }
        void release (float x, float y) { dial.mouseUp (WidgetTest::mouseEventAt (dial, x, y)); }

        juce::Component parent;
        KwOffsetControl dial { "offsetControl" };
        float angle = 0.0f, distance = 0.0f;
        Receiver receiver;
    };
}

TEST (KwOffsetControl, KnobGeometryFromItsPicture)
{
    Dial d (false);
    EXPECT_FLOAT_EQ (d.dial.getKnobSize(), 20.0f);
    EXPECT_FLOAT_EQ (d.dial.getRadius(), 40.0f);
    d.dial.setKnobCentre ({ 30.0f, 40.0f });
    EXPECT_EQ (d.dial.getKnobCentre(), juce::Point<float> (30.0f, 40.0f));

    Dial bare (false, false);   // without a picture the knob is a point and R half the width
    EXPECT_FLOAT_EQ (bare.dial.getKnobSize(), 0.0f);
    EXPECT_FLOAT_EQ (bare.dial.getRadius(), 50.0f);
}

TEST (KwOffsetControl, ClicksInsideOutsideAndAngleOnly)
{
    {
        Dial d (false);
        d.press (60.0f, 50.0f);   // inside: under the mouse
        EXPECT_EQ (d.dial.getKnobCentre(), juce::Point<float> (60.0f, 50.0f));
        EXPECT_FLOAT_EQ (d.distance, 0.25f);
        EXPECT_FLOAT_EQ (d.angle, 0.0f);
        d.press (50.0f, 200.0f);  // outside: onto the circle, straight down
        EXPECT_NEAR (d.dial.getKnobCentre().y, 90.0f, 1e-4f);
        EXPECT_FLOAT_EQ (d.distance, 1.0f);
        EXPECT_NEAR (d.angle, juce::MathConstants<float>::halfPi, 1e-6f);
        EXPECT_TRUE (d.receiver.senders.empty());   // the receiver hears only at release
        d.release (50.0f, 200.0f);
        EXPECT_EQ (d.receiver.senders, std::vector<juce::Component*> { &d.dial });
    }
    {
        Dial d (true);
        d.press (55.0f, 52.0f);   // any click away from the centre: on the circle
        EXPECT_NEAR (d.distance, 1.0f, 1e-6f);
        d.press (50.0f, 50.0f);   // the exact centre keeps the angle
        EXPECT_TRUE (std::isfinite (d.angle) && std::isfinite (d.distance));
        EXPECT_NEAR (d.distance, 1.0f, 1e-6f);
        EXPECT_NEAR (d.angle, std::atan2 (2.0f, 5.0f), 1e-5f);
    }
    {
        // The distance is measured against R from the width, also for a dial that is not square.
        Dial d (false);
        d.dial.setSize (100, 60);
        d.press (50.0f, 10.0f);
        EXPECT_NEAR (d.distance, 0.5f, 1e-6f);
    }
}

TEST (KwOffsetControl, BubbleShowsDegreesWhileDraggingInAngleOnlyMode)
{
    Dial d (true);
    d.dial.showValuePopup = true;
    d.press (50.0f, 50.0f);
    auto* bubble = d.dial.getValuePopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &d.parent);

    struct Step { float x, y; const char* text; };
    const Step steps[] = { { 50.0f, 0.0f, "0" }, { 100.0f, 50.0f, "90" }, { 50.0f, 100.0f, "180" },
                           { 0.0f, 50.0f, "270" }, { 0.0f, 0.0f, "315" } };
    for (const auto& step : steps)
    {
        d.drag (step.x, step.y);
        EXPECT_EQ (bubble->getText(), step.text);
    }

    // The bubble for "270": 18 wider than the text in the bold 15-pixel font, 24 high.
    d.drag (0.0f, 50.0f);
    int w = 0, h = 0;
    bubble->getContentSize (w, h);
    EXPECT_EQ (w, juce::roundToInt (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 15.0f).getStringWidthFloat ("270")) + 18);
    EXPECT_EQ (h, 24);

    d.release (0.0f, 50.0f);
    EXPECT_EQ (d.dial.getValuePopup(), nullptr);
    EXPECT_EQ (d.parent.getNumChildComponents(), 1);   // the bubble is gone, the dial stays
    EXPECT_NEAR (d.angle, juce::MathConstants<float>::pi, 1e-5f);
}

TEST (KwOffsetControl, UpdateReadsTheModelAndTheBubbleTimerCloses)
{
    Dial d (false);
    d.angle = -juce::MathConstants<float>::halfPi;
    d.distance = 0.5f;
    d.dial.update();
    EXPECT_NEAR (d.dial.getKnobCentre().x, 50.0f, 1e-4f);
    EXPECT_NEAR (d.dial.getKnobCentre().y, 30.0f, 1e-4f);
    EXPECT_TRUE (d.receiver.senders.empty());

    d.dial.showValuePopup = true;
    d.press (60.0f, 50.0f);
    ASSERT_NE (d.dial.getValuePopup(), nullptr);
    d.dial.getValuePopup()->timerCallback();   // the bubble's timer deletes it through the dial
    EXPECT_EQ (d.dial.getValuePopup(), nullptr);
    d.release (60.0f, 50.0f);
}

TEST (KwOffsetControl, PaintsCircleAndKnob)
{
    Dial d (false);
    d.dial.setKnobCentre ({ 50.0f, 50.0f });
    const auto image = DormantWidgetTest::snapshot (d.dial);
    WidgetTest::writeSnapshot (image, "offset-dial.png");
    EXPECT_EQ (image.getPixelAt (50, 50).getRed(), juce::Colours::orange.getRed());   // knob at the centre
    const auto ring = image.getPixelAt (10, 50);                                    // circle edge at k / 2
    EXPECT_GT (ring.getAlpha(), 100);
    EXPECT_NEAR (ring.getRed(), 178, 3);
    EXPECT_EQ (image.getPixelAt (30, 50).getAlpha(), 0);                            // inside: nothing
}
