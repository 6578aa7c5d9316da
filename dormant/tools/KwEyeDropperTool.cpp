#include "dormant/tools/KwEyeDropperTool.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/pixels/PixelColour.h"
#include "layers/LayerCallback.h"

#include <cmath>

namespace
{
    float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
}

//==============================================================================
void KwEyeDropperToolCallback::paintOverlay (KwEyeDropperTool*, juce::Graphics&, ToolCanvas&) {}

std::uint32_t KwEyeDropperToolCallback::colourAt (KwEyeDropperTool* tool, KwStrokePoint& point)
{
    auto* controller = tool != nullptr ? tool->getController() : nullptr;
    auto* picture = controller != nullptr ? controller->getWorkingPicture() : nullptr;

    if (picture == nullptr)
        return 0;

    point.x = juce::jlimit (0.0f, (float) picture->getWidth(), finiteOrZero (point.x));
    point.y = juce::jlimit (0.0f, (float) picture->getHeight(), finiteOrZero (point.y));
    return picture->getPixel ((int) point.x, (int) point.y);
}

//==============================================================================
KwEyeDropperTool::KwEyeDropperTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                    const juce::Image& down, KwEyeDropperToolCallback* owner)
    : KwTool (name, normal, over, down), callback (owner)
{
}

KwEyeDropperTool::~KwEyeDropperTool() = default;

juce::MouseCursor KwEyeDropperTool::getEyeDropperCursor()
{
    static const juce::MouseCursor cursor = []
    {
        const auto picture = getInterfaceImage ("eyedropper_cursor");

        if (! picture.isValid())
            return juce::MouseCursor (juce::MouseCursor::CrosshairCursor);

        // Shown at half size: the hot spot is the tip at the lower left of the 16 x 16 cursor.
        return juce::MouseCursor (juce::ScaledImage (picture, 2.0),
                                  { 1, (int) ((float) picture.getHeight() * 0.5f - 1.0f) });
    }();

    return cursor;
}

void KwEyeDropperTool::setActive (bool shouldBeActive)
{
    KwTool::setActive (shouldBeActive);

    if (shouldBeActive)
        if (auto* view = getCanvas())
            view->setViewCursor (getEyeDropperCursor());
}

juce::Rectangle<int> KwEyeDropperTool::getSwatchArea (juce::Point<int> viewPoint) const
{
    auto* view = getCanvas();

    if (view == nullptr)
        return {};

    const auto size = view->getImageSize();
    const auto p = view->viewToImage (viewPoint.toFloat());

    if (! (p.x > 0.0f && p.y > 0.0f && p.x < size.width && p.y < size.height))
        return {};

    return { std::min (view->getViewWidth() - 36, viewPoint.x + 10), std::max (viewPoint.y - 30, 4), 30, 30 };
}

void KwEyeDropperTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    if (callback != nullptr)
        callback->paintOverlay (this, g, *view);

    const auto area = getSwatchArea (lastPosition);

    if (area.isEmpty() || callback == nullptr)
        return;

    const auto p = view->viewToImage (lastPosition.toFloat());
    KwStrokePoint point (p.x, p.y);
    const auto colour = callback->colourAt (this, point);

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setColour (juce::Colour ((juce::uint8) PixelColour::red (colour), (juce::uint8) PixelColour::green (colour),
                               (juce::uint8) PixelColour::blue (colour), (juce::uint8) PixelColour::alpha (colour)));
    g.fillEllipse (area.toFloat());
    g.setColour (juce::Colours::white);
    g.drawEllipse (area.toFloat(), 2.0f);
}

void KwEyeDropperTool::canvasMouseMove (const PointerRecord& e)
{
    const auto now = e.getPosition();
    auto area = juce::Rectangle<int>::leftTopRightBottom (lastPosition.x - 40, lastPosition.y - 40,
                                                          lastPosition.x + 41, lastPosition.y + 41);
    area = area.getUnion (juce::Rectangle<int>::leftTopRightBottom (now.x - 40, now.y - 40, now.x + 41, now.y + 41));

    if (auto* view = getCanvas())
        view->repaintViewArea (area);

    lastPosition = now;
}

void KwEyeDropperTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr || callback == nullptr)
        return;

    const auto p = view->viewToImage (e.getPosition().toFloat());
    callback->colourPicked (this, KwStrokePoint (p.x, p.y), e.shiftDown);
}
