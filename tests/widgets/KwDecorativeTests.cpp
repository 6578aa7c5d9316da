/*
 * Checks the small painted and modal components by what can be observed from outside. The painted
 * ones are given a size, drawn into a snapshot image and probed at chosen pixels. The modal box is
 * watched through a fake controller that logs begin and end events, a callback that records what
 * it sees, and a pointer that turns null when the box deletes itself. A controller is made before
 * the boxes, which join its workspace as children and leave it again on closing.
 */
#include "WidgetTestSupport.h"

#include "support/StandInScreen.h"
#include "widgets/HorizontalTileComponent.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwInputCloseComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwRoundedComponent.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"

#include <gtest/gtest.h>

// With the shadow on, the panel is inset by 30 on each side, so 400 by 197 leaves 340 by 137;
// without it the inset is 2, and 200 by 120 leaves 196 by 116.
TEST (KwRoundedComponent, DropShadowInsetAndPaintedLayers)
{
    KwRoundedComponent::Options shadowed;
    shadowed.dropShadow = true;
    KwRoundedComponent rounded ("aboutBoxRounded", shadowed);
    rounded.setBounds (0, 0, 400, 197);
    EXPECT_EQ (rounded.getMainShape().getBounds(), juce::Rectangle<float> (30.0f, 30.0f, 340.0f, 137.0f));

    const auto snapshot = rounded.createComponentSnapshot (rounded.getLocalBounds());
    EXPECT_GT (snapshot.getPixelAt (20, 100).getAlpha(), 0);            // shadow outside the panel
    EXPECT_EQ (snapshot.getPixelAt (2, 2).getAlpha(), 0);               // fades out towards the edge
    EXPECT_EQ (snapshot.getPixelAt (200, 100), juce::Colour::greyLevel (0.21f));
    WidgetTest::writeSnapshot (snapshot, "rounded_about_box.png");

    KwRoundedComponent::Options banded;
    banded.topBand = true;
    banded.bottomStrip = true;
    KwRoundedComponent plain ("plain", banded);
    plain.setBounds (0, 0, 200, 120);
    EXPECT_EQ (plain.getMainShape().getBounds(), juce::Rectangle<float> (2.0f, 2.0f, 196.0f, 116.0f));
    // The three probes share x 100 and differ in height: y 15 falls in the top band, y 80 in the
    // strip, and y 50 between them, where the plain panel colour must show.
    const auto bands = plain.createComponentSnapshot (plain.getLocalBounds());
    EXPECT_EQ (bands.getPixelAt (100, 15), juce::Colour (77, 77, 77));
    EXPECT_EQ (bands.getPixelAt (100, 80), juce::Colour::greyLevel (0.24f));   // strip from y 60 to 90
    EXPECT_EQ (bands.getPixelAt (100, 50), juce::Colour::greyLevel (0.21f));

    KwRoundedComponent tiny ("tiny", shadowed);
    tiny.setBounds (0, 0, 40, 40);   // smaller than twice the inset: nothing to draw
    EXPECT_TRUE (tiny.getMainShape().isEmpty());
}

TEST (SmallComponents, TileBandsFillsAndFrames)
{
    juce::Image cap (juce::Image::ARGB, 24, 10, true), middle (juce::Image::ARGB, 4, 10, true);
    cap.clear (cap.getBounds(), juce::Colours::red);
    middle.clear (middle.getBounds(), juce::Colours::green);
    HorizontalTileComponent band (cap, middle, cap);
    band.setSize (100, 20);
    // Each cap takes half its picture's width, 24 / 2 = 12, while its height stretches from 10 to
    // the band's 20. The middle gets the rest, 100 - 2 * 12 = 76, and the right cap starts at 88.
    EXPECT_EQ (band.getPieceArea (0), juce::Rectangle<int> (0, 0, 12, 20));
    EXPECT_EQ (band.getPieceArea (1), juce::Rectangle<int> (12, 0, 76, 20));
    EXPECT_EQ (band.getPieceArea (2), juce::Rectangle<int> (88, 0, 12, 20));
    const auto tiles = band.createComponentSnapshot (band.getLocalBounds());
    EXPECT_EQ (tiles.getPixelAt (5, 10), juce::Colours::red);
    EXPECT_EQ (tiles.getPixelAt (50, 10), juce::Colours::green);
    EXPECT_EQ (tiles.getPixelAt (95, 10), juce::Colours::red);

    // Without pictures the caps have no width, so the middle covers the whole 50 and nothing is
    // painted.
    HorizontalTileComponent empty ({}, {}, {});
    empty.setSize (50, 10);
    EXPECT_EQ (empty.getPieceArea (1), juce::Rectangle<int> (0, 0, 50, 10));
    EXPECT_EQ (empty.createComponentSnapshot (empty.getLocalBounds()).getPixelAt (25, 5).getAlpha(), 0);

    KwColorComponent fill;
    fill.setSize (10, 10);
    EXPECT_EQ (fill.createComponentSnapshot (fill.getLocalBounds()).getPixelAt (5, 5), juce::Colours::white);
    // The bytes run alpha, red, green, blue, so this is an opaque (10, 20, 30).
    const std::uint8_t argb[4] = { 255, 10, 20, 30 };
    fill.setFillColour (argb);
    EXPECT_EQ (fill.createComponentSnapshot (fill.getLocalBounds()).getPixelAt (5, 5), juce::Colour (10, 20, 30));

    ColorComponent plainFill;
    plainFill.setSize (10, 10);
    EXPECT_EQ (plainFill.createComponentSnapshot (plainFill.getLocalBounds()).getPixelAt (5, 5).getAlpha(), 0);
    plainFill.colour = juce::Colour (32, 32, 32);
    EXPECT_EQ (plainFill.createComponentSnapshot (plainFill.getLocalBounds()).getPixelAt (5, 5), juce::Colour (32, 32, 32));

    const juce::Colour turquoise (78, 191, 208);
    WhiteTurquoiseBorderComponent thin ("frame");
    thin.setSize (20, 20);
    auto frame = thin.createComponentSnapshot (thin.getLocalBounds());
    // The frame is one white pixel and then one turquoise pixel. At size 20 the inner ring sits at
    // 1 and at 18 (20 - 2), and the centre stays transparent.
    EXPECT_EQ (frame.getPixelAt (0, 10), juce::Colours::white);
    EXPECT_EQ (frame.getPixelAt (1, 10), turquoise);
    EXPECT_EQ (frame.getPixelAt (18, 18), turquoise);
    EXPECT_EQ (frame.getPixelAt (10, 10).getAlpha(), 0);

    WhiteTurquoiseThickBorderComponent thick ("thickFrame");
    thick.setSize (20, 20);
    frame = thick.createComponentSnapshot (thick.getLocalBounds());
    EXPECT_EQ (frame.getPixelAt (1, 10), juce::Colours::white);
    EXPECT_EQ (frame.getPixelAt (3, 10), turquoise);
    EXPECT_EQ (frame.getPixelAt (4, 10).getAlpha(), 0);
}

namespace
{
    /** Records the component's name and the controller's events at the moment it is told. */
    struct NameReader : public KwModelInputCallback
    {
        explicit NameReader (WidgetTest::FakeController& c) : controller (c) {}
        void inputClosed (KwComponent* closed) override
        {
            // Reading through the pointer needs a live component, so the callback must run before
            // the deletion.
            nameSeen = closed->getName();
            // The count tells the order: 2 means that both begin and end were already logged when
            // this ran.
            eventsWhenTold = controller.events.size();
        }
        WidgetTest::FakeController& controller;
        juce::String nameSeen;
        size_t eventsWhenTold = 0;
    };
}

TEST (KwInputCloseComponent, ModalFromConstructionClosedByRequestOrByAClickOutside)
{
    WidgetTest::FakeController controller;
    NameReader reader (controller);

    auto* about = controller.workspace.getChildComponent (0);
    EXPECT_EQ (about, nullptr);

    // The box deletes itself on closing, so it is held through a SafePointer, which then reads
    // null where a raw pointer would dangle.
    juce::Component::SafePointer<KwInputCloseComponent> box (new KwInputCloseComponent ("aboutBox"));
    controller.workspace.addChildComponent (box.getComponent());
    box->setModelInputCallback (&reader);
    // The false asks whether the box is modal at all, not whether it is the foremost modal one.
    // addChildComponent does not show a child, so the visibility checked next is the box's own
    // doing.
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (controller.events, (std::vector<juce::String> { "begin:aboutBox" }));
    EXPECT_FALSE (controller.alertFlag);

    // No message loop runs between this call and the checks, so the close and the deletion must
    // happen inside it.
    box->requestClose();
    EXPECT_EQ (box.getComponent(), nullptr);   // deleted itself
    EXPECT_EQ (reader.nameSeen, "aboutBox");   // alive when the callback ran...
    EXPECT_EQ (reader.eventsWhenTold, 2u);     // ...after the modal state ended
    EXPECT_EQ (controller.events.back(), "end:aboutBox");
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);

    juce::Component::SafePointer<KwInputCloseComponent> second (new KwInputCloseComponent ("aboutBox"));
    controller.workspace.addChildComponent (second.getComponent());
    juce::Component elsewhere;
    controller.workspace.addAndMakeVisible (elsewhere);
    EXPECT_TRUE (elsewhere.isCurrentlyBlockedByAnotherModalComponent());
    second->inputAttemptWhenModal();   // what the framework calls for a click on `elsewhere`
    // A click outside only posts the close: the box is still there when the call returns and goes
    // once the posted messages are delivered.
    EXPECT_NE (second.getComponent(), nullptr);
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (second.getComponent(), nullptr);
    EXPECT_FALSE (elsewhere.isCurrentlyBlockedByAnotherModalComponent());
}

TEST (KwInputCloseComponent, ReturnAndEscapeCloseTheAboutBoxWhereverTheKeyboardIs)
{
    StandInScreen screen;
    WidgetTest::FakeController controller;
    controller.workspace.setVisible (true);
    controller.workspace.addToDesktop (0);   // keys come in through the workspace's window
    auto* window = controller.workspace.getPeer();
    ASSERT_NE (window, nullptr);

    // closedByKeys goes to the box's constructor; closes is both the expected answer of
    // handleKeyPress and whether the box is gone afterwards.
    struct Case { bool closedByKeys; juce::KeyPress key; bool closes; };
    const Case cases[] = {
        { true, juce::KeyPress (juce::KeyPress::returnKey), true },
        { true, juce::KeyPress (juce::KeyPress::escapeKey), true },
        { true, juce::KeyPress ('x', {}, 'x'), false },
        { false, juce::KeyPress (juce::KeyPress::escapeKey), false },   // a holder of other work keeps its own rule
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription() + (c.closedByKeys ? " closed by keys" : ""));
        juce::Component::SafePointer<KwInputCloseComponent> box (new KwInputCloseComponent ("aboutBox", c.closedByKeys));
        controller.workspace.addChildComponent (box.getComponent());
        EXPECT_EQ (window->handleKeyPress (c.key), c.closes);
        EXPECT_EQ (box == nullptr, c.closes);

        // A box that ignored its key is closed here, so the next turn starts with no modal box
        // left and the event check below holds for each case.
        if (box != nullptr)
            box->requestClose();

        EXPECT_EQ (controller.events.back(), "end:aboutBox");
    }

    controller.workspace.removeFromDesktop();
}

TEST (KwInputCloseComponent, ARoundedBoxOfLabelsClosedByKeysLeavesItsParentOnRequest)
{
    // A box built the way the about box is, from labels of its own: a snapshot to look at, and
    // gone from the workspace once asked to close.
    WidgetTest::FakeController controller;
    controller.workspace.setSize (600, 400);
    // Closing deletes the box, so this raw pointer and those taken from its children are not to be
    // used after requestClose.
    auto* box = new KwInputCloseComponent ("labelBox", true);
    controller.workspace.addChildComponent (box);
    box->setBounds (100, 100, 400, 197);

    KwRoundedComponent::Options shadowed;
    shadowed.dropShadow = true;
    auto* rounded = box->addOwnedChild (std::make_unique<KwRoundedComponent> ("labelBoxRounded", shadowed));
    rounded->setBounds (box->getLocalBounds());
    const char* lines[] = { "Morvane", "Version 1.5.0", "Turns a photograph into a watercolour painting." };
    for (int i = 0; i < 3; ++i)
    {
        auto* label = rounded->addOwnedChild (std::make_unique<KwLabel> ("aboutLabel" + juce::String (i), lines[i]));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        // The labels span x 40 to 360 and the last one y 110 to 134, inside the panel, which
        // covers x 30 to 370 and y 30 to 167.
        label->setBounds (40, 50 + i * 30, 320, 24);
    }
    WidgetTest::writeSnapshot (box->createComponentSnapshot (box->getLocalBounds()), "rounded_box_of_labels.png");
    box->requestClose();
    EXPECT_EQ (controller.workspace.getNumChildComponents(), 0);
}
