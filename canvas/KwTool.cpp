/*
 * Switches a tool button between active and inactive and runs an optional two-finger pinch on the
 * canvas. A click changes no state itself but asks the controller; the flag changes in setActive,
 * which then tells the listeners, the button and the canvas. The pinch handlers share a finger
 * distance and a midpoint: a press with two pointers down records them, a drag applies the change
 * since the last one, and a release clears them.
 */
#include "canvas/KwTool.h"

#include "canvas/PanGesture.h"
#include "widgets/KwUpdateComponent.h"
#include "layers/LayerCallback.h"

#include <algorithm>

KwTool::KwTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& activeImageToUse)
    : juce::ImageButton (juce::String()),
      normalImage (normal), overImage (over), activeImage (activeImageToUse)
{
    setName (name);
    optionPanel = std::make_unique<juce::Component> ("toolUIComponent");
    showImages();
    setInterceptsMouseClicks (false, false);
    addListener (this);
}

KwTool::~KwTool()
{
    removeListener (this);
    stopTimer (0);
}

void KwTool::showImages()
{
    const auto& normal = activeNow ? activeImage : normalImage;
    const auto& over = activeNow ? activeImage : overImage;
    setImages (false, true, true,
               normal, 1.0f, juce::Colours::transparentBlack,
               over, 1.0f, juce::Colours::transparentBlack,
               activeImage, 1.0f, juce::Colours::transparentBlack);
}

void KwTool::setActive (bool shouldBeActive)
{
    // Read before the flag is overwritten, so only a real change from active to inactive clears
    // the canvas's tool; the listeners are told on every call.
    const bool wasActive = activeNow;
    activeNow = shouldBeActive;

    if (firstListener != nullptr)
        firstListener->activationChanged (this, activeNow);

    if (secondListener != nullptr)
        secondListener->activationChanged (this, activeNow);

    showImages();

    if (toolCanvas != nullptr && toolCanvas->getCurrentTool() == this && wasActive && ! activeNow)
        toolCanvas->setCurrentTool (nullptr);

    if (! activeNow && toolCanvas != nullptr && toolCanvas->getViewCursor() != juce::MouseCursor::NormalCursor)
        toolCanvas->setViewCursor (juce::MouseCursor::NormalCursor);
}

void KwTool::updateOptionPanel()
{
    // Only direct children are updated; controls nested deeper are not reached.
    for (auto* child : optionPanel->getChildren())
        if (auto* updatable = dynamic_cast<KwUpdateComponent*> (child))
            updatable->update();
}

void KwTool::repaintCanvas()
{
    if (toolCanvas != nullptr)
        toolCanvas->repaintWholeView();
}

void KwTool::buttonClicked (juce::Button*)
{
    if (toolController != nullptr)
        toolController->activateTool (activeNow ? nullptr : this);
}

//==============================================================================
void KwTool::canvasMouseDown (const PointerRecord&)
{
    if (! twoFingerGestures || toolCanvas == nullptr)
        return;

    gestureScale = 1.0f;
    gestureMidpoint = {};
    const auto pointers = toolCanvas->getMouseSources();

    if (pointers.size() == 2)
    {
        gestureMidpoint = PanGesture::midpoint (pointers[0].getPosition(), pointers[1].getPosition());
        fingerDistance = PanGesture::distance (pointers[0].getPressPosition(), pointers[1].getPressPosition());
    }
}

void KwTool::canvasMouseDrag (const PointerRecord& e)
{
    if (! twoFingerGestures || toolCanvas == nullptr)
        return;

    const auto pointers = toolCanvas->getMouseSources();

    // Only drags of source 0 go on, so a movement of both fingers is not applied twice. A zero
    // midpoint or distance means no pinch has started.
    if (pointers.size() != 2 || e.sourceIndex != 0 || gestureMidpoint.x == 0 || gestureMidpoint.y == 0
         || fingerDistance <= 0.0f)
        return;

    const float d = PanGesture::distance (pointers[0].getPosition(), pointers[1].getPosition());

    if (d <= 0.0f)
        return;

    // The ratio is relative to the previous drag: fingers going from 100 to 150 apart at zoom 1
    // give 1.5, then 150 to 180 gives 1.8.
    const float z = d / fingerDistance * toolCanvas->getZoom();
    fingerDistance = d;

    // A picture size of 0 counts as 1 to avoid dividing by zero. An 800 x 600 view of a 1600 x 600
    // picture fits at 0.5, so zoom stops at 0.25.
    const float fit = std::min ((float) toolCanvas->getViewWidth() / (float) std::max (1, toolCanvas->getPictureWidth()),
                                (float) toolCanvas->getViewHeight() / (float) std::max (1, toolCanvas->getPictureHeight()));
    toolCanvas->setZoomAround (z > 3.0f ? 3.0f : std::max (z, 0.5f * fit), false);

    const auto mid = PanGesture::midpoint (pointers[0].getPosition(), pointers[1].getPosition());
    toolCanvas->panBy ((float) (mid.x - gestureMidpoint.x), (float) (mid.y - gestureMidpoint.y));
    gestureMidpoint = mid;
}

void KwTool::canvasMouseUp (const PointerRecord&)
{
    // With the distance at 0, later drags do nothing until a new press finds two pointers down.
    gestureScale = 1.0f;
    gestureMidpoint = {};
    fingerDistance = 0.0f;
}
