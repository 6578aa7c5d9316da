/*
 * Tests the crop tool in two layers: the free geometry functions with fixed numbers, then the
 * controller in a workspace with simulated mouse, button and key input. The controller hands the
 * cropped picture to its owner through a callback and is deleted later from the message loop. The
 * second test therefore pumps messages until a SafePointer turns null before it looks at the
 * result, and calls show again for the next case.
 */
#include "dormant/panels/CropWithAspectController.h"

#include "support/TestPictures.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace CropWithAspect;

namespace
{
    // Counts the callbacks as well as keeping the last picture, so a test can tell a second
    // delivery from a leftover of the first.
    struct Owner : CropWithAspectControllerCallback
    {
        bool cropApplied (CropWithAspectController&, KwRef<KwImageRgbaBytes> picture) override
        {
            received = std::move (picture);
            ++calls;
            return true;
        }
        KwRef<KwImageRgbaBytes> received;
        int calls = 0;
    };

    // Sends a press and one drag without a release, which is enough because the crop frame is read
    // straight afterwards.
    void dragFrom (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
    {
        c.mouseDown (WidgetTest::mouseEventAt (c, from.x, from.y));
        c.mouseDrag (WidgetTest::mouseEventAt (c, to.x, to.y));
    }
}

TEST (CropWithAspectGeometry, AspectLayoutFractionsAndHandles)
{
    EXPECT_FLOAT_EQ (aspectOf (300, 150), 2.0f);
    EXPECT_FLOAT_EQ (aspectOf (300, 0), 1.0f);     // no division by a zero height
    EXPECT_FLOAT_EQ (aspectOf (0, 0), 1.0f);
    // The result is the largest size of the given ratio that fits into 100 x 90. For ratio 2 the
    // width limits it, 100 / 2 = 50; for 0.5 the height does, 90 * 0.5 = 45.
    EXPECT_EQ (constrainToAspect (2.0f, 100.0f, 90.0f), juce::Point<float> (100.0f, 50.0f));
    EXPECT_EQ (constrainToAspect (0.5f, 100.0f, 90.0f), juce::Point<float> (45.0f, 90.0f));
    EXPECT_EQ (constrainToAspect (1.0f, 100.0f, 90.0f), juce::Point<float> (90.0f, 90.0f));

    // 200 x 100 into 400 x 290: fit 400 x 200, margins 10 and 5: 360 x 180 centred.
    const auto image = layoutPicture (200, 100, 400, 290);
    EXPECT_EQ (juce::Rectangle<float>::leftTopRightBottom (image.left, image.top, image.right, image.bottom),
               juce::Rectangle<float>::leftTopRightBottom (20.0f, 55.0f, 380.0f, 235.0f));

    // A one-pixel picture rectangle gives finite fractions.
    const auto f = cropFractions (KwFloatRect (5, 5, 5, 5), KwFloatRect (5, 5, 5, 5));
    EXPECT_TRUE (std::isfinite (f.left) && std::isfinite (f.right) && std::isfinite (f.top) && std::isfinite (f.bottom));
    const auto whole = cropFractions (image, image);
    EXPECT_EQ (juce::Rectangle<float>::leftTopRightBottom (whole.left, whole.top, whole.right, whole.bottom),
               juce::Rectangle<float>::leftTopRightBottom (0.0f, 0.0f, 1.0f, 1.0f));

    const KwFloatRect crop (100, 100, 200, 150);
    // The corner handles reach outside the frame, as (214, 108) is 14 pixels right of the top
    // right corner and still hits it. Corners also win over moving inside the frame. The edges
    // between them have no handle: one pixel inside the top edge moves, one pixel outside hits
    // nothing.
    const struct { float x, y; DragMode mode; } hits[] = {
        { 100, 100, topLeft }, { 214, 108, topRight }, { 88, 160, bottomLeft }, { 199, 149, bottomRight },
        { 150, 125, move }, { 300, 300, none }, { 150, 101, move }, { 150, 99, none },
    };
    for (const auto& h : hits)
        EXPECT_EQ (hitTest (crop, h.x, h.y), h.mode) << h.x << "," << h.y;

    // A corner drag keeps 20 pixels before the ratio; a move stops at the picture's edges.
    juce::Point<float> last (200, 150);
    // Pulling the corner to (0, 0) would turn the frame inside out, so the minimum of 20 applies
    // to both sides at ratio 1.
    const auto small = drag (bottomRight, image, crop, 1.0f, last, 0, 0);
    EXPECT_FLOAT_EQ (small.right - small.left, 20.0f);
    EXPECT_FLOAT_EQ (small.bottom - small.top, 20.0f);
    // The move is measured from this point, so it has to be set to the new grab position before
    // the next drag.
    last = { 150, 125 };
    const auto moved = drag (move, image, crop, 1.0f, last, -500, -500);
    EXPECT_FLOAT_EQ (moved.left, image.left);
    EXPECT_FLOAT_EQ (moved.top, image.top);
    EXPECT_FLOAT_EQ (moved.right - moved.left, 100.0f);

    // The fractions are limited to 0..1 before they become pixels: left -0.2 gives 0, right 1.4
    // gives 100, and top 0.5 of 50 rows gives 25.
    EXPECT_EQ (pixelRectangle (KwFloatRect (-0.2f, 0.5f, 1.4f, 1.0f), 100, 50), juce::Rectangle<int> (0, 25, 100, 25));
    EXPECT_TRUE (pixelRectangle (KwFloatRect (0, 0, 1, 1), 0, 0).isEmpty());
}

TEST (CropWithAspectController, SquareReferenceClampedApplyAndEscape)
{
    WidgetTest::ensureKitPictures();
    WidgetTest::FakeController workspace;
    workspace.workspace.setSize (1000, 800);
    Owner owner;

    // A square reference keeps every resize square, and Apply hands a square over.
    auto picture = TestPictures::makePhotoLike (200, 100);
    auto* controller = CropWithAspectController::show (&owner, picture, 50, 50, "Crop", workspace.workspace, { 500, 10, 20, 20 });
    juce::Component::SafePointer<CropWithAspectController> safe (controller);
    auto& inside = controller->getInsideComponent();
    const auto crop0 = inside.getCropRect();
    EXPECT_FLOAT_EQ (crop0.right - crop0.left, crop0.bottom - crop0.top);
    // The pointer moves unevenly, 37 pixels across and 11 up, so the frame stays square only if
    // the ratio is applied during the drag.
    dragFrom (inside, { crop0.right, crop0.bottom }, { crop0.right - 37.0f, crop0.bottom - 11.0f });
    const auto crop1 = inside.getCropRect();
    EXPECT_FLOAT_EQ (crop1.right - crop1.left, crop1.bottom - crop1.top);

    juce::Image snapshot = controller->createComponentSnapshot (controller->getLocalBounds());
    WidgetTest::writeSnapshot (snapshot, "crop_with_aspect.png");

    controller->getApplyButton()->triggerClick();
    // The click is delivered as a message and the controller goes away later still, so this waits
    // about a second at most. The raw pointer must not be used after this line.
    ASSERT_TRUE ([&] { for (int i = 0; i < 100 && safe != nullptr; ++i) WidgetTest::pumpMessages (10); return safe == nullptr; }());
    ASSERT_EQ (owner.calls, 1);
    ASSERT_NE (owner.received, nullptr);
    EXPECT_EQ (owner.received->getWidth(), owner.received->getHeight());

    // A frame moved past the picture's bottom right hands the clamped rectangle's pixels.
    controller = CropWithAspectController::show (&owner, picture, 0, 0, "Crop", workspace.workspace, { 500, 10, 20, 20 });
    safe = controller;
    auto& inside2 = controller->getInsideComponent();
    // Half of 200 x 100 starts at (100, 50), and 1.3 is limited to the picture's edge, leaving 100
    // x 50 pixels. The two corner pixels compared below show that the content was not shifted or
    // scaled.
    inside2.setCropFractions (KwFloatRect (0.5f, 0.5f, 1.3f, 1.3f));
    controller->getApplyButton()->triggerClick();
    ASSERT_TRUE ([&] { for (int i = 0; i < 100 && safe != nullptr; ++i) WidgetTest::pumpMessages (10); return safe == nullptr; }());
    ASSERT_EQ (owner.calls, 2);
    EXPECT_EQ (owner.received->getWidth(), 100);
    EXPECT_EQ (owner.received->getHeight(), 50);
    EXPECT_EQ (owner.received->getPixel (0, 0), picture->getPixel (100, 50));
    EXPECT_EQ (owner.received->getPixel (99, 49), picture->getPixel (199, 99));

    // Escape calls no owner; the box and the panel go (the leak checker sees the rest).
    controller = CropWithAspectController::show (&owner, picture, 3, 2, "Crop", workspace.workspace, { 500, 10, 20, 20 });
    safe = controller;
    // Escape with a modifier is left unhandled, so the panel is still there for the plain Escape
    // that closes it.
    EXPECT_FALSE (controller->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (controller->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE ([&] { for (int i = 0; i < 100 && safe != nullptr; ++i) WidgetTest::pumpMessages (10); return safe == nullptr; }());
    EXPECT_EQ (owner.calls, 2);
    EXPECT_EQ (workspace.workspace.getNumChildComponents(), 0);
}
