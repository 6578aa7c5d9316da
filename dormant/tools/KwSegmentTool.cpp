/*
 * Edits the segment list that the owner holds, so the methods that change it first make sure that
 * there is a list or a valid selection. Adding and deleting both leave the last segment selected
 * and then report that index through notifySegmentChanged(). The overlay reads the same list and
 * selection, so each edit ends with a repaint.
 */
#include "dormant/tools/KwSegmentTool.h"

#include "dormant/tools/SegmentToolShared.h"
#include "layers/LayerCallback.h"

using namespace SegmentToolShared;

KwSegmentTool::KwSegmentTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                              const juce::Image& down, KwSegmentToolCallback* owner)
    : KwSegmentEditTool (name, normal, over, down), callback (owner)
{
}

KwSegmentTool::~KwSegmentTool()
{
    // A JUCE component's destructor only detaches its children, so they are deleted here.
    deleteAllChildren();
}

void KwSegmentTool::tellSegmentSelected (int index)
{
    if (callback != nullptr)
        callback->segmentSelected (index);
}

void KwSegmentTool::tellSegmentChanged (int index)
{
    if (callback != nullptr)
        callback->segmentChanged (index);
}

int KwSegmentTool::buttonAt (juce::Point<float> m, juce::Point<int> at) const
{
    return hitsButton (deleteButtonCentre (m), at) ? deleteButton : noEdit;
}

void KwSegmentTool::addSegment (const KwStrokePoint& first, const KwStrokePoint& second)
{
    auto* list = editedSegments();

    if (list == nullptr)
        return;

    list->emplace_back (first, second);
    selected = (int) list->size() - 1;
    notifySegmentChanged();
    repaintCanvas();
}

void KwSegmentTool::deleteSegment()
{
    if (! hasSelection())
        return;

    removeSegmentAt (selected);
    // Removing one of three segments leaves index 1 selected; removing the only one gives -1,
    // which the owner is then told.
    selected = (int) editedSegments()->size() - 1;
    notifySegmentChanged();
    repaintCanvas();
}

void KwSegmentTool::setActive (bool shouldBeActive)
{
    KwTool::setActive (shouldBeActive);

    if (shouldBeActive)
    {
        // A selection that is still valid survives reactivation; an empty list yields -1.
        if (auto* list = editedSegments(); list != nullptr && ! hasSelection())
            selected = (int) list->size() - 1;

        hidden = false;
    }
}

bool KwSegmentTool::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool deleting = key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;

    if (deleting && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && hasSelection())
    {
        removeSegmentAt (selected);
        // Selects before notifying, because the change notice carries the index in selected, which
        // must no longer mean the removed segment.
        selectSegment ((int) editedSegments()->size() - 1);
        notifySegmentChanged();
        repaintCanvas();
    }

    return false;
}

//==============================================================================
void KwSegmentTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* view = getCanvas();
    auto* owner = getController();
    auto* list = editedSegments();

    if (view == nullptr || list == nullptr || (hidden && hideEnabled)
         || (owner != nullptr && owner->isRenderRunning() && ! drawWhileRendering))
        return;

    juce::Graphics::ScopedSaveState state (g);
    paintSegments (g, *view, *list, selected);

    // The delete button stays away while dragged is set, so it does not follow a moving segment.
    if (hasSelection() && ! dragged)
        SegmentToolShared::paintButton (g, "butn_close", deleteButtonCentre (midpointInView (*view, (*list)[(size_t) selected])));
}
