/*
 * Outputs its picture unchanged, with a change mask of the same size set to 0 over the dirty area.
 * Without a valid picture it returns null, though the layer is no longer marked dirty.
 */
#include "layers/StaticImageLayer.h"

std::unique_ptr<Layer> StaticImageLayer::createInstance() const
{
    return std::make_unique<StaticImageLayer>();
}

KwImageRgbaBytes* StaticImageLayer::getOutput (LayerRenderContext& context)
{
    setDirty (false);

    if (picture == nullptr || ! picture->isValid())
        return nullptr;

    const int width = picture->getWidth();
    const int height = picture->getHeight();

    if (changeMask == nullptr || changeMask->getWidth() != width || changeMask->getHeight() != height)
    {
        changeMask.reset();
        changeMask = KwImageAlphaByte::create (width, height);

        if (changeMask == nullptr)
            return nullptr;
    }

    // Clipped first so the fill stays inside the mask, which has the picture's size.
    context.dirtyRect.clipTo (picture->getFullRect());
    changeMask->fillRect (context.dirtyRect, 0);
    context.changeMask = changeMask.get();
    return picture.get();
}
