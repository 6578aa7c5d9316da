#pragma once

class KwImageRgbaBytes;
class LayerTool;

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

    /** Makes tool the active canvas tool; null deactivates the current one. */
    virtual void activateTool (LayerTool* tool) { (void) tool; }
};
