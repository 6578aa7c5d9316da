#include "document/FullResolutionRender.h"

namespace FullResolutionRender
{
float scaleFor (const LayerManager& stack)
{
    if (auto* photo = stack.getImageLayer())
        if (auto* picture = photo->getPicture())
            if (picture->isValid())
                return (float) juce::jmax (picture->getWidth(), picture->getHeight()) / 1024.0f;

    return 1.0f;
}

KwRef<KwImageRgbaBytes> render (LayerManager& stack, PictureDocument& document)
{
    auto* photo = stack.getImageLayer();
    auto* working = document.getWorkingPicture();
    auto* full = document.getFullSizePicture();

    if (photo == nullptr || working == nullptr || full == nullptr)
        return {};

    KwImageRgbaBytes* input = full;

    if (auto* effect = stack.getEffectLayer())
        if (auto* prepared = effect->prepareFullSizeInput (full))
            input = prepared;

    const auto fullInput = input == full ? KwRef<KwImageRgbaBytes>::share (full) : KwRef<KwImageRgbaBytes>::adopt (input);

    stack.setFreeIntermediateCaches (true);
    photo->setPicture (fullInput);
    stack.notifyImageSizeChanged (working, fullInput.get());

    auto result = stack.renderLayers (nullptr, false, true);

    stack.notifyImageSizeRestored (working, fullInput.get());
    stack.setFreeIntermediateCaches (false);
    photo->setPicture (KwRef<KwImageRgbaBytes>::share (working));
    return result;
}
}
