#pragma once

#include "layers/LayerCallback.h"

#include <juce_core/juce_core.h>

#include <algorithm>

#include <vector>

/** A workspace controller for tool and layer tests: records every call a tool makes of its
    owner, in order, as text ("render 0 0 10 10", "undo", "activate", "activate null",
    "beginModal", "endModal", "repaint"), and the rendered rectangles. renderRegionNow renders
    nothing; set renderRunning to make it report a running preview render.
*/
class RecordingLayerCallback : public LayerCallback
{
public:
    juce::StringArray calls;
    std::vector<KwFloatRect> renders;
    std::vector<LayerTool*> activated;
    std::vector<juce::Component*> modal;
    int undoSnapshots = 0;
    bool renderRunning = false;

    void renderRegionNow (const KwFloatRect& rect, bool mode) override
    {
        renders.push_back (rect);
        calls.add ("render " + juce::String (rect.left) + " " + juce::String (rect.top) + " "
                   + juce::String (rect.right) + " " + juce::String (rect.bottom) + (mode ? " true" : ""));
    }

    void pushUndoSnapshot() override
    {
        ++undoSnapshots;
        calls.add ("undo");
    }

    void activateTool (LayerTool* tool) override
    {
        activated.push_back (tool);
        calls.add (tool == nullptr ? "activate null" : "activate");
    }

    bool isRenderRunning() const override { return renderRunning; }

    void beginModal (juce::Component* component, bool) override
    {
        modal.push_back (component);
        calls.add ("beginModal");
    }

    void endModal (juce::Component* component) override
    {
        modal.erase (std::remove (modal.begin(), modal.end(), component), modal.end());
        calls.add ("endModal");
    }

    void repaintCanvas() override { calls.add ("repaint"); }

    /** The union of every rendered rectangle (KwFloatRect::empty() when none). */
    KwFloatRect renderUnion() const
    {
        auto all = KwFloatRect::empty();

        for (auto& r : renders)
            all = all == KwFloatRect::empty() ? r
                : KwFloatRect (std::min (all.left, r.left), std::min (all.top, r.top),
                               std::max (all.right, r.right), std::max (all.bottom, r.bottom));

        return all;
    }
};
