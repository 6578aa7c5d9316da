#pragma once

#include "layers/Layer.h"

/** The bottom layer of every layer stack: it holds the photo the effects paint from.

    It never renders: its output is the picture itself (not a copy), and every output request
    leaves it clean. Beside the picture it keeps a change mask of the picture's size, cleared
    inside the render's dirty rectangle and handed down the stack in the render context.

    The picture is shared: the layer holds one reference, so the owner may swap pictures (the
    working and the full-size one around a full-resolution render) without handing over its own.
*/
class StaticImageLayer : public Layer
{
public:
    StaticImageLayer() = default;
    ~StaticImageLayer() override = default;

    juce::String getClassName() const override { return "StaticImageLayer"; }
    std::unique_ptr<Layer> createInstance() const override;

    /** Replaces the photo (null for none). The change mask follows on the next output request. */
    void setPicture (KwRef<KwImageRgbaBytes> newPicture) noexcept { picture = std::move (newPicture); }

    /** The photo (kept by the layer), or null. */
    KwImageRgbaBytes* getPicture() const noexcept { return picture.get(); }

    /** The change mask (kept by the layer), or null before the first output request. */
    KwImageAlphaByte* getChangeMask() const noexcept { return changeMask.get(); }

    /** Clears the dirty flag; makes sure the change mask has the picture's size (a new all-zero
        one otherwise); clips the context's dirty rectangle to the picture (an empty one becomes
        the whole picture) and zeroes the mask inside it; puts the mask into the context and
        returns the picture itself. Null, with the context untouched, when there is no picture
        or the mask cannot be allocated.
    */
    KwImageRgbaBytes* getOutput (LayerRenderContext& context) override;

private:
    KwRef<KwImageRgbaBytes> picture;
    KwRef<KwImageAlphaByte> changeMask;
};
