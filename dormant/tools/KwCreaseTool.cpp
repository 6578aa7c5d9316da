/*
 * Edits crease segments held in two parallel lists that the caller owns: entry i of creases
 * describes segment i, so additions and removals must touch both. The tool places and hit-tests
 * the buttons around the selected segment's midpoint and duplicates, deletes or edits from there.
 * openSegmentEditor shows a call-out box whose controls are bound directly to the fields of one
 * crease entry. Their changes arrive in controlChanged and sliderValueChanged, which pass them on
 * through notifySegmentChanged, and closeEditor takes the box, its controls and its content down
 * again.
 */
#include "dormant/tools/KwCreaseTool.h"

#include "dormant/tools/SegmentToolShared.h"
#include "dormant/tools/ToolPopups.h"
#include "dormant/tools/widgets/KwMultiSliders.h"
#include "layers/LayerCallback.h"
#include "widgets/KwLabelSlider.h"

using namespace SegmentToolShared;

namespace
{
    const char* const editorBoxName = "SegmentEditCalloutBox";

    // The row is given the address in bound, so that int must stay in place for as long as the row
    // is in use.
    std::unique_ptr<KwLabelSegmentController> segmentRow (const juce::String& name, const juce::String& caption, int* bound,
                                                          const juce::String& first, const juce::String& second,
                                                          juce::Point<int> size, KwControlChangedCallback* receiver)
    {
        auto row = std::make_unique<KwLabelSegmentController> (name, caption, bound, false);
        row->addSegments (first, 1);
        row->addSegments (second, 1);
        row->changeReceiver = receiver;
        row->setSize (size.x, size.y);
        row->buildButtons();
        return row;
    }
}

KwCreaseTool::KwCreaseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                            const juce::Image& down, std::vector<KwSegment>* segmentList,
                            std::vector<KwCreaseData>* creaseList)
    : KwSegmentEditTool (name, normal, over, down), segments (segmentList), creases (creaseList)
{
}

KwCreaseTool::~KwCreaseTool()
{
    // The editor goes first, while the controller can still be told that the modal box ends.
    // deleteAllChildren then deletes the remaining child components, so none of them may have
    // another owner.
    closeEditor();
    deleteAllChildren();
}

void KwCreaseTool::setLists (std::vector<KwSegment>* segmentList, std::vector<KwCreaseData>* creaseList) noexcept
{
    segments = segmentList;
    creases = creaseList;
    // An index into the old list means nothing in the new one, so the selection is dropped.
    selected = -1;
}

juce::Point<float> KwCreaseTool::deleteButtonCentre (juce::Point<float> m) const noexcept
{
    // With three buttons, delete sits above the midpoint and edit takes the left place; with two,
    // delete has the left place itself. For a midpoint of (100, 100) that is (100, 72) or (75,
    // 88).
    return threeButtonLayout ? juce::Point<float> (m.x, m.y - 28.0f) : juce::Point<float> (m.x - 25.0f, m.y - 12.0f);
}

juce::Point<float> KwCreaseTool::duplicateButtonCentre (juce::Point<float> m) noexcept { return { m.x + 25.0f, m.y - 12.0f }; }
juce::Point<float> KwCreaseTool::editButtonCentre (juce::Point<float> m) noexcept { return { m.x - 25.0f, m.y - 12.0f }; }

//==============================================================================
void KwCreaseTool::tellSegmentSelected (int index)
{
    if (callback != nullptr)
        callback->segmentSelected (index);
}

void KwCreaseTool::tellSegmentChanged (int index)
{
    if (callback != nullptr)
        callback->segmentChanged (index);
}

int KwCreaseTool::buttonAt (juce::Point<float> m, juce::Point<int> at) const
{
    // No buttons are painted in this mode, so none may be hit.
    if (endsOnly)
        return noEdit;

    if (hitsButton (duplicateButtonCentre (m), at))
        return duplicateButton;

    // Edit is tested only in the three-button layout, because in the other one delete occupies the
    // same spot.
    if (threeButtonLayout && hitsButton (editButtonCentre (m), at))
        return editButton;

    return hitsButton (deleteButtonCentre (m), at) ? deleteButton : noEdit;
}

int KwCreaseTool::endOrBodyAt (const KwSegment& segment, const KwStrokePoint& press, float zoom) const
{
    // With endsOnly the radius shrinks as the zoom grows: 20 at zoom 2 is passed as 10.
    return chooseEndOrBody (segment, press, zoom, endsOnly, endsOnly ? hitRadius / zoom : hitRadius);
}

void KwCreaseTool::segmentAppended()
{
    // Only the crease list grows here, to match a segment already appended. addSegment fills both
    // lists itself and must not call this too, or the indices would drift apart.
    if (creases != nullptr)
        creases->push_back (callback != nullptr ? callback->newCreaseData() : KwCreaseData());
}

void KwCreaseTool::addSegment (const KwStrokePoint& first, const KwStrokePoint& second)
{
    if (segments == nullptr || creases == nullptr)
        return;

    segments->emplace_back (first, second);
    creases->push_back (callback != nullptr ? callback->newCreaseData() : KwCreaseData());
    selectSegment ((int) segments->size() - 1);
}

void KwCreaseTool::removeSegmentAt (int index)
{
    // Both lists must be set, which deleteSegment checks. Each index is tested on its own, so a
    // shorter crease list is left alone.
    if (juce::isPositiveAndBelow (index, (int) segments->size()))
        segments->erase (segments->begin() + index);

    if (juce::isPositiveAndBelow (index, (int) creases->size()))
        creases->erase (creases->begin() + index);
}

void KwCreaseTool::deleteSegment (int index)
{
    if (segments == nullptr || creases == nullptr || ! juce::isPositiveAndBelow (index, (int) segments->size()))
        return;

    removeSegmentAt (index);
    repaintCanvas();
}

void KwCreaseTool::setActive (bool shouldBeActive)
{
    // Activation shows the segments again; the selection below is reset on deactivation as well,
    // to the first segment or to -1 when there is none.
    if (shouldBeActive)
        hidden = false;

    KwTool::setActive (shouldBeActive);
    selectSegment (segments != nullptr && ! segments->empty() ? 0 : -1);
}

void KwCreaseTool::buttonReleased (int buttonMode)
{
    // Edit needs no selection test here, since openSegmentEditor rejects an index outside the
    // list.
    if (buttonMode == editButton)
    {
        openSegmentEditor (selected);
        return;
    }

    if (buttonMode != duplicateButton || ! hasSelection())
        return;

    // The segment is copied by value because push_back may move the list's storage. Both ends
    // shift by 50, so (10, 20) becomes (60, 70), and the geometry is recomputed from the moved
    // ends.
    auto copy = (*segments)[(size_t) selected];
    copy.mPt1.x += 50.0f; copy.mPt1.y += 50.0f;
    copy.mPt2.x += 50.0f; copy.mPt2.y += 50.0f;
    copy.updateGeometry();
    // A segment without a crease entry is duplicated with default crease data, so the copy still
    // gets an entry.
    const auto crease = juce::isPositiveAndBelow (selected, (int) creases->size())
                            ? (*creases)[(size_t) selected] : KwCreaseData();
    segments->push_back (copy);
    creases->push_back (crease);
    // The copy is selected before the change is reported.
    selectSegment ((int) segments->size() - 1);
    notifySegmentChanged();
}

//==============================================================================
void KwCreaseTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* view = getCanvas();
    auto* owner = getController();

    // A running render hides the segments unless drawWhileRendering is set; without a controller,
    // no render counts as running.
    if (view == nullptr || segments == nullptr || hidden || (owner != nullptr && owner->isRenderRunning() && ! drawWhileRendering))
        return;

    juce::Graphics::ScopedSaveState state (g);
    paintSegments (g, *view, *segments, selected);

    if (! hasSelection() || dragged || endsOnly)
        return;

    const auto m = midpointInView (*view, (*segments)[(size_t) selected]);
    SegmentToolShared::paintButton (g, "butn_close", deleteButtonCentre (m));
    SegmentToolShared::paintButton (g, "butn_clone", duplicateButtonCentre (m));

    if (threeButtonLayout)
        SegmentToolShared::paintButton (g, "butn_edit", editButtonCentre (m));
}

//==============================================================================
void KwCreaseTool::openSegmentEditor (int index)
{
    auto* view = getCanvas();

    if (view == nullptr || segments == nullptr || ! juce::isPositiveAndBelow (index, (int) segments->size()))
        return;

    // Any earlier box must be gone before its content is replaced below, since the box was built
    // on a reference to that content.
    closeEditor();

    auto* main = ToolPopups::mainComponent (*this);
    const auto& segment = (*segments)[(size_t) index];
    const auto at = ToolPopups::viewToMain (*this, main, midpointInView (*view, segment));

    auto content = std::make_unique<KwLayoutComponent> (false, false);
    // The height of 220 makes buildEditorControls choose the stacked layout, which needs at least
    // 150.
    content->setSize (250, 220);
    content->rebuild (-5, -10);
    editorContent = std::move (content);
    buildEditorControls (index);

    const auto target = ToolPopups::calloutTarget ((int) (at.x - 1.0f), (int) (at.y + 20.0f), (int) (at.y - 20.0f),
                                                   editorContent->getHeight(), main != nullptr ? main->getHeight() : 0);
    editorBox = std::make_unique<KwCallOutBox> (*editorContent, target, main, false);
    editorBox->fillOpacity = 0.75f;
    editorBox->receiver = this;
    editorBox->closesOnClickOutside = true;   // the editor has no close control of its own
    editorBox->setName (editorBoxName);

    // A box opened through the controller is ended through it in closeEditor.
    if (auto* owner = getController())
        owner->beginModal (editorBox.get(), false);
    else
        editorBox->enterModalState (false);
}

void KwCreaseTool::buildEditorControls (int index)
{
    if (editorContent == nullptr)
        return;

    // The old row pointers are dropped before the early return, so a bad index leaves no stale
    // ones behind.
    editorControls.clear();

    if (segments == nullptr || creases == nullptr || ! juce::isPositiveAndBelow (index, (int) segments->size())
         || ! juce::isPositiveAndBelow (index, (int) creases->size()))
        return;

    // The controls receive addresses inside this entry, so the crease list must not grow, shrink
    // or be replaced while they are bound.
    auto& crease = (*creases)[(size_t) index];
    auto& content = *editorContent;
    const int width = content.getWidth();

    const auto slider = [this] (std::unique_ptr<KwSlider> row, float* bound, const juce::String& tip)
    {
        row->getSlider().boundFloat = bound;
        row->getSlider().setTooltip (tip);
        row->addSliderListener (this);
        return row;
    };

    if (content.getHeight() >= 150)
    {
        content.rebuild (-5, 0);
        auto style = segmentRow ("bulbStyleSegment", "Crease Style", &crease.mCreaseType, "Crease", "Fold",
                                 { width - 10, 50 }, this);
        auto direction = segmentRow ("foldDirection", "Direction", &crease.mWayup, "Down", "Up", { width - 10, 50 }, this);

        auto depth = slider (std::make_unique<KwLabelSlider> ("depthSlider", nullptr, "Depth"), &crease.mDepth,
                             "How deep the crease presses into the paper.");
        auto crinkle = slider (std::make_unique<KwLabelSlider> ("crinkleSlider", nullptr, "Crinkle"), &crease.mUneven,
                               "How unevenly the crease runs along its length.");
        auto creaseWidth = slider (std::make_unique<KwLabelSlider> ("widthSlider", nullptr, "Width"), &crease.mWidth,
                                   "How wide the crease spreads across the paper.");

        // release() gives up ownership as the rows go to the content; editorControls keeps only
        // borrowed pointers.
        for (juce::Component* row : { (juce::Component*) style.release(), (juce::Component*) direction.release(),
                                      (juce::Component*) depth.release(), (juce::Component*) crinkle.release(),
                                      (juce::Component*) creaseWidth.release() })
        {
            editorControls.push_back (row);
            // The flag is chosen by component name, so renaming either segment row above means
            // changing it here too.
            content.addControl (row, row->getName() == "bulbStyleSegment" || row->getName() == "foldDirection");
        }
    }
    else
    {
        content.rebuild (0, 15);
        // The two segment rows share one line: at a width of 250 each gets (250 - 10) / 2 = 120.
        auto style = segmentRow ("bulbStyleSegment", juce::String(), &crease.mCreaseType, "Crease", "Fold",
                                 { (width - 10) / 2, 33 }, this);
        auto direction = segmentRow ("foldDirection", juce::String(), &crease.mWayup, "Down", "Up",
                                     { (width - 10) / 2, 33 }, this);

        auto three = std::make_unique<KwLabelThreeSliders> ("outlineSmoothingStrengthAndWidthSlider", nullptr,
                                                            "Depth", "Crinkle", "Width");
        three->getSlider().boundFloat = &crease.mDepth;
        three->getSecondSlider().boundFloat = &crease.mUneven;
        three->getThirdSlider().boundFloat = &crease.mWidth;
        three->addSliderListener (this);
        three->getSecondSlider().addListener (this);
        three->getThirdSlider().addListener (this);

        // The pointers are recorded before release(), after which get() would return null.
        editorControls.push_back (style.get());
        editorControls.push_back (direction.get());
        editorControls.push_back (three.get());
        content.addPair (style.release(), direction.release(), true);
        content.addControl (three.release(), false);
    }

    content.layoutRows();
    refreshEditorControls();
}

void KwCreaseTool::refreshEditorControls()
{
    // Rows that are not a KwUpdateComponent are skipped.
    for (auto* control : editorControls)
        if (auto* updatable = dynamic_cast<KwUpdateComponent*> (control))
            updatable->update();
}

void KwCreaseTool::setEditorContent (std::unique_ptr<KwLayoutComponent> content)
{
    // Call buildEditorControls afterwards: until then editorControls still lists the rows of the
    // earlier content.
    editorContent = std::move (content);
}

void KwCreaseTool::closeEditor()
{
    if (editorBox != nullptr)
    {
        // The receiver is cleared first so that closing cannot call back into controlChanged and
        // enter this method again. The modal state ends while the box still exists, and the
        // content is freed last because the box refers to it.
        editorBox->receiver = nullptr;

        if (auto* owner = getController())
            owner->endModal (editorBox.get());

        editorBox.reset();
    }

    editorControls.clear();
    editorContent.reset();
}

void KwCreaseTool::controlChanged (juce::Component* sender)
{
    // Without the null test, a null sender would match a box that is not open.
    if (sender != nullptr && sender == editorBox.get())
    {
        closeEditor();
        return;
    }

    notifySegmentChanged();
}

void KwCreaseTool::sliderValueChanged (juce::Slider*)
{
    // Which slider moved does not matter, as each was bound to its own crease field.
    notifySegmentChanged();
}
