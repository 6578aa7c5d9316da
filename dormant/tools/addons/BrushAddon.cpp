/*
 * Keeps a mask for two brush tools and ties their size to sliders in their option panels. attach()
 * builds the tools and hands them to the owner layer, keeping plain pointers for later updates. A
 * slider change goes through the relay to the layer and comes back in controlChanged(), which
 * updates both tools and both panels. sourceChanged() replaces the mask, and releaseTools() drops
 * the panels and pointers.
 */
#include "dormant/tools/addons/BrushAddon.h"

#include "dormant/tools/KwBrushTool.h"
#include "dormant/tools/addons/AddonControlRelay.h"
#include "dormant/tools/addons/BrushMaskToolPanel.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/Layer.h"

namespace
{
    // One value for all add-ons of this kind; tools built later start with the size last set.
    float sharedBrushSize = 120.0f;
    const char* const sizeTooltip = "Changes the diameter of the brush.";
}

BrushAddon::BrushAddon() = default;
BrushAddon::~BrushAddon() = default;

float BrushAddon::getSharedBrushSize() noexcept { return sharedBrushSize; }

BrushMaskToolPanel* BrushAddon::getToolPanel (int index) const noexcept
{
    return index == 0 || index == 1 ? toolPanels[(size_t) index].get() : nullptr;
}

void BrushAddon::attach (Layer* layer)
{
    (void) layer;   // the tools belong to the owner

    // A set brushOnTool means the tools already exist, so a repeated attach adds no second pair.
    if (owner == nullptr || brushOnTool != nullptr)
        return;

    auto makeTool = [this] (const char* name, bool erase, const char* tip, int x)
    {
        const juce::String picture (erase ? "icon_Mtab_brush_restore" : "icon_Mtab_brush_paint");
        auto tool = std::make_unique<KwBrushTool> (name, getInterfaceImage (picture), getInterfaceImage (picture),
                                                   getInterfaceImage (picture + "_active"), erase);
        tool->setCallback (this);
        tool->setHideMaskOverlay (true);
        tool->setBrushSoftness (0.2f);
        tool->setBrushSize (sharedBrushSize);
        tool->setTooltip (tip);
        tool->setBounds (x, 0, 50, 27);
        return tool;
    };

    auto on = makeTool ("brushOnTool", false, "Remove the effect on specific parts of the image.", 0);
    auto off = makeTool ("brushOffTool", true, "Add back the effect that was removed.", 48);
    // The plain pointers are taken before std::move, which leaves on and off empty.
    brushOnTool = on.get();
    brushOffTool = off.get();

    // The relay comes before the panels, which are given a reference to it.
    relay = std::make_unique<AddonControlRelay> (owner);
    toolPanels[0] = std::make_unique<BrushMaskToolPanel> (on->getOptionPanel(), 1, sizeTooltip, sharedBrushSize, *relay);
    toolPanels[1] = std::make_unique<BrushMaskToolPanel> (off->getOptionPanel(), 2, sizeTooltip, sharedBrushSize, *relay);

    owner->addTool (std::move (on));
    owner->addTool (std::move (off));
}

void BrushAddon::controlChanged (const juce::String& controlName, const juce::var& value)
{
    if (controlName != "manualBrushSizeSlider")
        return;

    // Clamps to 5 to 250: 300 becomes 250, and a void value converts to 0 and becomes 5.
    sharedBrushSize = juce::jlimit (5.0f, 250.0f, (float) (double) value);

    for (auto* tool : { brushOnTool, brushOffTool })
        if (tool != nullptr)
            tool->setBrushSize (sharedBrushSize);

    for (auto& panel : toolPanels)
        if (panel != nullptr)
            panel->showSize (sharedBrushSize);
}

void BrushAddon::sourceChanged (KwImageRgbaBytes* picture, bool flag)
{
    (void) flag;

    if (picture == nullptr || ! picture->isValid())
    {
        // Without a valid picture there is no mask, so getMask() returns null.
        mask.reset();
        return;
    }

    // A new mask matches the new picture's size; earlier strokes are not carried over.
    mask = std::make_unique<KwImageAlphaByte> (picture->getWidth(), picture->getHeight());
    mask->fill (maskFilled ? 255 : 0);

    if (auto* active = brushOnTool != nullptr ? brushOnTool : brushOffTool)
        active->viewChanged();
}

void BrushAddon::releaseTools()
{
    // The layer deletes its tools itself; the controls go now.
    for (auto& panel : toolPanels)
        panel.reset();

    // Clearing the pointers prevents use of deleted tools and lets attach() build a new pair.
    brushOnTool = nullptr;
    brushOffTool = nullptr;
}
