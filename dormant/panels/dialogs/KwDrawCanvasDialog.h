#pragma once

#include "imaging/brushes/KwBrush.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

#include <memory>
#include <vector>

class KwDrawOnCanvasComponent;
class KwInputCloseComponent;

/** A drawn stroke: its points in drawing-area coordinates. */
using KwDrawnStroke = std::vector<KwStrokePoint>;
using KwDrawnStrokes = std::vector<KwDrawnStroke>;

/** Told when the user lifts the mouse after a stroke. */
class KwDrawOnCanvasComponentCallback
{
public:
    virtual ~KwDrawOnCanvasComponentCallback() = default;
    virtual void strokeFinished (KwDrawOnCanvasComponent* canvas, KwDrawnStrokes strokes) = 0;
};

/** A drawing area: the mouse draws freehand strokes with a soft brush (size 15 by default) into a
    grey mask (255 paper, lower values ink) that the area shows stretched over itself. A stroke
    records its points every dab width / 7 pixels along the drag; each point stamps one dab at the
    point scaled from the area to the mask (in floats, so a mask of any size takes the ink where
    the pointer is). Without a mask strokes are recorded, nothing is stamped and the area is red.
    Message thread only.
*/
class KwDrawOnCanvasComponent : public KwComponent
{
public:
    KwDrawOnCanvasComponent (const juce::String& name, KwDrawOnCanvasComponentCallback* callback);
    ~KwDrawOnCanvasComponent() override;

    /** White mask, no strokes. */
    virtual void clear();
    /** Replaces the strokes (they are not drawn into the mask). */
    virtual void setStrokes (const KwDrawnStrokes& strokes);
    /** The mask drawn into (not owned; null for none). */
    virtual void setMask (KwImageAlphaByte* mask);
    virtual void setBrushSize (float size);
    /** Shows the mask under rect (area coordinates) and repaints. */
    virtual void repaintRegion (const KwFloatRect& rect);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    const KwDrawnStrokes& getStrokes() const noexcept { return strokes; }
    KwImageAlphaByte* getMask() const noexcept { return mask; }
    const KwFloatRect& getDirtyRect() const noexcept { return dirtyRect; }
    KwBrush& getBrush() noexcept { return *brush; }

    /** The mask position of an area point. */
    juce::Point<float> toMask (float x, float y) const noexcept;

    bool enabled = true;

private:
    void stamp (const KwStrokePoint& point);
    void refreshDisplay();
    int dabWidth();

    KwDrawOnCanvasComponentCallback* callback = nullptr;
    KwImageAlphaByte* mask = nullptr;
    juce::Image displayImage;
    KwFloatRect dirtyRect;
    std::unique_ptr<KwBrush> brush;
    KwDrawnStrokes strokes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwDrawOnCanvasComponent)
};

class KwDrawCanvasDialogComponent;

/** The owner of a draw-on-canvas dialog. */
class KwDrawCanvasDialogCallback
{
public:
    virtual ~KwDrawCanvasDialogCallback() = default;
    /** Apply: the strokes; the caller's mask now holds the ink drawn in the dialog. */
    virtual void strokesApplied (KwDrawCanvasDialogComponent* dialog, KwDrawnStrokes strokes) = 0;
};

/** The 800 x 396 modal dialog around a drawing area: a title, "Clear", "Cancel" and "Apply".
    The area draws into a copy of the caller's mask: Apply copies the ink into the caller's mask
    and hands the strokes over; Cancel leaves the caller's mask as it was. Both then ask the modal
    frame to close; when it closes (also on a click outside it) the dialog deletes itself, so the
    owner creates it with new and never deletes it. Message thread only.
*/
class KwDrawCanvasDialogComponent : public KwComponent,
                                    public juce::Button::Listener,
                                    public KwControlChangedCallback,
                                    public KwDrawOnCanvasComponentCallback
{
public:
    explicit KwDrawCanvasDialogComponent (KwDrawCanvasDialogCallback* callback);
    ~KwDrawCanvasDialogComponent() override;

    virtual void setBrushSize (float size);
    /** Builds the dialog in a modal frame on the workspace.
        @param mask  the caller's mask (not owned; must outlive the dialog); drawn into only on Apply
    */
    virtual void show (const KwDrawnStrokes& strokes, KwImageAlphaByte* mask, const juce::String& title);

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void controlChanged (juce::Component* sender) override;
    void strokeFinished (KwDrawOnCanvasComponent*, KwDrawnStrokes) override {}
    void update() override {}
    /** The modal frame closed: the dialog deletes itself. */
    void inputClosed (KwComponent* closedComponent) override;

    KwDrawOnCanvasComponent* getCanvas() const noexcept { return canvas; }
    KwInputCloseComponent* getModalHolder() const noexcept { return modalHolder; }
    juce::Button* getApplyButton() const noexcept { return applyButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }
    juce::Button* getClearButton() const noexcept { return clearButton; }

private:
    void askToClose();

    KwDrawCanvasDialogCallback* callback = nullptr;
    KwDrawOnCanvasComponent* canvas = nullptr;       // in the modal frame
    juce::Button* applyButton = nullptr;
    juce::Button* cancelButton = nullptr;
    juce::Button* clearButton = nullptr;
    KwInputCloseComponent* modalHolder = nullptr;    // child of the workspace; deletes itself
    juce::Component::SafePointer<juce::Component> holderGuard;
    KwImageAlphaByte* callerMask = nullptr;
    KwRef<KwImageAlphaByte> workingMask;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwDrawCanvasDialogComponent)
};
