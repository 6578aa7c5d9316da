#pragma once

#include "canvas/CanvasViewModel.h"
#include "canvas/GenericAppDocumentMouseInterceptCallback.h"
#include "canvas/PanGesture.h"
#include "canvas/PointerRecord.h"
#include "canvas/ToolCanvas.h"
#include "canvas/ViewPicture.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/LayerCanvasHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KwTool;
class LayerManager;

/** Grows a region: when a is exactly the empty rectangle it becomes b; otherwise left and top
    become the minima and right and bottom the maxima of the two.
*/
void unionFloatRect (KwFloatRect& a, const KwFloatRect& b) noexcept;

/** The canvas: shows the current picture at a zoom and a pan offset, with a soft shadow around
    it and a checkerboard under transparent parts, and passes mouse input to the current canvas
    tool or to a component that has taken the canvas's input for a moment.

    The picture belongs to the layer stack, which may replace it; the canvas holds one reference
    to every picture it shows and draws from its own framework copy, so a layer dropping or
    re-rendering its output never leaves the canvas pointing at freed pixels. Zoom and pan live in
    a CanvasViewModel.

    What it paints inside the visible part of the picture's rectangle (checkerboard, background
    colour, the shown picture, overlay and mask) is kept as a ViewPicture, drawn in row bands with
    the same calls and copied at whole pixels; it is drawn again when a picture, the view, the
    size or the background colour changes, only the part a region update reaches. A scaled
    context draws all of it directly.

    Threads: message thread only. The picture operations (setImage, updateImageRegion,
    setReplacementImage, setOverlayImage, setMaskOverlay) check it; a worker hands its pictures
    back by message (the preview render's completion, an activity window's end).
*/
class GenericAppDocument : public juce::Component,
                           public juce::Button::Listener,
                           public juce::MultiTimer,
                           public ToolCanvas
{
public:
    /** The timer of the zoom and fit animation. */
    static constexpr int animationTimerId = 100;

    /** The timer that flushes pending repaints (nothing starts it here). */
    static constexpr int repaintFlushTimerId = 5000;

    /** Zoom 1, offsets 0, no picture, no tool; the "Drag Image Here" placeholder centred. */
    GenericAppDocument();
    ~GenericAppDocument() override;

    //==============================================================================
    /** Shows picture (null for none), holding a reference to it. The replacement picture is
        cleared and the placeholder removed. The same picture again refreshes the drawing copy.
    */
    virtual void setImage (KwRef<KwImageRgbaBytes> picture);

    /** Copies region (picture pixels, inclusive; empty or four zeros for the whole picture) of the
        picture into the drawing copy and repaints that part of the view at once. Clears the
        replacement picture. Nothing without a picture.
    */
    virtual void updateImageRegion (KwFloatRect region);

    /** Draws picture instead of the shown one while set (null clears it). */
    virtual void setReplacementImage (KwRef<KwImageRgbaBytes> picture);

    /** Draws picture over the shown one while set (null clears it). The same picture again with a
        region refreshes only that region of its drawing copy.
    */
    virtual void setOverlayImage (KwRef<KwImageRgbaBytes> picture, const KwFloatRect* region = nullptr);

    /** Shows mask as a translucent red layer over the picture (alpha 89); null forgets it. The same
        mask again with a region repaints only that region.
    */
    void setMaskOverlay (KwRef<KwImageAlphaByte> mask, const KwFloatRect* region = nullptr) override;

    /** The shown picture (the canvas holds a reference), or null. */
    KwImageRgbaBytes* getImage() const override { return picture.get(); }

    /** The drawing copy of the shown picture (premultiplied ARGB). */
    const juce::Image& getImageCache() const noexcept { return pictureCache; }

    /** The bytes kept to paint the view: the checkerboard and the painted view's pixels (each
        about the size of the visible part, however far the picture is zoomed).
    */
    std::size_t getKeptViewBytes() const noexcept;

    //==============================================================================
    /** (0, 0, width - 1, height - 1) of the picture; all zero without one. */
    KwFloatRect getImageBounds() const override;

    /** The picture's rectangle in view pixels (inclusive); all zero without a picture. */
    KwFloatRect getImageViewBounds() const override;

    /** max(picture width, height) / 1024; 1.0 without a picture. */
    float getPreviewScale() const override;

    /** The picture's size (0 x 0 without one). */
    CanvasImageSize getImageSize() const override;

    /** The 4-byte pixel of the picture under the view point; zero outside it or without one. */
    std::uint32_t getPixelAtViewPoint (juce::Point<float> viewPoint) const override;

    juce::Point<float> viewToImage (juce::Point<float> viewPoint) const noexcept override;
    juce::Point<float> imageToView (juce::Point<float> picturePoint) const noexcept override;

    //==============================================================================
    /** One zoom step out / in around the view centre; repaint; the tool's viewChanged. */
    virtual void zoomOut();
    virtual void zoomIn();

    void setZoomAround (float z, bool animate) override;
    void zoomTo (float z, float x, float y, bool animate) override;
    void fitInWindow (bool animate) override;
    void panBy (float dx, float dy) override;

    /** Zoom 1 with the picture centred. */
    virtual void showActualSize();

    float getZoom() const override { return view.getZoom(); }
    int getViewWidth() const override { return getWidth(); }
    int getViewHeight() const override { return getHeight(); }
    int getPictureWidth() const override { return view.getPictureWidth(); }
    int getPictureHeight() const override { return view.getPictureHeight(); }
    float getOffsetX() const override { return view.getOffsetX(); }
    float getOffsetY() const override { return view.getOffsetY(); }

    //==============================================================================
    // ToolCanvas
    void repaintViewArea (juce::Rectangle<int> area) override;
    void repaintWholeView() override { repaint(); }
    /** Sets the cursor and shows it at once while the canvas is on screen. */
    void setViewCursor (const juce::MouseCursor& cursor) override;
    juce::MouseCursor getViewCursor() override { return getMouseCursor(); }
    juce::Component* getViewComponent() override { return this; }

    /** The zoom and pan model (tests drive its clock). */
    CanvasViewModel& getViewModel() noexcept { return view; }

    /** The kept drawing of the picture's visible rectangle (tests set its band count and read
        what a paint redrew).
    */
    ViewPicture& getViewPicture() noexcept { return viewPicture; }

    //==============================================================================
    /** The tool that receives input (not owned), or null. */
    void setCurrentTool (KwTool* tool) override { currentTool = tool; }
    KwTool* getCurrentTool() const override { return currentTool; }

    /** While set, the current tool's two drawing hooks are not called (a full-resolution render). */
    bool toolDrawingSuspended = false;

    /** A component taking every mouse event instead of the tool (not owned), or null. */
    void setMouseInterceptCallback (GenericAppDocumentMouseInterceptCallback* callback) noexcept { interceptCallback = callback; }
    GenericAppDocumentMouseInterceptCallback* getMouseInterceptCallback() const noexcept { return interceptCallback; }

    /** The pointers that are down, in the order they were pressed. */
    std::vector<PointerRecord> getMouseSources() const override { return mouseSources; }
    int getPointerCount() const override { return (int) mouseSources.size(); }

    /** The record the canvas keeps of a framework mouse event (PointerRecord::fromMouseEvent). */
    static PointerRecord recordOf (const juce::MouseEvent& e);

    /** The stack whose single selected layer draws on the canvas (not owned), or null. */
    void setLayerManager (LayerManager* manager) noexcept { layerManager = manager; }

    /** The colour laid over the checkerboard ("backgroundColor.*" of the settings; white at alpha
        0 by default, so the checkerboard shows through transparent parts).
    */
    void setBackgroundColour (juce::Colour colour);

    /** True while the "Drag Image Here" placeholder is shown. */
    bool hasPlaceholder() const noexcept { return placeholder != nullptr; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerID) override;

    /** Keeps the mouse-source list for a press, drag or release record (the canvas's own handlers
        call it; tests feed it records directly).
    */
    void pointerPressed (const PointerRecord& record);
    void pointerDragged (const PointerRecord& record);
    void pointerReleased (const PointerRecord& record);

    /** The canvas's whole handling of one pointer event given as a record (the framework
        handlers call these after the mouse-intercept callback declined the event): keeps the
        pointer list and hands the record to the current tool while it takes input.
    */
    void handlePointerDown (const PointerRecord& record);
    void handlePointerDrag (const PointerRecord& record);
    void handlePointerUp (const PointerRecord& record);
    void handlePointerMove (const PointerRecord& record);
    void handlePointerEnter (const PointerRecord& record);
    void handlePointerExit (const PointerRecord& record);

private:
    CanvasViewModel view;
    KwTool* currentTool = nullptr;
    KwRef<KwImageRgbaBytes> picture;
    juce::Image pictureCache;
    std::unique_ptr<juce::ImageComponent> placeholder;
    bool repaintFlushPending = false;
    KwRef<KwImageRgbaBytes> replacement;
    juce::Image replacementCache;
    KwRef<KwImageRgbaBytes> overlay;
    juce::Image overlayCache;
    KwRef<KwImageAlphaByte> mask;
    KwRef<KwImageRgbaBytes> tintedMask;
    juce::Image tintedMaskCache;
    juce::Image checkerCache;
    ViewPicture viewPicture;
    juce::Rectangle<int> viewPictureRect;
    std::vector<PointerRecord> mouseSources;
    GenericAppDocumentMouseInterceptCallback* interceptCallback = nullptr;
    LayerManager* layerManager = nullptr;
    juce::Colour backgroundColour { (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 0 };

    void viewChanged();
    void startAnimationTimer();
    bool toolTakesInput() const;
    juce::Rectangle<int> pictureViewRect() const;
    void paintShadow (juce::Graphics& g, juce::Rectangle<int> r) const;
    void paintPictureLayers (juce::Graphics& g, juce::Rectangle<int> r) const;
    void invalidateViewArea (const KwFloatRect& region, const juce::Image& source);
    void paintSelectedLayer (juce::Graphics& g, juce::Rectangle<int> r);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppDocument)
};
