/*
 * Sets up a layer stack for the document's picture: it remakes the working picture, gives it to
 * the photo layer and the effect prototypes, then makes sure an effect layer exists.
 */
#include "document/FreshProject.h"

#include "document/EffectCatalogue.h"
#include "layers/LayerPrototypeList.h"
#include "layers/StaticImageLayer.h"

namespace FreshProject
{
bool start (PictureDocument& document, LayerManager& stack, LayerCallback* callback, bool afterCrop)
{
    auto* full = document.getFullSizePicture();

    // The remake runs only for a valid full-size picture, and a failure here leaves the stack
    // untouched.
    if (full == nullptr || ! full->isValid() || ! document.remakeWorkingPicture())
        return false;

    auto* working = document.getWorkingPicture();
    auto* photo = stack.getImageLayer();

    if (photo == nullptr)
    {
        auto layer = std::make_unique<StaticImageLayer>();
        layer->setCallback (callback);
        photo = layer.get();

        if (stack.getNumLayers() > 0)
            stack.insertLayerAt (std::move (layer), -1);
        else
            stack.appendLayer (std::move (layer));

        // Asked again because the stack decides which layer counts as its photo layer.
        photo = stack.getImageLayer();
    }

    if (photo == nullptr)
        return false;

    photo->setPicture (KwRef<KwImageRgbaBytes>::share (working));
    EffectCatalogue::registerEffectTypes();

    // The prototypes learn of the picture before selectEffectType below can create a layer from
    // one.
    for (int i = 0; i < gLayerEffectRegistry.size(); ++i)
    {
        auto* prototype = gLayerEffectRegistry.getPrototype (i);
        prototype->setCallback (callback);
        prototype->sourceChanged (working, afterCrop);
    }

    // An existing effect layer is kept and only marked dirty; otherwise type 0 is selected.
    if (stack.getNumLayers() < 2 || stack.getEffectLayer() == nullptr)
        EffectCatalogue::selectEffectType (stack, 0, callback);
    else
        stack.getEffectLayer()->setDirty (true);

    return true;
}
}
