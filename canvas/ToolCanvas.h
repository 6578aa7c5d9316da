#pragma once

#include "canvas/PanGesture.h"
#include "canvas/PointerRecord.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class KwTool;

/** The size of the shown picture as the tools ask for it. */
struct CanvasImageSize
{
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
};

/** The canvas as the tools see it: the view (zoom, offsets, view and picture points), the shown
    picture's size, the pointers that are down, repaints, the cursor and the mask overlay.

    A picture point (x, y) shows at (x * zoom + offset x, y * zoom + offset y) in view pixels.
    GenericAppDocument implements it; tests use a fake that logs repaints and cursors.
    Message thread only.
*/
class ToolCanvas : public PanGestureTarget
{
public:
    /** The view position of the picture's origin, in view pixels. */
    virtual float getOffsetX() const = 0;
    virtual float getOffsetY() const = 0;

    /** The picture point under a view point, and back. */
    virtual juce::Point<float> viewToImage (juce::Point<float> viewPoint) const = 0;
    virtual juce::Point<float> imageToView (juce::Point<float> picturePoint) const = 0;

    /** The shown picture, or null. */
    virtual KwImageRgbaBytes* getImage() const = 0;

    /** The shown picture's size (0 x 0 without one). */
    virtual CanvasImageSize getImageSize() const = 0;

    /** (0, 0, width - 1, height - 1) of the picture; all zero without one. */
    virtual KwFloatRect getImageBounds() const = 0;

    /** The picture's rectangle in view pixels (inclusive); all zero without a picture. */
    virtual KwFloatRect getImageViewBounds() const = 0;

    /** max(picture width, height) / 1024; 1.0 without a picture. */
    virtual float getPreviewScale() const = 0;

    /** The 4-byte pixel of the picture under the view point; zero outside it or without one. */
    virtual std::uint32_t getPixelAtViewPoint (juce::Point<float> viewPoint) const = 0;

    /** The pointers that are down, in the order they were pressed (a released pointer is still
        counted while its release is handled).
    */
    virtual std::vector<PointerRecord> getMouseSources() const = 0;

    /** How many pointers are down. */
    virtual int getPointerCount() const { return (int) getMouseSources().size(); }

    /** Repaints the view rectangle area (view pixels); an empty area repaints nothing. */
    virtual void repaintViewArea (juce::Rectangle<int> area) = 0;

    /** Repaints the whole view. */
    virtual void repaintWholeView() = 0;

    /** The view's mouse cursor: a picture cursor, NoCursor to hide it, NormalCursor for the default. */
    virtual void setViewCursor (const juce::MouseCursor& cursor) = 0;
    virtual juce::MouseCursor getViewCursor() = 0;

    /** Shows mask as a translucent red layer over the picture; null forgets it. The same mask
        again with a region repaints only that region.
    */
    virtual void setMaskOverlay (KwRef<KwImageAlphaByte> mask, const KwFloatRect* region = nullptr) = 0;

    /** The tool that receives the canvas's input (not owned), or null. */
    virtual KwTool* getCurrentTool() const = 0;
    virtual void setCurrentTool (KwTool* tool) = 0;

    /** The canvas's component (for placing pop-ups beside it), or null where there is none. */
    virtual juce::Component* getViewComponent() { return nullptr; }
};
