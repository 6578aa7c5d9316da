#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "widgets/KwComponent.h"

class CropController;
class KwImageRgbaBytes;

/** The crop panel's picture with its movable, resizable frame.

    The picture is shown fitted and centred in the component (the image area); the frame is a
    rectangle inside it that the user drags by its corners (20-pixel handles) or moves by its
    inside. Both rectangles are in component pixels with inclusive right and bottom edges; for a
    rectangle r, width (r) = int (right - left + 1) and the frame's inclusive right edge is
    left + width (r) - 1 (likewise vertically).

    Aspect modes: 0 free ("Custom"), 1 square ("Square"), 2 to 6 fixed ratios 2:3, 3:2, 3:4, 5:4
    and 16:9 (no control of this application offers them). In a fixed mode dragging a corner keeps
    the frame at its ratio, anchored at the opposite corner.

    The picture is read from the owner (CropController::getPicture) when the image area is first
    computed; a missing or empty picture leaves the area empty and nothing is drawn.
    Message thread only.
*/
class CropInsideComponent : public KwComponent
{
public:
    CropInsideComponent();
    ~CropInsideComponent() override;

    /** What a mouse press grabbed. */
    enum DragMode { none = 0, topLeft = 1, topRight = 2, bottomLeft = 3, bottomRight = 4, move = 5 };

    /** The panel that holds this frame; not owned. Set before the image area is computed. */
    CropController* owner = nullptr;

    /** Places the frame at fractions of the picture (0..1: left, top, right, bottom), computing
        the image area first when it is still empty; repaints.
    */
    virtual void setCropFractions (const KwFloatRect& fractions);

    /** The frame as fractions of the picture (left, top, right, bottom), measured against the
        area's inclusive edges as setCropFractions places them, so the two round-trip. An axis
        along which the image area is a single pixel answers 0 and 1 on that axis.
    */
    virtual KwFloatRect getCropFractions() const;

    /** Stores the aspect mode; a fixed mode (not 0) places the largest frame of its ratio,
        centred, within 80 percent of the picture.
    */
    virtual void setAspectMode (int mode);
    virtual int getAspectMode() const { return aspectMode; }

    /** Width over height of the mode: 0 the image area's own, 1 1.0, 2 2:3, 3 3:2, 4 3:4, 5 5:4,
        6 16:9 (as the single-precision 1.777777); any other 1.0. Always computed in float.
    */
    virtual float aspectRatio() const;

    /** The largest size of the mode's ratio within size (w, h): unchanged in mode 0; in a fixed
        mode the longer side (relative to the ratio) is shortened, never lengthened, so a frame
        constrained inside the image area stays inside it.
    */
    virtual juce::Point<float> constrainSize (juce::Point<float> size) const;

    /** The height fraction that goes with widthFraction in the current mode (mode 0: the same). */
    virtual float heightFractionFor (float widthFraction) const;

    /** Computes the image area and the display picture when the area is still empty (see the
        class comment); does nothing without a picture of at least 1 x 1 or without a size.
    */
    void computeImageArea();

    const KwFloatRect& getImageArea() const noexcept { return imageArea; }
    const KwFloatRect& getCropRect() const noexcept { return cropRect; }
    int getDragMode() const noexcept { return dragMode; }
    const juce::Image& getDisplayPicture() const noexcept { return displayPicture; }

    /** The last mouse position, shared by every crop frame of the process. */
    static juce::Point<float>& lastMousePosition() noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;

    /** int (right - left + 1) and int (bottom - top + 1). */
    static int widthOf (const KwFloatRect& r) noexcept  { return (int) (r.right - r.left + 1.0f); }
    static int heightOf (const KwFloatRect& r) noexcept { return (int) (r.bottom - r.top + 1.0f); }

private:
    float inclusiveRight (const KwFloatRect& r) const noexcept  { return r.left + (float) widthOf (r) - 1.0f; }
    float inclusiveBottom (const KwFloatRect& r) const noexcept { return r.top + (float) heightOf (r) - 1.0f; }
    void repaintAround (const KwFloatRect& before, const KwFloatRect& after, int mode);

    juce::Image displayPicture;
    KwFloatRect imageArea { 0.0f, 0.0f, 0.0f, 0.0f };
    KwFloatRect cropRect { 0.0f, 0.0f, 0.0f, 0.0f };
    int dragMode = none;
    int aspectMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropInsideComponent)
};
