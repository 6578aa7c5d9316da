#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/KwEyeDropperToolCallback.h"

/** The colour picker of the canvas: shows a swatch of the colour under the pointer beside it and
    reports each release, in picture pixels, to its owner. Message thread only.
*/
class KwEyeDropperTool : public KwTool
{
public:
    /** @param callback  the owner (not owned), or null */
    KwEyeDropperTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                      KwEyeDropperToolCallback* callback);
    ~KwEyeDropperTool() override;

    KwEyeDropperToolCallback* getCallback() const noexcept { return callback; }

    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    void canvasMouseDown (const PointerRecord&) override {}
    void canvasMouseDrag (const PointerRecord&) override {}

private:
    KwEyeDropperToolCallback* callback = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwEyeDropperTool)
};
