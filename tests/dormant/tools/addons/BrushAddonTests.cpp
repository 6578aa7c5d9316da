/*
 * Follows the bitmap brush add-on from attaching to release: a new source makes it build a mask of
 * the picture's size, and a click with its off tool lowers the mask under the brush.
 */
#include "dormant/tools/KwBrushTool.h"
#include "dormant/tools/addons/BrushAddon.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/Layer.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

TEST (BrushAddon, ToolsPaintIntoTheMaskTheSourceBuilds)
{
    RecordingLayerCallback controller;
    Layer layer;
    auto owned = std::make_unique<BrushAddon>();
    auto* addon = owned.get();
    addon->owner = &layer;
    addon->suppressTools = true;   // not looked at: the bitmap brush always builds its tools
    layer.addAddon (std::move (owned));
    layer.attachAddons();
    ASSERT_EQ (layer.getTools().size(), 2u);

    KwImageRgbaBytes picture (120, 80);
    // Set before the source arrives, because the mask built then starts at 255 only when this flag
    // is on.
    addon->maskFilled = true;
    layer.sourceChanged (&picture, false);
    ASSERT_NE (addon->getMask(), nullptr);
    EXPECT_EQ (addon->getMask()->getWidth(), 120);
    EXPECT_EQ (addon->getMask()->getValue (60, 40), 255);

    layer.controlChanged ("manualBrushSizeSlider", 20.0);
    EXPECT_EQ (addon->getBrushOffTool()->getBrushSize(), 20.0f);

    FakeToolCanvas canvas;
    canvas.setPictureSize (120, 80);
    auto& off = *addon->getBrushOffTool();
    off.setController (&controller);
    canvas.click (off, { 60, 40 });
    // With a diameter of 20 the brush reaches about 10 pixels from (60, 40). The point (5, 5) is
    // some 65 pixels away and must keep its 255.
    EXPECT_LT (addon->getMask()->getValue (60, 40), 255);
    EXPECT_EQ (addon->getMask()->getValue (5, 5), 255);

    layer.releaseEditors();
    EXPECT_EQ (addon->getBrushOnTool(), nullptr);
}
