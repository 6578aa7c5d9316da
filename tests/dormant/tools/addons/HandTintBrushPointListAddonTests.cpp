/*
 * Tests a brush add-on that keeps hand-tint strokes, each with a diameter per point, and its
 * colorize variant with another paint style. TintRig hosts either type in a layer; tools on a fake
 * canvas, keys, controls and stored settings then change the strokes or the shared values. Masks
 * come from replaying strokes in list order, either through the add-on or from a snapshot copy
 * that no longer depends on it. Size, opacity, selected tool and settings file are static, so
 * every rig resets them when it starts and ends.
 */
#include "dormant/items/GeometryHelpers.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/KwEyeDropperTool.h"
#include "dormant/tools/addons/HandTintColorizeBrushPointListAddon.h"
#include "imaging/brushes/BrushDabs.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerRenderContext.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"
#include "support/TestFiles.h"
#include "widgets/KwSlider.h"

#include <gtest/gtest.h>

namespace
{
    /** A plain layer (it forwards controls and the size bracket) carrying one hand-tint add-on. */
    template <typename AddonType = HandTintBrushPointListAddon>
    struct TintRig
    {
        TintRig()
        {
            // Starts from the default shared values, whatever ran before. The values are static
            // and belong to no single add-on.
            HandTintBrushPointListAddon::resetSharedValues();
            auto owned = std::make_unique<AddonType>();
            addon = owned.get();
            addon->owner = &layer;
            layer.addAddon (std::move (owned));
            layer.setCallback (&controller);
        }

        ~TintRig()
        {
            HandTintBrushPointListAddon::resetSharedValues();
            // Drops the static link to a test's settings file, which is a local variable there and
            // would otherwise be pointed to after its end.
            HandTintBrushPointListAddon::setSettingsFile ({});
        }

        /** Renders the layer once from a picture of w x h, so it has an output. */
        void renderOnce (int w, int h)
        {
            // Held in a member because the context passes on only a raw pointer to it.
            input = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h));
            LayerRenderContext context;
            context.input = input.get();
            ASSERT_TRUE (layer.render (context));
        }

        // Comes before the layer so that it outlives it, as the layer keeps a pointer to it.
        RecordingLayerCallback controller;
        Layer layer;
        AddonType* addon = nullptr;
        KwRef<KwImageRgbaBytes> input;
    };

    KwHandTintStroke tintStroke (std::vector<KwStrokePoint> points, float diameter, int style)
    {
        KwHandTintStroke s (points, 0);
        s.diameter = diameter;
        s.strokeStyle = style;
        // Keeps the rule that there is one diameter per point; here they are all the same.
        s.brushDiameters.assign (s.points.size(), diameter);
        return s;
    }

    /** The strokes stamped one dab at a time, on one thread: the reference for the banded render. */
    void stampOneByOne (KwImageAlphaByte& mask, const std::vector<KwHandTintStroke>& strokes)
    {
        // Order matters: an erasing stroke takes away only what earlier strokes have painted, and
        // later ones paint over it again.
        for (const auto& stroke : strokes)
        {
            // A working copy, so the caller's strokes stay as they are.
            auto points = stroke.points;
            KwBrush brush ((int) stroke.diameter, 0.2f, 0.75f);
            brush.buildDab();

            // Dabs lie a fifth of the diameter apart: 8 pixels for a diameter of 40, 2.6 for 13.
            // The render under test has to use the same spacing to match pixel for pixel.
            for (const auto& p : resamplePolyline (points, stroke.diameter / 5.0f))
            {
                if (stroke.erases())
                    eraseBrushDab (mask, p, brush, 1.0f);
                else
                    paintBrushDab (mask, p, 255, brush);
            }
        }
    }
}

TEST (HandTintBrushPointListAddon, KeysStepTheSizeAndPickTheTools)
{
    TintRig<> rig;
    rig.layer.attachAddons();
    // The eye dropper is the third tool, after the two brushes, which is why it is looked up at
    // index 2.
    ASSERT_EQ (rig.layer.getTools().size(), 3u);
    EXPECT_EQ (rig.layer.getTools()[2].get(), (LayerTool*) rig.addon->getEyeDropperTool());

    struct KeyCase { float size; juce::juce_wchar key; bool handled; float after; };
    // The step depends on the size: 48 goes down by 6 but 50 by 12, and 44 goes up by 6. Results
    // stay between 5 and 250, so 8 stops at 5, and pressing the key at 250 is not handled.
    const KeyCase cases[] = { { 48.0f, '[', true, 42.0f }, { 50.0f, '[', true, 38.0f }, { 8.0f, '[', true, 5.0f },
                              { 244.0f, ']', true, 250.0f }, { 250.0f, ']', false, 250.0f },
                              { 44.0f, ']', true, 50.0f }, { 100.0f, 'x', false, 100.0f } };

    for (const auto& c : cases)
    {
        HandTintBrushPointListAddon::setSharedBrushSize (c.size);
        EXPECT_EQ (rig.addon->keyPressed (juce::KeyPress (0, 0, c.key)), c.handled) << c.size << " " << (char) c.key;
        EXPECT_EQ (HandTintBrushPointListAddon::getSharedBrushSize(), c.after) << c.size << " " << (char) c.key;
        if (c.handled)
        {
            // A handled key must reach the tool's own brush as well as the shared value.
            EXPECT_EQ (rig.addon->getBrushOffTool()->getBrushSize(), c.after);
        }
    }

    // Picking a tool returns false even though it takes effect, so the return value says nothing
    // about whether a tool was chosen. Both small and capital letters are used.
    EXPECT_FALSE (rig.addon->keyPressed (juce::KeyPress (0, 0, 'b')));
    EXPECT_FALSE (rig.addon->keyPressed (juce::KeyPress (0, 0, 'E')));
    EXPECT_FALSE (rig.addon->keyPressed (juce::KeyPress (0, 0, 'i')));
    const std::vector<LayerTool*> expected { rig.addon->getBrushOnTool(), rig.addon->getBrushOffTool(),
                                             rig.addon->getEyeDropperTool() };
    // One activation per key in the order pressed: brush on, brush off, eye dropper. The size keys
    // before them activated nothing.
    EXPECT_EQ (rig.controller.activated, expected);

    // The eye dropper's pick goes on to the listener.
    struct Picks : HandTintStrokeListener
    {
        // Collects the picks that the add-on passes on through forwardTo.
        void colourPicked (KwEyeDropperTool*, const KwStrokePoint& p, bool) override { points.push_back (p); }
        std::vector<KwStrokePoint> points;
    } picks;
    rig.addon->forwardTo = &picks;
    FakeToolCanvas canvas (50, 50);
    canvas.click (*rig.addon->getEyeDropperTool(), { 12, 7 });
    ASSERT_EQ (picks.points.size(), 1u);
    EXPECT_EQ (picks.points[0].x, 12.0f);

    // An active tool is not activated again; releasing remembers it and empties the layer's tools.
    rig.addon->getBrushOffTool()->setActive (true);
    rig.addon->keyPressed (juce::KeyPress (0, 0, 'E'));
    EXPECT_EQ (rig.controller.activated.size(), 3u);
    rig.addon->releaseTools();
    // 1 stands for the brush-off tool, the one active at the moment of release. The value is
    // static and so outlives the tools.
    EXPECT_EQ (HandTintBrushPointListAddon::getSelectedTool(), 1);
    EXPECT_TRUE (rig.layer.getTools().empty());
    EXPECT_EQ (rig.addon->getEyeDropperTool(), nullptr);
    EXPECT_FALSE (rig.addon->keyPressed (juce::KeyPress (0, 0, 'I')));   // no tools: skipped
}

TEST (HandTintBrushPointListAddon, InvertSwapsErasingWithTheAddonsPaintStyle)
{
    // Takes either add-on type, so both rigs can be compared in the same way.
    auto styles = [] (const auto& addon)
    {
        std::vector<int> s;
        for (auto& stroke : addon.getStrokes())
            s.push_back (stroke.strokeStyle);
        return s;
    };

    TintRig<HandTintColorizeBrushPointListAddon> colorize;
    // Style 1 erases in both add-ons, but this one paints with style 2, so inverting must swap 1
    // and 2 and never produce a 0.
    colorize.addon->setStrokes ({ tintStroke ({ { 1, 1 } }, 10, 1), tintStroke ({ { 2, 2 } }, 10, 2) });
    colorize.addon->invertStrokes();
    EXPECT_EQ (styles (*colorize.addon), (std::vector<int> { 2, 1 }));
    EXPECT_TRUE (colorize.addon->maskFilled);
    // The control takes the same path as the direct call, so a second inversion restores both the
    // styles and maskFilled.
    colorize.layer.controlChanged ("invertButton2", {});
    EXPECT_EQ (styles (*colorize.addon), (std::vector<int> { 1, 2 }));
    EXPECT_FALSE (colorize.addon->maskFilled);

    TintRig<> plain;
    // Here the paint style is 0, so the same swap runs between 1 and 0.
    plain.addon->setStrokes ({ tintStroke ({ { 1, 1 } }, 10, 1), tintStroke ({ { 2, 2 } }, 10, 0) });
    plain.addon->invertStrokes();
    EXPECT_EQ (styles (*plain.addon), (std::vector<int> { 0, 1 }));

    plain.layer.controlChanged ("fillButton1", {});
    EXPECT_TRUE (plain.addon->getStrokes().empty());
    EXPECT_TRUE (plain.addon->maskFilled);
}

TEST (HandTintBrushPointListAddon, AStrokeDrawnWithTheToolCoversItsPathAndNothingBeyondTheRadius)
{
    TintRig<> rig;
    // Diameter 20 means a radius of 10, from which the limits checked further down follow.
    HandTintBrushPointListAddon::setSharedBrushSize (20.0f);
    rig.layer.attachAddons();
    auto* tool = rig.addon->getBrushOnTool();

    // Before the layer's first render there is no output to bound a region: nothing is rendered.
    FakeToolCanvas canvas (120, 100);
    canvas.stroke (*tool, { 0, 50 }, { { 1, 50 } });
    EXPECT_TRUE (rig.controller.renders.empty());
    // The stroke drawn before the first render was stored even though nothing was rendered. It is
    // removed so that the next one is alone in the list.
    rig.addon->setStrokes ({});

    rig.renderOnce (120, 100);
    canvas.stroke (*tool, { 0, 50 }, { { 25, 50 }, { 50, 50 }, { 75, 50 }, { 100, 50 } });
    ASSERT_FALSE (rig.controller.renders.empty());
    const auto area = rig.controller.renderUnion();
    EXPECT_GE (area.left, 0.0f);
    // The last column of a picture 120 wide is 119, so the regions must stop there.
    EXPECT_LE (area.right, 119.0f);

    ASSERT_EQ (rig.addon->getStrokes().size(), 1u);
    const auto& stroke = rig.addon->getStrokes()[0];
    EXPECT_EQ (stroke.strokeStyle, 0);
    EXPECT_EQ (stroke.diameter, 20.0f);
    // A drawn stroke has to keep one diameter for each of its points, just like one that is set
    // directly.
    EXPECT_EQ (stroke.brushDiameters.size(), stroke.points.size());
    EXPECT_EQ (stroke.hueVariance, 0.5f);

    KwImageAlphaByte mask (120, 100);
    mask.fill (0);
    rig.addon->renderStrokes (mask, 0);

    // The canvas gets points 25 pixels apart, more than a dab of 20 covers, so the gaps can close
    // only if dabs are placed between them.
    for (int x = 0; x <= 100; ++x)
        EXPECT_GT (mask.getValue (x, 50), 0) << "gap at x " << x;

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
        {
            // The path runs along y = 50 up to x = 100. With a radius of 10, nothing may appear
            // above 40, below 60 or right of 110.
            if (y < 40 || y > 60 || x > 110)
            {
                ASSERT_EQ (mask.getValue (x, y), 0) << x << ", " << y;
            }
        }

    // The brush-off tool's stroke erases it again.
    canvas.stroke (*rig.addon->getBrushOffTool(), { 0, 50 }, { { 50, 50 }, { 100, 50 } });
    EXPECT_EQ (rig.addon->getStrokes().back().strokeStyle, 1);
    // The mask starts empty again and the whole list is replayed: the paint stroke first, then the
    // erasing one over it, which leaves 0 on the path.
    mask.fill (0);
    rig.addon->renderStrokes (mask, 0);
    EXPECT_EQ (mask.getValue (50, 50), 0);
}

TEST (HandTintBrushPointListAddon, BandedRenderMatchesDabByDabStampingAndEndsOnDiameterZero)
{
    // Long strokes run over most of the 320 rows, and an erasing stroke lies between painting
    // ones. Both a dab cut by a band's edge and strokes applied in the wrong order would show as a
    // difference.
    const std::vector<KwHandTintStroke> strokes {
        tintStroke ({ { 10, 10 }, { 90, 180 }, { 20, 300 } }, 40, 0),
        tintStroke ({ { 60, 0 }, { 60, 320 } }, 13, 2),
        tintStroke ({ { 0, 150 }, { 100, 160 } }, 25, 1),
        tintStroke ({ { 30, 250 }, { 35, 255 } }, 7, 0),
    };

    KwImageAlphaByte banded (100, 320), reference (100, 320);
    banded.fill (0);
    reference.fill (0);
    HandTintBrushPointListAddon::renderSnapshot (banded, strokes);
    stampOneByOne (reference, strokes);

    // Every pixel must be equal, with no tolerance, so dividing the work into bands may not change
    // any value.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (banded.getValue (x, y), reference.getValue (x, y)) << x << ", " << y;

    // A diameter of 0 (a stored stroke may claim it) stamps one-pixel dabs every pixel and ends.
    KwImageAlphaByte mask (100, 100);
    mask.fill (0);
    // A fifth of 0 is 0, and a walk along the path with that spacing would never advance, so the
    // main point is that this call returns. The pixel checked lies 45 rows below the stroke.
    HandTintBrushPointListAddon::renderSnapshot (mask, { tintStroke ({ { 5, 5 }, { 95, 5 } }, 0, 0) });
    EXPECT_EQ (mask.getValue (50, 50), 0);
}

TEST (HandTintBrushPointListAddon, RenderModesAndTheSnapshotOutliveLaterStrokes)
{
    TintRig<> rig;
    rig.addon->setStrokes ({ tintStroke ({ { 20, 20 } }, 10, 0) });

    KwImageAlphaByte mask (64, 64);
    mask.fill (0);
    rig.addon->renderStrokes (mask, 5);   // no such mode: nothing
    rig.addon->renderStrokes (mask, 2);   // not drawing: nothing
    EXPECT_EQ (mask.getValue (20, 20), 0);

    KwBrush brush (10);
    // Two points without a finish leave a stroke in progress next to the finished one.
    rig.addon->strokePoint (nullptr, { 40, 40 }, { 40, 40 }, brush, false);
    rig.addon->strokePoint (nullptr, { 44, 40 }, { 40, 40 }, brush, false);
    // Mode 3 returns the finished stroke and the one being drawn. It is asked first because mode 1
    // below uses up the recent points.
    EXPECT_EQ (rig.addon->takeRenderSnapshot (3).size(), 2u);

    // Mode 1 returns only the points added since it was last asked, as a single stroke. Asking
    // again at once still gives one stroke, but with no points in it.
    const auto snapshot = rig.addon->takeRenderSnapshot (1);
    ASSERT_EQ (snapshot.size(), 1u);
    EXPECT_EQ (snapshot[0].points.size(), 2u);
    EXPECT_TRUE (rig.addon->takeRenderSnapshot (1)[0].points.empty()) << "recent points were taken";

    // The message thread goes on changing strokes; the render reads its own copy.
    const auto whole = rig.addon->takeRenderSnapshot (0);
    rig.layer.controlChanged ("clearButton1", {});
    mask.fill (0);
    // The list was cleared after the copy was made, so the paint at (20, 20) can come only from
    // the snapshot.
    HandTintBrushPointListAddon::renderSnapshot (mask, whole);
    EXPECT_GT (mask.getValue (20, 20), 200);
}

TEST (HandTintBrushPointListAddon, StoredStateDefaultsClampsAndRoundTrips)
{
    {
        TintRig<> rig;
        // Sets values that differ from the defaults, to show that loading an empty set resets them
        // instead of leaving them alone.
        HandTintBrushPointListAddon::setSharedBrushSize (33.0f);
        HandTintBrushPointListAddon::setSelectedTool (2);
        rig.addon->paletteName = "Mine";
        rig.layer.loadSettings (KwPropertySet(), {});
        EXPECT_EQ (HandTintBrushPointListAddon::getSharedBrushSize(), 120.0f);
        EXPECT_EQ (HandTintBrushPointListAddon::getSharedBrushOpacity(), 1.0f);
        EXPECT_EQ (HandTintBrushPointListAddon::getSelectedTool(), 0);
        // pack takes alpha first, then red, green and blue; the default is an opaque grey.
        EXPECT_EQ (rig.addon->brushColor, PixelColour::pack (255, 120, 120, 120));
        EXPECT_EQ (rig.addon->paletteName, "Color Palette : ");
    }

    // Channels above 255 are limited, not wrapped (300 would read as 44); an empty name is the default.
    KwPropertySet stored;
    stored.setValue ("HandTintBrushBrushSize", "64");
    stored.setValue ("HandTintBrushBrushOpacity", "0.25");
    stored.setIntValue ("HandTintBrushSelectedTool", 1);
    stored.setValue ("brushColor.red", "300");
    stored.setValue ("brushColor.green", "-4");
    // The fraction is cut off, not rounded: 17.9 loads as 17.
    stored.setValue ("brushColor.blue", "17.9");
    stored.setStringValue ("KwLabelColorPickerWithColorHistoryPaletteName", "");

    TintRig<> rig;
    rig.layer.loadSettings (stored, {});
    EXPECT_EQ (rig.addon->brushColor, PixelColour::pack (255, 255, 0, 17));
    EXPECT_EQ (rig.addon->paletteName, "Color Palette : ");

    rig.addon->paletteName = "Color Palette : Sea";
    KwPropertySet saved;
    rig.layer.saveSettings (saved, {});
    EXPECT_EQ (saved.getAllKeys()[0], "HandTintBrushBrushSize");

    // Building this rig resets the shared values, so the 64, 0.25 and tool 1 checked below can
    // come only from the saved set.
    TintRig<> again;
    again.layer.loadSettings (saved, {});
    EXPECT_EQ (HandTintBrushPointListAddon::getSharedBrushSize(), 64.0f);
    EXPECT_EQ (HandTintBrushPointListAddon::getSharedBrushOpacity(), 0.25f);
    EXPECT_EQ (HandTintBrushPointListAddon::getSelectedTool(), 1);
    EXPECT_EQ (again.addon->brushColor, PixelColour::pack (255, 255, 0, 17));
    EXPECT_EQ (again.addon->paletteName, "Color Palette : Sea");
}

TEST (HandTintBrushPointListAddon, APickedColourReachesTheSettingsFileAtOnce)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("settings.xml");
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (file, options);
    int saves = 0;
    // The add-on gets the settings and a function for saving them; the function counts its calls,
    // so a save is seen as such.
    HandTintBrushPointListAddon::setSettingsFile ({ &settings, [&] { ++saves; return settings.save(); } });

    // Declared after the settings, so its destructor runs first and removes the static link while
    // they still exist.
    TintRig<> rig;
    // The colour is given as alpha, red, green, blue, so 200 is the alpha.
    rig.addon->colourChanged (nullptr, { 200, 10, 20, 30 });
    EXPECT_EQ (rig.addon->brushColor, PixelColour::pack (200, 10, 20, 30));
    EXPECT_EQ (saves, 1);

    // A second object reads the file from disk, which shows that the colour was written and not
    // just held in memory.
    juce::PropertiesFile reread (file, options);
    EXPECT_EQ (reread.getValue ("BrushAddonColor.red"), "10");
    EXPECT_EQ (reread.getValue ("BrushAddonColor.green"), "20");
    EXPECT_EQ (reread.getValue ("BrushAddonColor.blue"), "30");
    EXPECT_EQ (reread.getValue ("BrushAddonColor.alpha"), "200");

    // The colour row's change stores nothing but the palette name and an undo snapshot.
    rig.layer.controlChanged ("HandTintBrushColorPicker", {});
    EXPECT_EQ (rig.controller.undoSnapshots, 1);
    rig.layer.controlChanged ("manualBrushSizeSlider02", {});
    EXPECT_EQ (rig.controller.undoSnapshots, 2);
}

TEST (HandTintBrushPointListAddon, FullResolutionBracketScalesEveryDiameterAndRestores)
{
    TintRig<> rig;
    auto s = tintStroke ({ { 10, 20 }, { 30, 40 } }, 40, 0);
    // Two different diameters show that each point's own value is scaled, not just the stroke's.
    s.brushDiameters = { 40, 20 };
    rig.addon->setStrokes ({ s });

    KwImageRgbaBytes working (1500, 1000), full (3000, 2000);
    // There is nothing to bring back yet. Treating that as an empty saved list would lose the
    // strokes.
    rig.layer.imageSizeRestored (&working, &full);   // without a change: the strokes stay
    ASSERT_EQ (rig.addon->getStrokes().size(), 1u);

    rig.layer.imageSizeChanged (&working, &full);
    const auto& scaled = rig.addon->getStrokes()[0];
    // The picture doubles on both sides, so positions, the stroke's diameter and each point's
    // diameter are all multiplied by 2.
    EXPECT_EQ (scaled.points[1].x, 60.0f);
    EXPECT_EQ (scaled.points[1].y, 80.0f);
    EXPECT_EQ (scaled.diameter, 80.0f);
    EXPECT_EQ (scaled.brushDiameters, (std::vector<float> { 80, 40 }));

    std::vector<KwStrokePoint> extra { { 5, 5 } };
    rig.addon->strokeFinished (nullptr, extra);
    rig.layer.imageSizeRestored (&working, &full);
    // The stroke finished inside the bracket is gone, because the list kept from before the change
    // replaces the current one.
    ASSERT_EQ (rig.addon->getStrokes().size(), 1u);
    EXPECT_EQ (rig.addon->getStrokes()[0].points, s.points);
    EXPECT_EQ (rig.addon->getStrokes()[0].brushDiameters, s.brushDiameters);
}

TEST (HandTintBrushPointListAddon, ToolOptionPanelsCarryTheSizeOpacityAndReset)
{
    TintRig<> rig;
    // Switched on before attaching, which is when the tools are made.
    rig.addon->toolOptionPanels = true;
    rig.layer.attachAddons();

    for (auto* tool : { rig.addon->getBrushOnTool(), rig.addon->getBrushOffTool() })
    {
        juce::StringArray names;
        for (auto* child : tool->getOptionPanel().getChildren())
            names.add (child->getName());
        // The order counts too: below, the reset button is taken as child 0 and the size slider as
        // child 2.
        EXPECT_EQ (names.joinIntoString (" "), "resetToolButton brushSize manualBrushSizeSlider brushOpacity manualBrushOpacitySlider");
    }

    auto& panel = rig.addon->getBrushOffTool()->getOptionPanel();
    auto* size = dynamic_cast<KwSlider*> (panel.getChildComponent (2));
    ASSERT_NE (size, nullptr);
    EXPECT_EQ (size->getSlider().getValue(), 120.0);
    HandTintBrushPointListAddon::setSharedBrushSize (80.0f);
    // Carries the shared size over into the slider, which belongs to one panel while the value is
    // common to all.
    rig.addon->refreshControls();
    EXPECT_EQ (size->getSlider().getValue(), 80.0);

    rig.addon->setStrokes ({ tintStroke ({ { 1, 1 } }, 10, 0) });
    // The click is only posted, so the loop below runs until the strokes are gone or 2 seconds
    // have passed.
    dynamic_cast<juce::Button*> (panel.getChildComponent (0))->triggerClick();
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (! rig.addon->getStrokes().empty() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (rig.addon->getStrokes().empty());

    rig.addon->releaseTools();
    EXPECT_TRUE (rig.layer.getTools().empty());
}

TEST (HandTintBrushPointListAddon, TheToolsAndTheResetButtonShowTheirInterfacePictures)
{
    const auto picture = [] (const char* name)
    {
        auto image = getInterfaceImage (name);
        // The check for a valid picture is needed because two empty images compare as equal, and a
        // missing name would then pass unnoticed.
        EXPECT_TRUE (image.isValid()) << name;
        return image;
    };
    const auto expectPictures = [] (const juce::ImageButton* button, const juce::Image& normal, const juce::Image& over,
                                    const juce::Image& down)
    {
        ASSERT_NE (button, nullptr);
        // Comparing juce::Image objects tests whether they share the same pixel data, not whether
        // the pixels look alike. The button must therefore hold the very image that the lookup
        // returns.
        EXPECT_TRUE (button->getNormalImage() == normal) << button->getName();
        EXPECT_TRUE (button->getOverImage() == over) << button->getName();
        EXPECT_TRUE (button->getDownImage() == down) << button->getName();
    };

    TintRig<> rig;
    rig.addon->toolOptionPanels = true;
    rig.layer.attachAddons();
    expectPictures (rig.addon->getBrushOnTool(), picture ("tool_brush-on"), picture ("tool_brush-on-hover"), picture ("tool_brush-on-active"));
    expectPictures (rig.addon->getBrushOffTool(), picture ("tool_brush-off"), picture ("tool_brush-off-hover"), picture ("tool_brush-off-active"));
    // The eye dropper has no hover picture of its own, so its normal one is expected there as
    // well.
    expectPictures (rig.addon->getEyeDropperTool(), picture ("tool_eye_dropper"), picture ("tool_eye_dropper"),
                    picture ("icon_Mtab_eye-dropper_active"));
    // The cast gives null if the first child is not an image button, and the helper reports that
    // as a failure.
    for (auto* tool : { rig.addon->getBrushOnTool(), rig.addon->getBrushOffTool() })
        expectPictures (dynamic_cast<juce::ImageButton*> (tool->getOptionPanel().getChildComponent (0)),
                        picture ("icon_Mtab_reset"), picture ("icon_Mtab_reset"), picture ("icon_Mtab_reset_active"));

    // Painting with the photo's own colours has its own brush-on picture.
    TintRig<HandTintColorizeBrushPointListAddon> colorize;
    colorize.layer.attachAddons();
    expectPictures (colorize.addon->getBrushOnTool(), picture ("tool_brush-restore"), picture ("tool_brush-restore-hover"),
                    picture ("tool_brush-restore-active"));
    // Only the brush-on tool differs in this variant; brush-off keeps the common pictures.
    expectPictures (colorize.addon->getBrushOffTool(), picture ("tool_brush-off"), picture ("tool_brush-off-hover"),
                    picture ("tool_brush-off-active"));
    rig.addon->releaseTools();
    colorize.addon->releaseTools();
}
