/*
 * Drives the light tool on a fake canvas and checks where lights sit, how presses and drags change
 * them, and what the listener hears. The fixture wires one tool to a shading, a listener, a layer
 * controller and a canvas, so a pointer event goes from the canvas through the tool into the
 * shading's lights and comes back as "changed" and "selected" entries. Positions are in view
 * coordinates, which include the canvas offset. Entries are cleared before a step whose reports
 * are compared as a list. Button clicks and the closing of the call-out finish in the message
 * loop, so those tests run it before they look.
 */
#include "../OverlaySnapshot.h"

#include "dormant/tools/lighting/KwLightTool.h"
#include "support/FakeToolCanvas.h"
#include "support/MessageLoop.h"
#include "support/RecordingLayerCallback.h"
#include "widgets/KwSlider.h"

#include <gtest/gtest.h>

namespace
{
    /** A fake canvas whose view fills a main component of 800 x 600. */
    struct CanvasInWindow : public FakeToolCanvas
    {
        // The view is declared after its parent, so it is destroyed first and leaves the parent
        // while that still exists. It is larger than the picture, which leaves room for lights and
        // handles beyond the picture's edge.
        juce::Component main, view;

        explicit CanvasInWindow (int w = 400, int h = 300) : FakeToolCanvas (w, h)
        {
            main.setSize (800, 600);
            view.setBounds (0, 0, 800, 600);
            main.addAndMakeVisible (view);
        }

        juce::Component* getViewComponent() override { return &view; }
    };

    struct Listener : public KwLightToolCallback
    {
        // Entries stay in call order and mark null lights apart, so one comparison of the list
        // checks number, order and argument of the reports.
        juce::StringArray calls;
        void lightChanged (KwLight* l) override { calls.add (l == nullptr ? "changed null" : "changed"); }
        void lightSelected (KwLight* l) override { calls.add (l == nullptr ? "selected null" : "selected"); }
    };

    struct LightFixture : public testing::Test
    {
        CanvasInWindow canvas;
        RecordingLayerCallback controller;
        Listener listener;
        KwShading shading;
        // Declared last and so destroyed first, while the shading, listener, controller and canvas
        // whose addresses it receives still exist.
        KwLightTool tool { "lightTool", {}, {}, {} };

        LightFixture()
        {
            canvas.offsetX = 100.0f;
            canvas.offsetY = 50.0f;     // the picture shows at (100, 50) to (499, 349): centre (299.5, 199.5)
            tool.setShading (&shading);
            tool.listener = &listener;
            tool.setController (&controller);
            tool.setCanvas (&canvas);
        }

        // The shading takes ownership, so the reference holds only until the light is removed. The
        // flag is written straight to the light: no listener hears of it and other lights stay
        // selected.
        KwLight& addLight (float azimuth, float elevation, bool selected = false)
        {
            auto& light = shading.addLight (std::make_unique<KwLight> (azimuth, elevation, 0xffffff7fu));
            light.selected = selected;
            return light;
        }

        void dragBy (KwLight& light, juce::Point<float> delta)
        {
            // The press lands on a whole pixel, up to half a pixel from the light on each axis, so
            // callers need a tolerance for the final position.
            const auto from = tool.getLightViewPosition (light).roundToInt().toFloat();
            const auto e = PointerRecord::at (from);
            canvas.down (tool, e);
            canvas.drag (tool, e.movedTo (from + delta));
            canvas.up (tool, e.movedTo (from + delta));
        }
    };
}

TEST_F (LightFixture, DirectionsMapToViewPositionsAndBack)
{
    struct Case { float azimuth, elevation; juce::Point<float> position; };
    // The cases fit a distance from the centre of half the picture size x sqrt 2 x cos (elevation
    // x 90 degrees), with the azimuth in full turns from the right, positive downwards. Elevation
    // 0.5 gives 200 x 1.4142 x 0.7071 = 200 pixels; elevation 0 at a quarter turn lies 212 pixels
    // below the centre, outside the picture.
    const Case cases[] = {
        { 0.0f, 1.0f, { 299.5f, 199.5f } },
        { 0.0f, 0.0f, { 299.5f + 200.0f * 1.4142133f, 199.5f } },
        { 0.25f, 0.0f, { 299.5f, 199.5f + 150.0f * 1.4142133f } },
        { 0.5f, 0.5f, { 299.5f - 200.0f, 199.5f } },
    };

    for (auto& c : cases)
    {
        KwLight light (c.azimuth, c.elevation, 0);
        const auto p = tool.getLightViewPosition (light);
        EXPECT_NEAR (p.x, c.position.x, 0.01f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR (p.y, c.position.y, 0.01f) << c.azimuth << " " << c.elevation;

        // Starts from a direction that matches no case, so a setter that did nothing would fail.
        // Positions are compared instead of angles because at elevation 1 every azimuth lands on
        // the same point, the centre.
        KwLight back (0.1f, 0.3f, 0);
        tool.setLightViewPosition (back, p);
        EXPECT_NEAR (tool.getLightViewPosition (back).getDistanceFrom (p), 0.0f, 0.05f);
    }
}

TEST_F (LightFixture, ADragMovesTheLightOnlyFromFivePixelsOnAndADropOnTheCentreKeepsItsAzimuth)
{
    auto& light = addLight (0.1f, 0.4f, true);
    const auto start = tool.getLightViewPosition (light);

    dragBy (light, { 3.0f, 0.0f });
    EXPECT_FLOAT_EQ (light.azimuth, 0.1f);
    EXPECT_FLOAT_EQ (light.elevation, 0.4f);
    EXPECT_FALSE (listener.calls.contains ("changed"));

    // Once past the threshold the light follows the whole distance. If the first five pixels were
    // swallowed, it would move about 1 instead of 6 and miss the tolerance of 1.
    dragBy (light, { 6.0f, 0.0f });
    EXPECT_NEAR (tool.getLightViewPosition (light).getDistanceFrom (start + juce::Point<float> (6.0f, 0.0f)), 0.0f, 1.0f);
    EXPECT_TRUE (listener.calls.contains ("changed"));

    const auto at = tool.getLightViewPosition (light).roundToInt().toFloat();
    const auto e = PointerRecord::at (at);
    canvas.down (tool, e);
    // Exactly on the centre the offset is (0, 0) and has no direction, so this is where the
    // conversion back to angles could produce a NaN.
    canvas.drag (tool, e.movedTo ({ 299.5f, 199.5f }));
    canvas.up (tool, e.movedTo ({ 299.5f, 199.5f }).movedTo ({ 300.0f, 200.0f }));
    EXPECT_TRUE (std::isfinite (light.azimuth));
    EXPECT_TRUE (std::isfinite (light.elevation));
}

TEST_F (LightFixture, TheDeleteHandleNeedsTwoLightsAndTheCopyLandsNearItsSource)
{
    auto& first = addLight (0.0f, 0.5f, true);
    // Azimuth 0 and elevation 0.5 put the light at (499.5, 199.5), so the two handles are tried
    // around (474.5, 187.5) and (524.5, 187.5).
    const auto p = tool.getLightViewPosition (first);
    const auto deleteAt = juce::Point<float> (p.x - 25.0f, p.y - 12.0f);
    const auto duplicateAt = juce::Point<float> (p.x + 25.0f, p.y - 12.0f);

    canvas.click (tool, deleteAt.roundToInt().toFloat());
    EXPECT_EQ (shading.getNumLights(), 1) << "the last light stays";
    EXPECT_TRUE (tool.areIconsHidden()) << "the press hit no handle: a click away from the light";
    // A second miss brings the icons back; while they are hidden there would be no handles to
    // compare below.
    canvas.click (tool, deleteAt.roundToInt().toFloat());
    // A handle is drawn at a point when locking the handles changes the pixel there.
    const auto handleDrawnAt = [this] (juce::Point<float> at)
    {
        // Only the lock differs between the two paintings, so the light's own icon under the point
        // does not count as a handle. The lock is left off afterwards.
        tool.handlesLocked = true;
        const auto without = paintOverlaySnapshot (tool, 800, 600).getPixelAt ((int) at.x, (int) at.y);
        tool.handlesLocked = false;
        return paintOverlaySnapshot (tool, 800, 600).getPixelAt ((int) at.x, (int) at.y) != without;
    };

    (void) handleDrawnAt;
   #if MORVANE_HAS_UI_PICTURES
    EXPECT_FALSE (handleDrawnAt (deleteAt)) << "no delete handle drawn";
    EXPECT_TRUE (handleDrawnAt (duplicateAt)) << "the duplicate handle";
   #endif

    // The copy's offset may vary from call to call, so the bounds are tried repeatedly. They form
    // a window 0.05 wide that reaches from just below the source's value to 0.0475 above it.
    for (int i = 0; i < 20; ++i)
    {
        listener.calls.clear();
        // Cloning hands the selection to the copy, so the source has to be selected again in each
        // round.
        first.selected = true;
        tool.cloneSelectedLight();
        auto* copy = shading.getLight (shading.getNumLights() - 1);
        EXPECT_TRUE (copy->selected);
        EXPECT_FALSE (first.selected);
        EXPECT_GE (copy->azimuth - first.azimuth, -0.0025f);
        EXPECT_LT (copy->azimuth - first.azimuth, 0.0475f);
        EXPECT_GE (copy->elevation - first.elevation, -0.0025f);
        EXPECT_LT (copy->elevation - first.elevation, 0.0475f);
        EXPECT_EQ (listener.calls, juce::StringArray ({ "changed", "selected" }));
        // Frees the copy, which must not be used after this, and brings the count back to one so
        // that the next copy is again the last light.
        shading.removeLight (copy);
    }

    // The loop ends with no light selected, and the handles belong to the selected light.
    first.selected = true;
    canvas.click (tool, duplicateAt.roundToInt().toFloat());
    ASSERT_EQ (shading.getNumLights(), 2);
   #if MORVANE_HAS_UI_PICTURES
    const auto copyAt = tool.getLightViewPosition (*shading.getLight (1));
    const auto both = paintOverlaySnapshot (tool, 800, 600);
    keepSnapshot (both, "lightOverlay");
    EXPECT_TRUE (handleDrawnAt ({ copyAt.x - 25.0f, copyAt.y - 12.0f })) << "now the delete handle shows";
   #endif

    // The copy took over the selection, so the handles now sit around it. Deleting it must pass
    // the selection back to the light that remains.
    const auto copyView = tool.getLightViewPosition (*shading.getLight (1));
    canvas.click (tool, juce::Point<float> (copyView.x - 25.0f, copyView.y - 12.0f).roundToInt().toFloat());
    ASSERT_EQ (shading.getNumLights(), 1) << "the copy was deleted (and freed: the shading owned it)";
    EXPECT_TRUE (shading.getLight (0)->selected);
}

TEST_F (LightFixture, ClicksAwayToggleTheIconsAndActivationShowsThem)
{
    auto& light = addLight (0.0f, 1.0f, true);
    (void) light;
    // The light stands at elevation 1, on the centre (299.5, 199.5), so a click at (20, 20) misses
    // it and pixel (300, 200) shows whether its icon is painted.
    canvas.click (tool, { 20.0f, 20.0f });
    EXPECT_TRUE (tool.areIconsHidden());
    EXPECT_EQ (brightnessAt (paintOverlaySnapshot (tool, 800, 600), 300, 200), 0);
    canvas.click (tool, { 20.0f, 20.0f });
    EXPECT_FALSE (tool.areIconsHidden());
    // Hides the icons once more, so that the activation below has something to undo.
    canvas.click (tool, { 20.0f, 20.0f });

    listener.calls.clear();
    tool.setActive (true);
    EXPECT_FALSE (tool.areIconsHidden());
    EXPECT_EQ (listener.calls, juce::StringArray ({ "selected" }));

    // A press on another light selects it.
    addLight (0.5f, 0.0f);
    listener.calls.clear();
    // This light lies at about x = 299.5 - 282.8 = 16.7, left of the picture's edge at 100, and
    // must still be selectable there.
    const auto other = tool.getLightViewPosition (*shading.getLight (1)).roundToInt().toFloat();
    canvas.click (tool, other);
    EXPECT_TRUE (shading.getLight (1)->selected);
    EXPECT_FALSE (shading.getLight (0)->selected);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "selected" }));
}

TEST_F (LightFixture, TheResetButtonReplacesEveryLightWithOneDefault)
{
    addLight (0.1f, 0.1f);
    addLight (0.2f, 0.2f, true);
    juce::Component panel;
    tool.addResetButton (panel);
    auto* button = tool.getResetButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getParentComponent(), &panel);
    EXPECT_EQ (button->getTooltip(), "Replace all lights with one default light.");

    listener.calls.clear();
    button->triggerClick();
    // triggerClick() only posts the click, so the loop has to deliver it. The deadline turns a
    // click that never arrives into a failed assertion instead of a hang.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (shading.getNumLights() != 1 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    ASSERT_EQ (shading.getNumLights(), 1);
    const auto& light = *shading.getLight (0);
    EXPECT_TRUE (light.selected);
    EXPECT_FLOAT_EQ (light.azimuth, -0.375f);
    EXPECT_FLOAT_EQ (light.elevation, 0.5f);
    EXPECT_EQ (light.lightColor, 0xffffff7fu);
    // One report covers the whole replacement; the new light is selected without a "selected"
    // entry.
    EXPECT_EQ (listener.calls, juce::StringArray ({ "changed" }));
}

TEST_F (LightFixture, WithoutAPictureOrAShadingNothingDividesOrReacts)
{
    auto& light = addLight (0.1f, 0.4f, true);
    // With no width or height there is nothing to scale a position by, so the light must keep its
    // direction.
    canvas.setPictureSize (0, 0);
    tool.setLightViewPosition (light, { 10.0f, 10.0f });
    EXPECT_FLOAT_EQ (light.azimuth, 0.1f);
    EXPECT_FLOAT_EQ (light.elevation, 0.4f);

    canvas.setPictureSize (1, 1);
    tool.setLightViewPosition (light, { 10.0f, 10.0f });
    EXPECT_FLOAT_EQ (light.azimuth, 0.1f) << "a 1 x 1 picture is below 2 x 2";

    // The light was added as selected and still exists in the fixture, but the tool looks for
    // lights only in its own shading. The click must not toggle the icons either.
    tool.setShading (nullptr);
    canvas.click (tool, { 100.0f, 100.0f });
    tool.cloneSelectedLight();
    tool.deleteSelectedLight();
    EXPECT_EQ (tool.getSelectedLight(), nullptr);
    EXPECT_EQ (brightnessAt (paintOverlaySnapshot (tool), 100, 100), 0);
    EXPECT_FALSE (tool.areIconsHidden());
}

TEST_F (LightFixture, TheEditHandleOpensTheCallOutAboveWhenBelowDoesNotFit)
{
    tool.editHandleEnabled = true;

    struct Case { float azimuth; bool above; };
    // With the offset below, the centre is at y 299.5 and the lights at about 87 and 512 in a view
    // 600 high. The upper one has room beneath it for the box, the lower one has not.
    const Case cases[] = { { -0.25f, false }, { 0.25f, true } };    // top and bottom of the disc

    for (auto& c : cases)
    {
        shading.clearLights();
        auto& light = addLight (c.azimuth, 0.0f, true);
        canvas.offsetY = 150.0f;
        const auto p = tool.getLightViewPosition (light);
        canvas.click (tool, juce::Point<float> (p.x - 25.0f, p.y - 12.0f).roundToInt().toFloat());

        auto* box = tool.getCallOut();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "LightEditCalloutBox");
        EXPECT_EQ (controller.modal, std::vector<juce::Component*> { box });

        juce::StringArray names;
        for (auto* control : tool.getControls())
            names.add (control->getName());
        EXPECT_EQ (names, juce::StringArray ({ "lightColorSlider", "shadowColorStrengthSlider", "shadowHeightSlider",
                                               "shadowRadiusSlider" }));

        // Above, the tip ends over the light's position; below, it stays more than 25 pixels under
        // it.
        const auto tip = box->getPlacement().tip;
        if (c.above)
            EXPECT_LT (tip.y, (int) p.y) << p.toString();
        else
            EXPECT_GT (tip.y, (int) p.y + 25) << p.toString();

        // Index 2 is the shadow height in the order checked above. The synchronous notification
        // writes to the light before setValue() returns, so no message loop is needed here.
        auto* height = dynamic_cast<KwSlider*> (tool.getControls()[2]);
        ASSERT_NE (height, nullptr);
        listener.calls.clear();
        height->getSlider().setValue (12.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (light.shadowHeight, 12.0f);
        EXPECT_EQ (listener.calls, juce::StringArray ({ "changed" }));

        // Closed by its owner, or by a click beside it (the framework's call for a click elsewhere).
        if (c.above)
            box->requestClose();
        else
            box->inputAttemptWhenModal();
        // The box goes away in a later message. It must be gone before the next pass clears the
        // lights, since its sliders write to this one.
        EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return tool.getCallOut() == nullptr; }));
        EXPECT_EQ (tool.getCallOut(), nullptr);
        EXPECT_EQ (tool.getLayout(), nullptr);
        EXPECT_TRUE (controller.modal.empty());
    }
}

TEST_F (LightFixture, AnEmbeddedPanelGetsEveryControlInPairsWhenLow)
{
    auto& light = addLight (0.0f, 0.5f, true);
    KwLayoutComponent panel (false, false);
    panel.setSize (256, 300);
    tool.setLayoutComponent (&panel);
    // Without the strength slider four controls remain, which makes two full rows of two in this
    // panel.
    tool.lightStrengthControl = false;
    tool.buildLightControls (&light);
    ASSERT_EQ (tool.getControls().size(), 4u);
    EXPECT_EQ (tool.getControls()[0]->getParentComponent(), tool.getControls()[1]->getParentComponent());
    EXPECT_EQ (tool.getControls()[0]->getY(), tool.getControls()[1]->getY()) << "side by side";

    // A null light empties the control list, here while the panel that held the controls still
    // exists.
    tool.buildLightControls (nullptr);
    EXPECT_TRUE (tool.getControls().empty());
}
