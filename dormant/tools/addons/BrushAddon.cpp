#include "dormant/tools/addons/BrushAddon.h"

#include "dormant/tools/KwBrushTool.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/Layer.h"

namespace
{
    float sharedBrushSize = 120.0f;
}

BrushAddon::BrushAddon() = default;
BrushAddon::~BrushAddon() = default;

float BrushAddon::getSharedBrushSize() noexcept { return sharedBrushSize; }

void BrushAddon::attach (Layer* layer)
{
    (void) layer;   // the tools belong to the owner

    if (owner == nullptr || brushOnTool != nullptr)
        return;

    auto makeTool = [this] (const char* name, bool erase, const char* tip, int x)
    {
        auto tool = std::make_unique<KwBrushTool> (name, juce::Image(), juce::Image(), juce::Image(), erase);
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
    brushOnTool = on.get();
    brushOffTool = off.get();
    owner->addTool (std::move (on));
    owner->addTool (std::move (off));
}

void BrushAddon::controlChanged (const juce::String& controlName, const juce::var& value)
{
    if (controlName != "manualBrushSizeSlider")
        return;

    sharedBrushSize = juce::jlimit (5.0f, 250.0f, (float) (double) value);

    for (auto* tool : { brushOnTool, brushOffTool })
        if (tool != nullptr)
            tool->setBrushSize (sharedBrushSize);
}

void BrushAddon::sourceChanged (KwImageRgbaBytes* picture, bool flag)
{
    (void) flag;

    if (picture == nullptr || ! picture->isValid())
    {
        mask.reset();
        return;
    }

    mask = std::make_unique<KwImageAlphaByte> (picture->getWidth(), picture->getHeight());
    mask->fill (maskFilled ? 255 : 0);

    if (auto* active = brushOnTool != nullptr ? brushOnTool : brushOffTool)
        active->viewChanged();
}

void BrushAddon::releaseTools()
{
    // The layer deletes its tools itself.
    brushOnTool = nullptr;
    brushOffTool = nullptr;
}
