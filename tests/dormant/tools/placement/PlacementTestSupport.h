#pragma once

#include "dormant/tools/placement/KwPlacementTool.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <memory>
#include <vector>

/** An owner of placed items for placement-tool tests: keeps its items (bottom-most first), logs
    every callback as text ("changed final", "changed step", "selection", "delete", "close null",
    ...) and deletes its selected items on deleteSelection, as a layer would.
*/
class FakePlacementOwner : public KwPlacementToolCallback
{
public:
    std::vector<std::unique_ptr<KwPlacement>> items;
    juce::StringArray calls;
    std::vector<KwPlacement> previousReported;
    bool renderWhileDragging = true;
    int overlayCalls = 0;

    /** Adds an unselected item of the given centre and size. */
    KwPlacement& add (float cx, float cy, float w, float h, double orientation = 0.0)
    {
        items.push_back (std::make_unique<KwPlacement> (KwStrokePoint (cx, cy, 1.0f, 0.0f, 0.0f, 0.0f),
                                                        KwStrokePoint (w, h, 1.0f, 0.0f, 0.0f, 0.0f), orientation));
        return *items.back();
    }

    int count (const juce::String& call) const
    {
        int n = 0;
        for (auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

    void placementChanged (KwPlacementTool&, KwPlacement*, const KwPlacement& previous, bool final) override
    {
        calls.add (final ? "changed final" : "changed step");
        previousReported.push_back (previous);
    }

    std::vector<KwPlacement*> getItems (KwPlacementTool&) override
    {
        std::vector<KwPlacement*> list;
        for (auto& item : items)
            list.push_back (item.get());
        return list;
    }

    void selectionChanged (KwPlacementTool&, KwPlacement* item) override { calls.add (item != nullptr ? "selection" : "selection null"); }
    bool shouldRenderWhileDragging (KwPlacementTool&) override { return renderWhileDragging; }
    void paintOverlay (KwPlacementTool&, juce::Graphics&, ToolCanvas&) override { ++overlayCalls; }

    void deleteSelection (KwPlacementTool&) override
    {
        calls.add ("delete");
        items.erase (std::remove_if (items.begin(), items.end(), [] (auto& i) { return i->isSelected; }), items.end());
    }

    void editItem (KwPlacementTool&, KwPlacement* item) override  { calls.add (item != nullptr ? "edit" : "edit null"); }
    void closeItem (KwPlacementTool&, KwPlacement* item) override { calls.add (item != nullptr ? "close" : "close null"); }
    void cloneItem (KwPlacementTool&, KwPlacement* item) override { calls.add (item != nullptr ? "clone" : "clone null"); }
};

/** A placement tool wired to a fake canvas (400 x 300 picture, zoom 1), an owner and a
    recording controller.
*/
struct PlacementRig
{
    FakeToolCanvas canvas { 400, 300 };
    RecordingLayerCallback controller;
    FakePlacementOwner owner;
    std::unique_ptr<KwPlacementTool> tool;

    explicit PlacementRig (std::unique_ptr<KwPlacementTool> t = std::make_unique<KwPlacementTool>())
        : tool (std::move (t))
    {
        tool->setCanvas (&canvas);
        tool->setController (&controller);
        tool->setCallback (&owner);
    }

    /** A view point for a picture point. */
    juce::Point<float> view (float x, float y) const { return canvas.imageToView ({ x, y }); }

    PointerRecord at (float x, float y, bool ctrl = false, bool shift = false) const
    {
        auto e = PointerRecord::at (view (x, y));
        e.ctrlDown = ctrl;
        e.shiftDown = shift;
        return e;
    }

    /** Press at a picture point, drag through the others, release at the last. */
    void drag (std::initializer_list<juce::Point<float>> points, bool ctrl = false, bool shift = false)
    {
        auto it = points.begin();
        auto e = at (it->x, it->y, ctrl, shift);
        canvas.down (*tool, e);

        for (++it; it != points.end(); ++it)
        {
            e = e.movedTo (view (it->x, it->y));
            canvas.drag (*tool, e);
        }

        canvas.up (*tool, e);
    }

    void click (float x, float y, bool ctrl = false) { drag ({ { x, y } }, ctrl); }

    bool key (int code, juce::ModifierKeys mods = {}) { return tool->keyPressed (juce::KeyPress (code, mods, 0)); }
};
