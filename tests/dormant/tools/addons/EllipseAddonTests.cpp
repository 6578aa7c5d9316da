/*
 * Checks an ellipse add-on that a layer hosts, with a controller supplying the working picture
 * whose size fixes where ellipses go. Buttons are simulated as control changes sent to the layer;
 * they edit the add-on's list, from which settings are saved and a mask is drawn. Stored positions
 * and radii use a frame of 1000 by 1000, so saving and loading both depend on the working picture.
 * The remaining tests cover the limit of four ellipses, damaged settings and how edits in the list
 * interrupt the tool.
 */
#include "dormant/tools/KwEllipseTool.h"
#include "dormant/tools/addons/EllipseAddon.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerRenderContext.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    struct PictureController : RecordingLayerCallback
    {
        // May return null; a test clears the pointer to see what saving does without a picture.
        KwImageRgbaBytes* getWorkingPicture() override { return working; }
        KwImageRgbaBytes* working = nullptr;
        // Kind 7 is accepted only while touchHost is set, and other kinds are refused either way.
        bool isHostKind (int kind) override { return kind == 7 && touchHost; }
        bool touchHost = false;
    };

    struct EllipseRig
    {
        explicit EllipseRig (int w = 1500, int h = 1000) : picture (w, h)
        {
            controller.working = &picture;
            auto owned = std::make_unique<EllipseAddon>();
            addon = owned.get();
            addon->owner = &layer;
            layer.addAddon (std::move (owned));
            layer.setCallback (&controller);
            layer.attachAddons();
        }

        // Goes through the layer's control forwarding, the way a button press would, and not
        // straight to the add-on.
        void add() { layer.controlChanged ("addEllipseTool", {}); }

        // Declared first and so destroyed last: the controller points to this picture, and the
        // layer to the controller.
        KwImageRgbaBytes picture;
        PictureController controller;
        Layer layer;
        EllipseAddon* addon = nullptr;
    };
}

TEST (EllipseAddon, AddedEllipseIsStoredInAThousandFrameAndLoadsBack)
{
    EllipseRig rig;
    rig.add();
    ASSERT_EQ (rig.addon->getEllipses().size(), 1u);
    const auto& e = rig.addon->getEllipses()[0];
    // A new ellipse sits in the middle of the 1500 x 1000 picture, with radii of one fifth of each
    // side: 300 and 200.
    EXPECT_EQ (e.center.x, 750.0f);
    EXPECT_EQ (e.center.y, 500.0f);
    EXPECT_EQ (e.radii.x, 300.0f);
    EXPECT_EQ (e.radii.y, 200.0f);
    EXPECT_EQ (e.innerFraction, 0.4);
    EXPECT_TRUE (e.selected);
    EXPECT_EQ (rig.controller.undoSnapshots, 1);

    KwPropertySet set;
    rig.layer.saveSettings (set, {});
    // Each axis is scaled by its own side: x is 750 * 1000 / 1500 = 500 and the x radius 300 *
    // 1000 / 1500 = 200. The height is already 1000, so y values stay as they are.
    EXPECT_EQ (set.getDoubleValue ("ellipseXValue"), 500.0);
    EXPECT_EQ (set.getDoubleValue ("ellipseYValue"), 500.0);
    EXPECT_EQ (set.getDoubleValue ("ellipseRadiusXValue"), 200.0);
    EXPECT_EQ (set.getDoubleValue ("ellipseRadiusYValue"), 200.0);
    EXPECT_EQ (set.getIntValue ("numberEllipses"), 1);
    EXPECT_EQ (rig.addon->getEllipses()[0].center.x, 750.0f);   // the live one is unchanged

    rig.layer.loadSettings (set, {});
    ASSERT_EQ (rig.addon->getEllipses().size(), 1u);
    EXPECT_EQ (rig.addon->getEllipses()[0].center.x, 750.0f);
    EXPECT_EQ (rig.addon->getEllipses()[0].radii.y, 200.0f);
    // The inner fraction was 0.4 and the ellipse was selected, but neither comes back: a loaded
    // ellipse starts at 0 and unselected.
    EXPECT_EQ (rig.addon->getEllipses()[0].innerFraction, 0.0);
    EXPECT_FALSE (rig.addon->getEllipses()[0].selected);
}

TEST (EllipseAddon, ANewEllipseIsTurnedSlightlyExceptForATouchDeviceHost)
{
    EllipseRig standAlone;
    bool turned = false;
    // The turn varies from ellipse to ellipse and may happen to be 0, so one turned ellipse out of
    // four is enough.
    for (int i = 0; i < 4; ++i)
    {
        standAlone.add();
        const auto orientation = standAlone.addon->getEllipses().back().orientation;
        EXPECT_GE (orientation, -0.1);
        EXPECT_LT (orientation, 0.1);
        turned = turned || orientation != 0.0;
    }
    EXPECT_TRUE (turned);

    EllipseRig touch;
    touch.controller.touchHost = true;
    for (int i = 0; i < 4; ++i)
        touch.add();
    ASSERT_EQ (touch.addon->getEllipses().size(), 4u);
    for (const auto& e : touch.addon->getEllipses())
        EXPECT_EQ (e.orientation, 0.0);
}

TEST (EllipseAddon, ThreeRoundTripInOrderAndAFifthIsRefused)
{
    EllipseRig rig;
    for (int i = 0; i < 3; ++i)
    {
        rig.add();
        // Centres at 100, 200 and 300 make a change of order visible after loading.
        rig.addon->getEllipses().back().center.x = 100.0f * (float) (i + 1);
    }

    KwPropertySet set;
    rig.addon->saveState (set, {});
    EXPECT_NEAR (set.getDoubleValue ("ellipseXValue"), 100.0 * 1000.0 / 1500.0, 1e-3);
    // The first ellipse's key has no number and the second ends in 1, so three ellipses end at 2
    // and a key with 3 would be one too many.
    EXPECT_TRUE (set.containsKey ("ellipseXValue2"));
    EXPECT_FALSE (set.containsKey ("ellipseXValue3"));

    rig.addon->loadState (set, {});
    ASSERT_EQ (rig.addon->getEllipses().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (rig.addon->getEllipses()[(size_t) i].center.x, 100.0f * (float) (i + 1), 0.01f);

    rig.add();
    EXPECT_FALSE (rig.addon->isAddEnabled());
    // The list is full with four. The disabled state does not block this call, so the add-on
    // itself has to ignore it.
    rig.add();
    EXPECT_EQ (rig.addon->getEllipses().size(), 4u);
}

TEST (EllipseAddon, HostileStoredCountsAndRadiiLoadBounded)
{
    EllipseRig rig;
    KwPropertySet set;
    // Six entries are stored below, more than the limit, so the stop at four comes from the limit
    // and not from a missing key.
    set.setIntValue ("numberEllipses", 2000000000);
    for (const auto* key : { "ellipseXValue", "ellipseXValue1", "ellipseXValue2", "ellipseXValue3", "ellipseXValue4", "ellipseXValue5" })
        set.setValue (key, "10");

    rig.addon->loadState (set, {});   // returns at once
    EXPECT_EQ (rig.addon->getEllipses().size(), 4u);
    EXPECT_GE (rig.addon->getEllipses()[0].radii.x, 1.0f);   // missing radii never load as 0

    set.setIntValue ("numberEllipses", 3);
    KwPropertySet gap;
    gap.setIntValue ("numberEllipses", 3);
    gap.setValue ("ellipseXValue", "10");
    // The entry ending in 1 is left out. Loading ends there with one ellipse, although a later
    // entry exists.
    gap.setValue ("ellipseXValue2", "10");
    rig.addon->loadState (gap, {});
    EXPECT_EQ (rig.addon->getEllipses().size(), 1u);   // stops at the first missing entry

    // Without a working picture nothing is divided by a zero size.
    rig.controller.working = nullptr;
    KwPropertySet none;
    rig.addon->saveState (none, {});
    // Nothing at all is written, not even the count.
    EXPECT_EQ (none.size(), 0);
}

TEST (EllipseAddon, MaskFollowsTheEllipsesAndTheInvertButton)
{
    EllipseRig rig (200, 100);
    rig.addon->maskEnabled = true;
    KwImageRgbaBytes input (200, 100);
    LayerRenderContext context;
    context.input = &input;

    rig.addon->prepareMask (context);
    ASSERT_NE (rig.addon->getMask(), nullptr);
    // With no ellipses the mask is 0 everywhere it is sampled, in the middle as well as near the
    // corner.
    EXPECT_EQ (rig.addon->getMask()->getValue (100, 50), 0);
    EXPECT_EQ (rig.addon->getMask()->getValue (5, 5), 0);

    rig.add();
    rig.addon->prepareMask (context);
    // The ellipse is centred at (100, 50) with radii 40 and 20. Its inside is near 0 and the
    // corner near 255; inverting swaps the two. The margin of 2 leaves room for rounding.
    EXPECT_LE (rig.addon->getMask()->getValue (100, 50), 2);
    EXPECT_GE (rig.addon->getMask()->getValue (2, 2), 253);

    rig.layer.controlChanged ("invertEllipseButton", {});
    rig.addon->prepareMask (context);
    EXPECT_GE (rig.addon->getMask()->getValue (100, 50), 253);
    EXPECT_LE (rig.addon->getMask()->getValue (2, 2), 2);

    // After the layer deletes its tools, add and remove reach no deleted tool.
    rig.layer.releaseEditors();
    EXPECT_EQ (rig.addon->getEllipseTool(), nullptr);
    rig.add();
    rig.layer.controlChanged ("removeEllipseTool", {});
    // One ellipse, plus one added, minus one removed: the list goes on working without a tool.
    EXPECT_EQ (rig.addon->getEllipses().size(), 1u);
}

TEST (EllipseAddon, AddingOrRemovingEndsTheToolsEditAndActivatesIt)
{
    EllipseRig rig;
    rig.add();
    auto* tool = rig.addon->getEllipseTool();
    ASSERT_NE (tool, nullptr);

    // A press on the new (selected) ellipse's centre starts a move.
    const auto centre = rig.addon->getEllipses().back().center;
    FakeToolCanvas canvas (1500, 1000);
    canvas.down (*tool, PointerRecord::at ({ centre.x, centre.y }));
    // The move has to be under way first, or the later check for noEdit would prove nothing.
    ASSERT_EQ (tool->getMode(), KwEllipseTool::moveEllipse);

    for (const auto* control : { "addEllipseTool", "removeEllipseTool" })
    {
        // Activations from the earlier add are dropped, so the comparison sees only those of this
        // control.
        rig.controller.activated.clear();
        rig.layer.controlChanged (control, {});
        EXPECT_EQ (tool->getMode(), KwEllipseTool::noEdit) << control;
        // The tool is not active: the controller activates no tool, then the ellipse tool.
        EXPECT_EQ (rig.controller.activated, (std::vector<LayerTool*> { nullptr, tool })) << control;
    }
}
