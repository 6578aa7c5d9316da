/*
 * Sets up the eye dropper and supplies its owner's default colour lookup, which goes from the tool
 * to its controller and on to the working picture.
 */
#include "dormant/tools/KwEyeDropperTool.h"

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/LayerCallback.h"

#include <cmath>

KwEyeDropperTool::KwEyeDropperTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                    const juce::Image& down, KwEyeDropperToolCallback* owner)
    : KwTool (name, normal, over, down),
      callback (owner)
{
}

KwEyeDropperTool::~KwEyeDropperTool() = default;

std::uint32_t KwEyeDropperToolCallback::colourAt (KwEyeDropperTool* tool, KwStrokePoint& point)
{
    auto* owner = tool != nullptr ? tool->getController() : nullptr;
    auto* picture = owner != nullptr ? owner->getWorkingPicture() : nullptr;

    // NaN must be refused here, since the clamp below would let it through and its conversion to
    // int is undefined.
    if (picture == nullptr || ! std::isfinite (point.x) || ! std::isfinite (point.y))
        return 0;

    point.x = juce::jlimit (0.0f, (float) picture->getWidth(), point.x);
    point.y = juce::jlimit (0.0f, (float) picture->getHeight(), point.y);
    return picture->getPixel ((int) point.x, (int) point.y);
}
