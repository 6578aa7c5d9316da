#pragma once

#include "canvas/KwTool.h"
#include "imaging/brushes/KwStrokePoint.h"

class KwClickTool;

/** The owner of a click tool. */
class KwClickToolCallback
{
public:
    virtual ~KwClickToolCallback() = default;

    /** The tool was activated (true) or deactivated (false); nothing by default. The click tool
        itself never calls it: an owner that wants it listens to the tool's activation.
    */
    virtual void clickToolActivated (KwClickTool& tool, bool active) { (void) tool; (void) active; }

    /** A click released at point (picture pixels; pressure 1, the rest 0); shiftDown: Shift held. */
    virtual void clicked (KwClickTool& tool, const KwStrokePoint& point, bool shiftDown) = 0;
};

/** A canvas tool that reports single clicks in picture pixels to its owner; the release that
    ends a two-finger pinch is not a click. Message thread only.
*/
class KwClickTool : public KwTool
{
public:
    /** @param callback  the owner; not owned, may be set later through setCallback */
    KwClickTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                 const juce::Image& down, KwClickToolCallback* callback = nullptr);
    ~KwClickTool() override;

    void setCallback (KwClickToolCallback* newCallback) noexcept { callback = newCallback; }

    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseDown;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseDown (const PointerRecord& e) override;

private:
    KwClickToolCallback* callback = nullptr;
    bool endedGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwClickTool)
};
