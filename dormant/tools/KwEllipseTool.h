#pragma once

#include "canvas/KwTool.h"
#include "dormant/items/KwEllipse.h"

#include <vector>

/** The owner of an ellipse tool: it holds the ellipses, which the tool edits in place. */
class KwEllipseToolCallback
{
public:
    virtual ~KwEllipseToolCallback() = default;

    /** An edit of the ellipses is finished; nothing by default. */
    virtual void ellipsesChanged() {}

    /** The owner's ordered list of ellipses (picture pixels). */
    virtual std::vector<KwEllipse>& getEllipses() = 0;
};

/** A canvas tool that places, moves, resizes and turns up to four detail ellipses of its owner.

    A press on a handle of the selected ellipse (within 30 view pixels; the nearest wins, ties in
    the order top, right, bottom, left, centre) resizes and turns it, a press inside it moves it, a
    press inside another ellipse selects that one, and a click in empty space hides or shows the
    ellipses. A dragged radius never falls to 20 picture pixels or below, the radius a Shift drag
    scales along with it neither. The owner is told at the release when the selected ellipse
    changed. Message thread only.
*/
class KwEllipseTool : public KwTool
{
public:
    /** What the current press edits. */
    enum Mode
    {
        topHandle = 0,
        rightHandle = 1,
        bottomHandle = 2,
        leftHandle = 3,
        moveEllipse = 5,
        noEdit = 10,
        selectionChanged = 12
    };

    KwEllipseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwEllipseTool() override;

    /** The owner (not owned); must be set before the tool gets input. */
    KwEllipseToolCallback* callback = nullptr;

    /** addEllipse refuses beyond this count. */
    int maximumEllipses = 4;

    /** Below the maximum: deselects every ellipse, appends ellipse selected and tells the owner;
        otherwise nothing (no notice).
    */
    void addEllipse (const KwEllipse& ellipse);

    /** Drops the selected ellipses, selects the first remaining one and tells the owner; nothing
        for an empty list.
    */
    void removeSelectedEllipses();

    /** Ends any edit in progress: the next press starts afresh (after the owner added or removed
        ellipses under it).
    */
    void resetEditState() noexcept;

    /** A change of the active state shows the ellipses again. */
    void setActive (bool shouldBeActive) override;

    /** The ellipses (3-pixel grey, then 2-pixel white, both at alpha 150) and the selected ones'
        five handles (16-pixel grey discs under 14-pixel white ones); nothing while hidden.
    */
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseMove;
    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    bool isHidden() const noexcept { return hidden; }
    int getMode() const noexcept { return mode; }

private:
    bool hidden = false;
    KwStrokePoint grabOffset;
    float pressOrientation = 0.0f;
    int mode = noEdit;
    bool gesture = false;
    bool pressed = false;
    KwEllipse beforeCopy { KwStrokePoint(), KwStrokePoint (1.0f, 1.0f), 0.0, 0.0 };
    KwStrokePoint pressPoint;

    std::vector<KwEllipse>* ellipses() const { return callback != nullptr ? &callback->getEllipses() : nullptr; }
    KwEllipse* lastSelected() const;
    void chooseModeAtPress (std::vector<KwEllipse>& list, const KwStrokePoint& pressView, const KwStrokePoint& pressPicture);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwEllipseTool)
};
