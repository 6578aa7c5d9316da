/*
 * Checks a brush add-on through a real layer: strokes are either set directly or drawn by the
 * add-on's tools on a fake canvas, then read back as stroke lists, mask pixels or render regions
 * noted by the recording callback. Control changes and the size bracket go in through the layer,
 * while key presses go straight to the add-on. The brush size is static, so it outlives any single
 * rig. Tools exist once the add-on is attached, and a drawn point causes a render only after the
 * layer has rendered once.
 */
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/addons/BrushPointListAddon.h"
#include "layers/Layer.h"
#include "layers/LayerRenderContext.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    /** A plain layer (it forwards controls and the size bracket) carrying one brush add-on. */
    struct BrushRig
    {
        BrushRig()
        {
            // The size is static, so a value left by one test would reach the next one; the
            // constructor and the destructor both put it back to 120.
            BrushPointListAddon::setSharedBrushSize (120.0f);
            auto owned = std::make_unique<BrushPointListAddon>();
            // The plain pointer is taken before the move, because ownership then goes to the
            // layer. It must not be used after the layer is gone.
            addon = owned.get();
            addon->owner = &layer;
            layer.addAddon (std::move (owned));
            layer.setCallback (&controller);
        }

        ~BrushRig() { BrushPointListAddon::setSharedBrushSize (120.0f); }

        /** Renders the layer once from a picture of w x h, so it has an output. */
        void renderOnce (int w, int h)
        {
            // The context holds just a raw pointer, so the picture is kept in a member that lives
            // on after this call.
            input = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h));
            LayerRenderContext context;
            context.input = input.get();
            ASSERT_TRUE (layer.render (context));
        }

        static KwStroke stroke (std::vector<KwStrokePoint> points, float diameter, int style)
        {
            KwStroke s (points, 0);
            s.diameter = diameter;
            s.strokeStyle = style;
            return s;
        }

        // Declared before the layer so that it is destroyed after it: the layer holds a pointer to
        // this callback for its whole life.
        RecordingLayerCallback controller;
        Layer layer;
        BrushPointListAddon* addon = nullptr;
        KwRef<KwImageRgbaBytes> input;
    };
}

TEST (BrushPointListAddon, FullResolutionBracketScalesAndRestoresTheStrokes)
{
    BrushRig rig;
    rig.addon->setStrokes ({ BrushRig::stroke ({ { 10, 20 }, { 30, 40 } }, 40.0f, 0),
                             BrushRig::stroke ({ { 1, 2 } }, 8.0f, 1) });
    // A copy, not a reference, since the add-on's own list is about to be scaled and is compared
    // with this one at the end.
    const auto before = rig.addon->getStrokes();

    // Both sides double, so the factor is 2: the point (30, 40) becomes (60, 80), and the
    // diameters 40 and 8 become 80 and 16.
    KwImageRgbaBytes working (1500, 1000), full (3000, 2000);
    rig.layer.imageSizeChanged (&working, &full);

    const auto& scaled = rig.addon->getStrokes();
    ASSERT_EQ (scaled.size(), 2u);
    EXPECT_EQ (scaled[0].points[1].x, 60.0f);
    EXPECT_EQ (scaled[0].points[1].y, 80.0f);
    EXPECT_EQ (scaled[0].diameter, 80.0f);
    EXPECT_EQ (scaled[1].diameter, 16.0f);

    // A stroke finished during the full-resolution render is dropped by "restored".
    std::vector<KwStrokePoint> extra { { 5, 5 } };
    rig.addon->strokeFinished (nullptr, extra);
    rig.layer.imageSizeRestored (&working, &full);

    ASSERT_EQ (rig.addon->getStrokes().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (rig.addon->getStrokes()[i].points, before[i].points);
        EXPECT_EQ (rig.addon->getStrokes()[i].diameter, before[i].diameter);
    }

    // A second "restored" (or one without a change) keeps the strokes instead of emptying them.
    rig.layer.imageSizeRestored (&working, &full);
    EXPECT_EQ (rig.addon->getStrokes().size(), before.size());
}

TEST (BrushPointListAddon, ControlsAndKeysChangeTheMaskAndTheSharedSize)
{
    BrushRig rig;
    // Builds a new pair, one stroke of each style, for every step, because filling and clearing
    // both empty the list.
    auto strokes = [] { return std::vector<KwStroke> { BrushRig::stroke ({ { 1, 1 } }, 10.0f, 0),
                                                       BrushRig::stroke ({ { 2, 2 } }, 10.0f, 1) }; };

    rig.addon->setStrokes (strokes());
    rig.layer.controlChanged ("fillButton1", {});
    EXPECT_TRUE (rig.addon->getStrokes().empty());
    EXPECT_TRUE (rig.addon->maskFilled);

    rig.addon->setStrokes (strokes());
    rig.layer.controlChanged ("clearButton2", {});
    EXPECT_TRUE (rig.addon->getStrokes().empty());
    EXPECT_FALSE (rig.addon->maskFilled);

    rig.addon->setStrokes (strokes());
    rig.layer.controlChanged ("invertButton1", {});
    // Inverting swaps styles 0 and 1 in place and flips maskFilled, which the clear above left
    // false. Calling it again directly gives the starting state back.
    EXPECT_EQ (rig.addon->getStrokes()[0].strokeStyle, 1);
    EXPECT_EQ (rig.addon->getStrokes()[1].strokeStyle, 0);
    EXPECT_TRUE (rig.addon->maskFilled);
    rig.addon->invertStrokes();
    EXPECT_EQ (rig.addon->getStrokes()[0].strokeStyle, 0);
    EXPECT_EQ (rig.addon->getStrokes()[1].strokeStyle, 1);
    EXPECT_FALSE (rig.addon->maskFilled);

    struct KeyCase { float size; juce::juce_wchar key; bool handled; float after; };
    // The size stays within 5 to 250. From 100 the key adds 25, but 240 gains only 10 and 20 stops
    // at 5. A key that cannot move the size any further is reported as not handled, as is an
    // unknown one.
    const KeyCase cases[] = { { 5.0f, '[', false, 5.0f }, { 250.0f, ']', false, 250.0f },
                              { 100.0f, ']', true, 125.0f }, { 20.0f, '[', true, 5.0f },
                              { 240.0f, ']', true, 250.0f }, { 100.0f, 'x', false, 100.0f } };

    for (const auto& c : cases)
    {
        BrushPointListAddon::setSharedBrushSize (c.size);
        // Only the text character is set, with key code 0, so the add-on has to recognise its keys
        // by character.
        EXPECT_EQ (rig.addon->keyPressed (juce::KeyPress (0, 0, c.key)), c.handled) << c.size << " " << (char) c.key;
        EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), c.after) << c.size << " " << (char) c.key;
    }

    rig.layer.controlChanged ("manualBrushSizeSlider", 60.0);
    EXPECT_EQ (BrushPointListAddon::getSharedBrushSize(), 60.0f);
}

TEST (BrushPointListAddon, RenderStrokesStampsOnlyWhatItHas)
{
    BrushRig rig;
    KwImageAlphaByte mask (64, 64);
    // 7 is neither empty nor fully painted, so a pixel that was cleared by mistake shows up just
    // as one that was stamped.
    mask.fill (7);

    rig.addon->renderStrokes (mask, 0);
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 9)
            ASSERT_EQ (mask.getValue (x, y), 7);

    rig.addon->setStrokes ({ BrushRig::stroke ({ { 20, 30 }, { 40, 30 } }, 10.0f, 0) });
    rig.addon->renderStrokes (mask, 5);   // an unknown mode stamps nothing
    EXPECT_EQ (mask.getValue (20, 30), 7);

    // With diameter 10 the dabs reach 5 pixels from their centres, so both stroke points are fully
    // covered while (20, 50), 20 rows below, keeps its 7.
    rig.addon->renderStrokes (mask, 0);
    EXPECT_EQ (mask.getValue (20, 30), 255);
    EXPECT_EQ (mask.getValue (40, 30), 255);
    EXPECT_EQ (mask.getValue (20, 50), 7);
}

TEST (BrushPointListAddon, ToolsDrawStrokesThroughTheLayerAndLeaveWithIt)
{
    BrushRig rig;
    // The rig's constructor does not attach the add-on; the two tools exist in the layer only from
    // here on.
    rig.layer.attachAddons();
    ASSERT_NE (rig.addon->getBrushOnTool(), nullptr);
    ASSERT_NE (rig.addon->getBrushOffTool(), nullptr);
    EXPECT_EQ (rig.layer.getTools().size(), 2u);
    EXPECT_EQ (rig.addon->getBrushOnTool()->getName(), "brushOnTool");

    FakeToolCanvas canvas;
    canvas.setPictureSize (200, 100);
    auto& off = *rig.addon->getBrushOffTool();
    off.setController (&rig.controller);

    // Before the layer's first render there is no output: the points are kept, nothing renders.
    canvas.stroke (off, { 10, 10 }, { { 50, 10 }, { 90, 10 }, { 130, 10 } });
    ASSERT_EQ (rig.addon->getStrokes().size(), 1u);
    // Style 1 comes from the brush-off tool; the click with the brush-on tool further down gives
    // style 0.
    EXPECT_EQ (rig.addon->getStrokes()[0].strokeStyle, 1);
    EXPECT_GT (rig.addon->getStrokes()[0].points.size(), 1u);
    EXPECT_TRUE (rig.controller.renders.empty());

    // After it, each point renders its dab, clamped to the output.
    rig.renderOnce (200, 100);
    auto& on = *rig.addon->getBrushOnTool();
    on.setController (&rig.controller);
    // The shared size of 120 gives a radius of 60, so the area around (2, 2) would start at -58.
    // Left and top are limited to 0, while right and bottom end at 63, one pixel past 2 + 60.
    canvas.click (on, { 2, 2 });
    ASSERT_FALSE (rig.controller.renders.empty());
    const auto& r = rig.controller.renders.front();
    EXPECT_EQ (r.left, 0.0f);
    EXPECT_EQ (r.top, 0.0f);
    EXPECT_EQ (r.right, 63.0f);
    EXPECT_EQ (r.bottom, 63.0f);
    EXPECT_EQ (rig.addon->getStrokes().back().strokeStyle, 0);

    // The layer deletes its tools; the add-on only forgets them (ASan would see a second delete).
    rig.layer.releaseEditors();
    EXPECT_EQ (rig.addon->getBrushOnTool(), nullptr);
    EXPECT_TRUE (rig.layer.getTools().empty());
    // Releasing again after the layer has already deleted the tools must find nothing left to
    // delete.
    rig.addon->releaseTools();
}

TEST (BrushPointListAddon, ReleasingItsToolsLetsTheControllerGoBeforeTheLayerDeletesThem)
{
    // A controller that keeps its current tool must hear "no tool" while the tool still exists.
    struct KeepingController : RecordingLayerCallback
    {
        // Notes how many tools the layer still holds each time it is told that no tool is active.
        // That count tells whether the release came before or after the deletion.
        void activateTool (LayerTool* tool) override
        {
            RecordingLayerCallback::activateTool (tool);
            if (tool == nullptr && layer != nullptr)
                toolsWhenReleased.push_back (layer->getTools().size());
        }

        Layer* layer = nullptr;
        std::vector<size_t> toolsWhenReleased;
    };

    BrushRig rig;
    KeepingController keeping;
    keeping.layer = &rig.layer;
    rig.layer.setCallback (&keeping);
    rig.addon->attach (&rig.layer);
    ASSERT_EQ (rig.layer.getTools().size(), 2u);

    rig.addon->releaseTools();

    // The first "no tool" arrives with both tools still in the layer, the second with one left, so
    // each tool is let go and then deleted before the next one's turn. Deleting first would give 1
    // and 0.
    EXPECT_EQ (keeping.toolsWhenReleased, (std::vector<size_t> { 2u, 1u }));
    EXPECT_TRUE (rig.layer.getTools().empty());
    EXPECT_EQ (rig.addon->getBrushOnTool(), nullptr);
}
