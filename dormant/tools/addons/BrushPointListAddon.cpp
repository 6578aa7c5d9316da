/*
 * Records mask strokes on the message thread and hands them to renders as snapshots. Tool
 * callbacks grow currentStroke point by point, and strokeFinished turns the result into an entry
 * of strokes. Panel controls come back through the relay and the owner to controlChanged, which
 * changes the shared size, the fill flag or the stroke list. The working members are separate from
 * published, which is guarded by publishedLock, so a change to the strokes or the fill reaches
 * getMaskSnapshot only after publishMask. Tools are built first, then their panels, and are then
 * moved into the owner.
 */
#include "dormant/tools/addons/BrushPointListAddon.h"

#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/addons/AddonControlRelay.h"
#include "dormant/tools/addons/BrushMaskToolPanel.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/brushes/ReplayStroke.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"

#include <algorithm>

namespace
{
    // One value for the whole program, so a size chosen in one add-on is also the size the others
    // draw with next.
    float sharedBrushSize = 120.0f;
}

BrushPointListAddon::BrushPointListAddon()
{
    // MaskSnapshot::render dereferences this pointer without a test, so it must point to an empty
    // list before the first publishMask.
    published.strokes = std::make_shared<const std::vector<KwStroke>>();
}

// Defined here, where the forward-declared types held by unique_ptr are complete. Members die in
// reverse order of declaration, so toolPanels goes before relay, which the panels' destructors
// still use.
BrushPointListAddon::~BrushPointListAddon() = default;

float BrushPointListAddon::getSharedBrushSize() noexcept { return sharedBrushSize; }
// Stores the value as given. Tools and sliders that already exist learn of it through
// applySharedSize.
void BrushPointListAddon::setSharedBrushSize (float size) noexcept { sharedBrushSize = size; }

BrushMaskToolPanel* BrushPointListAddon::getToolPanel (int index) const noexcept
{
    return index == 0 || index == 1 ? toolPanels[(size_t) index].get() : nullptr;
}

//==============================================================================
void BrushPointListAddon::MaskSnapshot::render (KwImageAlphaByte& mask, std::unique_ptr<KwBrush>& brush) const
{
    // The base value has to be laid down first, as the strokes paint or erase on top of it. The
    // stroke being drawn comes last, so it covers the finished ones as it will once it is appended
    // to them.
    mask.fill (filled ? 255 : 0);

    if (! strokes->empty())
        replayStroke (mask, *strokes, brush);

    if (drawing && ! current.points.empty())
        replayStroke (mask, { current }, brush);
}

BrushPointListAddon::MaskSnapshot BrushPointListAddon::getMaskSnapshot() const
{
    const std::lock_guard<std::mutex> hold (publishedLock);
    // The copy shares the finished strokes through the shared_ptr and duplicates just the stroke
    // being drawn, which keeps the time under the lock short.
    return published;
}

void BrushPointListAddon::publishMask()
{
    // The list is copied before the lock is taken, so a worker asking for a snapshot does not wait
    // for it. A new vector replaces the old one instead of changing it, so a render that holds an
    // earlier snapshot keeps its own list intact.
    auto finished = std::make_shared<const std::vector<KwStroke>> (strokes);
    const std::lock_guard<std::mutex> hold (publishedLock);
    published.strokes = std::move (finished);
    published.current = currentStroke;
    published.drawing = drawing;
    published.filled = maskFilled;
}

//==============================================================================
void BrushPointListAddon::strokePoint (KwBrushLineTool* tool, const KwStrokePoint& point, const KwStrokePoint& previous,
                                       KwBrush& brush, bool erase)
{
    drawing = true;
    currentStroke.opacity = KwStroke::getDefaultOpacity();
    currentStroke.diameter = sharedBrushSize;
    currentStroke.strokeStyle = isEraseTool (tool) ? 1 : 0;

    currentStroke.points.push_back (point);
    recentPoints.push_back (point);

    {
        // Publishes just the growing stroke. The finished ones have not changed, and publishMask
        // would copy the whole list for each point.
        const std::lock_guard<std::mutex> hold (publishedLock);
        published.current = currentStroke;
        published.drawing = true;
    }

    // Before the owner's first render there is no output to bound the area: nothing to render yet.
    auto* output = owner != nullptr ? owner->getOutputCache() : nullptr;

    if (output != nullptr && owner->getCallback() != nullptr)
    {
        const KwFloatRect whole (0.0f, 0.0f, (float) output->getWidth() - 1.0f, (float) output->getHeight() - 1.0f);
        // Half the brush plus a margin of one pixel. At size 120 r is 61, so a point at (100, 100)
        // gives the area 39 to 161 on both axes before it is clipped to the output.
        const float r = sharedBrushSize * 0.5f + 1.0f;
        KwFloatRect area (point.x - r, point.y - r, point.x + r, point.y + r);

        if (area.isEmpty())
            area = whole;
        else
            area.clipTo (whole);

        // The stack renders only dirty layers: without this the region shows the old output.
        if (auto* stack = owner->getManager())
            stack->markDirtyFrom (owner, false);
        else
            owner->markDirty();

        owner->getCallback()->renderRegionNow (area, false);
    }

    if (forwardTo != nullptr)
        forwardTo->strokePoint (tool, point, previous, brush, erase);
}

void BrushPointListAddon::strokeFinished (KwBrushLineTool* tool, const std::vector<KwStrokePoint>& points)
{
    // The drawing state ends before publishMask runs, otherwise the snapshot would hold this
    // stroke twice, as current and as the last finished one.
    drawing = false;
    currentStroke.points.clear();
    recentPoints.clear();

    auto copy = points;
    KwStroke stroke (copy, 0);
    stroke.diameter = sharedBrushSize;
    stroke.softness = 1.0f;
    stroke.strokeStyle = isEraseTool (tool) ? 1 : 0;
    // The stroke carries its own diameter and style, so later changes of the shared size leave it
    // as drawn.
    strokes.push_back (std::move (stroke));
    publishMask();

    if (forwardTo != nullptr)
        forwardTo->strokeFinished (tool, points);

    // Comes after publishMask, so that a render started by the invalidation finds the new stroke
    // in the snapshot.
    if (invalidateOnStroke && owner != nullptr)
        owner->invalidate();
}

void BrushPointListAddon::takeRecentPoints (std::vector<KwStrokePoint>& out)
{
    out = recentPoints;
    recentPoints.clear();
}

void BrushPointListAddon::invertStrokes()
{
    // Flipping the base and each stroke's style together gives the opposite mask. One paint stroke
    // (style 0) on a base of 0 becomes one erasing stroke (style 1) on a base of 255. The order of
    // the strokes stays, as later ones still cover earlier ones.
    maskFilled = ! maskFilled;

    for (auto& stroke : strokes)
        stroke.strokeStyle = stroke.strokeStyle == 1 ? 0 : 1;

    publishMask();
}

//==============================================================================
void BrushPointListAddon::buildTools (float softness)
{
    if (brushOnTool != nullptr)
        return;

    auto makeTool = [this, softness] (const char* name, bool erase, const char* tip, int x)
    {
        const juce::String picture (erase ? "icon_Mtab_brush_restore" : "icon_Mtab_brush_paint");
        auto tool = std::make_unique<KwBrushLineTool> (name, getInterfaceImage (picture), getInterfaceImage (picture),
                                                       getInterfaceImage (picture + "_active"), erase);
        tool->setLineCallback (this);
        tool->setCallback (this);
        tool->setHideMaskOverlay (true);
        tool->setBrushSoftness (softness);
        tool->setBrushSize (sharedBrushSize);
        tool->setTooltip (tip);
        tool->setBounds (x, 0, 50, 27);
        return tool;
    };

    keptOn = makeTool ("brushOnTool", false, "Remove the effect on specific parts of the image.", 0);
    keptOff = makeTool ("brushOffTool", true, "Add back the effect that was removed.", 48);
    // The plain pointers stay valid when handToolsToOwner moves the unique_ptrs, because the move
    // changes the owner and not the object's address.
    brushOnTool = keptOn.get();
    brushOffTool = keptOff.get();
}

void BrushPointListAddon::handToolsToOwner()
{
    if (owner == nullptr)
        return;

    // The move leaves keptOn null, so a second call adds nothing. Without an owner the tools stay
    // here for a later call.
    if (keptOn != nullptr)
        owner->addTool (std::move (keptOn));

    if (keptOff != nullptr)
        owner->addTool (std::move (keptOff));
}

// Pushes the size outwards only: showSize does not notify, so this cannot loop back into
// controlChanged.
void BrushPointListAddon::applySharedSize()
{
    for (auto* tool : { brushOnTool, brushOffTool })
        if (tool != nullptr)
            tool->setBrushSize (sharedBrushSize);

    for (auto& panel : toolPanels)
        if (panel != nullptr)
            panel->showSize (sharedBrushSize);
}

void BrushPointListAddon::buildToolPanels()
{
    if (owner == nullptr || brushOnTool == nullptr || brushOffTool == nullptr || toolPanels[0] != nullptr)
        return;

    // The relay must exist before the panels, whose constructors take a reference to it and
    // register it with their controls.
    relay = std::make_unique<AddonControlRelay> (owner);
    toolPanels[0] = std::make_unique<BrushMaskToolPanel> (brushOnTool->getOptionPanel(), 1, "Increase the size of the brush strokes",
                                                          sharedBrushSize, *relay);
    toolPanels[1] = std::make_unique<BrushMaskToolPanel> (brushOffTool->getOptionPanel(), 2, "Changes the diameter of the brush.",
                                                          sharedBrushSize, *relay);
}

void BrushPointListAddon::attach (Layer* layer)
{
    (void) layer;   // the tools belong to the owner

    if (suppressTools)
        return;

    // The panels need the tools' option panels, so the tools come first.
    buildTools (1.0f);
    buildToolPanels();
    handToolsToOwner();
}

void BrushPointListAddon::controlChanged (const juce::String& controlName, const juce::var& value)
{
    if (controlName == "manualBrushSizeSlider")
    {
        // The value is held to 5 to 250, so 300 becomes 250. No publishMask is needed, as finished
        // strokes keep their own diameters.
        sharedBrushSize = juce::jlimit (minimumBrushSize, maximumBrushSize, (float) (double) value);
        applySharedSize();
    }
    else if (controlName == "fillButton1" || controlName == "fillButton2")
    {
        // Fill and Clear both drop the strokes and differ in the base they leave, 255 or 0. The
        // buttons of both panels act on the same mask.
        maskFilled = true;
        strokes.clear();
        publishMask();
    }
    else if (controlName == "invertButton1" || controlName == "invertButton2")
    {
        invertStrokes();
    }
    else if (controlName == "clearButton1" || controlName == "clearButton2")
    {
        maskFilled = false;
        strokes.clear();
        publishMask();
    }
}

void BrushPointListAddon::sourceChanged (KwImageRgbaBytes* picture, bool flag)
{
    (void) picture; (void) flag;
    cachedMask.reset();

    if (auto* active = brushOnTool != nullptr ? brushOnTool : brushOffTool)
        active->viewChanged();
}

void BrushPointListAddon::releaseTools()
{
    // The controls go with their tools' option panels.
    for (auto& panel : toolPanels)
        panel.reset();

    // The layer owns its tools: removeTool deletes them, so only the pointers are forgotten here.
    for (auto** tool : { &brushOnTool, &brushOffTool })
    {
        if (*tool == nullptr)
            continue;

        auto* gone = *tool;
        *tool = nullptr;

        // A tool never handed to the owner is still the add-on's own.
        auto& kept = gone == keptOn.get() ? keptOn : keptOff;

        if (kept.get() == gone)
        {
            kept.reset();
        }
        else if (owner != nullptr)
        {
            // The controller lets go of the tool before the layer deletes it (removeTool): a
            // controller that keeps its current tool would otherwise reach a deleted one.
            if (owner->getCallback() != nullptr)
                owner->getCallback()->activateTool (nullptr);

            owner->removeTool (gone);
        }
    }
}

void BrushPointListAddon::imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    cachedMask.reset();
    // Saved before the pictures are tested, so imageSizeRestored can bring the strokes back even
    // when nothing was rescaled.
    savedStrokes = strokes;
    sizeChangeSaved = true;

    if (workingPicture == nullptr || fullSizePicture == nullptr)
        return;

    const KwStrokePoint from ((float) workingPicture->getWidth(), (float) workingPicture->getHeight());
    const KwStrokePoint to ((float) fullSizePicture->getWidth(), (float) fullSizePicture->getHeight());

    for (auto& stroke : strokes)
        stroke.rescale (to, from);

    publishMask();
}

void BrushPointListAddon::imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    (void) workingPicture; (void) fullSizePicture;
    cachedMask.reset();

    // Only a saved change is undone: a "restored" without a "changed" keeps the strokes.
    if (! sizeChangeSaved)
        return;

    strokes = std::move (savedStrokes);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    savedStrokes.clear();
    sizeChangeSaved = false;
    publishMask();
}

//==============================================================================
void BrushPointListAddon::renderStrokes (KwImageAlphaByte& mask, int mode)
{
    std::vector<KwStroke> list;

    if (mode == 0 || mode == 3)
        list = strokes;

    if ((mode == 3 || mode == 2) && drawing)
        list.push_back (currentStroke);

    if (mode == 1 && drawing)
    {
        // Takes the current stroke's size, opacity and style but just the points added since the
        // last call, so a caller that keeps its mask can stamp increments.
        KwStroke recent = currentStroke;
        recent.points = recentPoints;
        list.push_back (std::move (recent));
    }

    if (! list.empty())
        replayStroke (mask, list, replayBrush);

    if (mode == 1 || mode == 2)
        recentPoints.clear();
}

bool BrushPointListAddon::keyPressed (const juce::KeyPress& key)
{
    // strokeFinished gives the whole stroke the shared size of that moment, so a change in
    // mid-stroke would also resize the part already drawn.
    if (drawing)
        return false;

    const auto c = key.getTextCharacter();
    // 250 / 10 gives steps of 25: 120 goes to 145 or 95, while 240 stops at 250 and 10 stops at 5.
    const float step = (float) (int) (maximumBrushSize / 10.0f);
    float size = sharedBrushSize;

    if (c == '[')
    {
        if (size <= minimumBrushSize)
            return false;
        size = std::max (minimumBrushSize, size - step);
    }
    else if (c == ']')
    {
        if (size >= maximumBrushSize)
            return false;
        size = std::min (maximumBrushSize, size + step);
    }
    else
    {
        return false;
    }

    sharedBrushSize = size;
    applySharedSize();
    return true;
}
