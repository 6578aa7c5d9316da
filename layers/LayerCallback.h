#pragma once

#include "imaging/pixels/KwFloatRect.h"

class KwImageRgbaBytes;
class Layer;
class LayerTool;

namespace juce { class Component; }

/** The interface through which a layer reaches its owner (the workspace controller, or the
    private owner of a thumbnail render). Every operation has an empty default, so an owner
    implements only what it needs. Called on the message thread.
*/
class LayerCallback
{
public:
    virtual ~LayerCallback() = default;

    /** The working picture (the photo at preview size), or null. The owner keeps it. */
    virtual KwImageRgbaBytes* getWorkingPicture() { return nullptr; }

    /** The full-size picture, or null. The owner keeps it. */
    virtual KwImageRgbaBytes* getFullSizePicture() { return nullptr; }

    /** Repaints the whole canvas. */
    virtual void repaintCanvas() {}

    /** Records the current settings as an undo snapshot. */
    virtual void pushUndoSnapshot() {}

    /** An edit of layer (a control of its panel, a pick in one of its lists) is complete: the
        one call through which it reaches the owner. In this order: pushUndoSnapshot, then
        Layer::invalidate (the layer and every layer above it that depends on it dirty, and one
        render asked for).
    */
    virtual void layerEdited (Layer& layer);

    /** Makes tool the active canvas tool; null deactivates the current one. */
    virtual void activateTool (LayerTool* tool) { (void) tool; }

    /** The tool a layer falls back on (the owner's hand tool), or null. */
    virtual LayerTool* getDefaultTool() { return nullptr; }

    /** Renders the stack now, on the calling (message) thread, for rect (inclusive pixels) and
        shows that region on the canvas; refused while a preview render runs.
        @param mode  the region mode passed down the render
    */
    virtual void renderRegionNow (const KwFloatRect& rect, bool mode) { (void) rect; (void) mode; }

    /** True while a preview render runs (renderRegionNow is then refused); false by default. */
    virtual bool isRenderRunning() const { return false; }

    /** Brings the pop-up component (already a child of the owner's window) into the modal state
        without a nested loop and locks the rest of the interface; alertFlag is kept for the alert
        sound. The pop-up leaves the state through endModal. Nothing by default.
    */
    virtual void beginModal (juce::Component* component, bool alertFlag) { (void) component; (void) alertFlag; }

    /** Takes component out of the modal state; the interface comes back when nothing else is
        modal. Nothing by default.
    */
    virtual void endModal (juce::Component* component) { (void) component; }

    /** True when the owner runs inside that plug-in host kind (1 any host, 7 the touch-device
        group); false by default and in the stand-alone program.
    */
    virtual bool isHostKind (int kind) { (void) kind; return false; }
};
