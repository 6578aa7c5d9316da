#pragma once

#include "layers/LayerStorageOptions.h"

#include <juce_core/juce_core.h>
class KwImageRgbaBytes;
class KwPropertySet;
class Layer;
struct LayerRenderContext;

/** An add-on attached to a layer (painting tools with their stored data). A layer owns its
    add-ons and deletes them with itself; an add-on that is deleted earlier removes itself from
    its layer with Layer::removeAddon. Every operation has an empty default.
*/
class AddonCallback
{
public:
    AddonCallback() = default;
    AddonCallback (const AddonCallback&) = delete;
    AddonCallback& operator= (const AddonCallback&) = delete;

    /** Removes the add-on from its owner's list (without deleting it) when an owner is set. */
    virtual ~AddonCallback();

    /** Builds the add-on's canvas tools without adding them anywhere; nothing by default.
        The layer argument is not used: the tools belong to the owner.
    */
    virtual void createTools (Layer* layer) { (void) layer; }

    /** Reads the add-on's state; called before the layer reads its own keys. */
    virtual void loadState (const KwPropertySet& set, const LayerStorageOptions& options) { (void) set; (void) options; }

    /** Writes the add-on's state; called before the layer writes its own keys. */
    virtual void saveState (KwPropertySet& set, const LayerStorageOptions& options) { (void) set; (void) options; }

    /** Prepares the add-on's mask at the start of the layer's render (on the rendering thread). */
    virtual void prepareMask (LayerRenderContext& context) { (void) context; }

    /** Re-reads the add-on's controls from its state. */
    virtual void refreshControls() {}

    /** Lets go of the canvas tools the add-on activated. */
    virtual void releaseTools() {}

    /** The layer moves from the working picture to the full-size one (a full-resolution render). */
    virtual void imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) { (void) workingPicture; (void) fullSizePicture; }

    /** The reverse of imageSizeChanged, after the full-resolution render. */
    virtual void imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) { (void) workingPicture; (void) fullSizePicture; }

    /** The add-on is attached to layer. */
    virtual void attach (Layer* layer) { (void) layer; }

    /** A control of the layer's panel changed (its component name and value, as the layer hears it). */
    virtual void controlChanged (const juce::String& controlName, const juce::var& value) { (void) controlName; (void) value; }

    /** The layer's source picture changed. */
    virtual void sourceChanged (KwImageRgbaBytes* picture, bool flag) { (void) picture; (void) flag; }

    /** When set, add-ons that honour it build no tools and no panel controls on attach. */
    bool suppressTools = false;

    /** The layer whose add-on list holds this add-on; set by whoever creates the add-on. */
    Layer* owner = nullptr;
};
