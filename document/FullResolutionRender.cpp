/*
 * Renders a layer stack once at the full picture's size by exchanging the photo layer's input,
 * then puts the working picture back. The constructor makes the exchange, run() renders, and
 * finish() undoes it. A null `photo` marks an exchange that never took place and turns run() and
 * finish() into no-ops.
 */
#include "document/FullResolutionRender.h"

#include "layers/StaticImageLayer.h"

namespace FullResolutionRender
{
float scaleFor (const LayerManager& stack)
{
    // A 4096 x 3072 picture gives 4.0, and a 512 x 300 one 0.5.
    if (auto* photo = stack.getImageLayer())
        if (auto* picture = photo->getPicture())
            if (picture->isValid())
                return (float) juce::jmax (picture->getWidth(), picture->getHeight()) / 1024.0f;

    return 1.0f;
}

Job::Job (LayerManager& stackToRender, KwRef<KwImageRgbaBytes> workingPicture, KwRef<KwImageRgbaBytes> fullSize)
    : stack (stackToRender), working (std::move (workingPicture))
{
    auto* photoLayer = stack.getImageLayer();

    if (photoLayer == nullptr || working == nullptr || fullSize == nullptr)
        return;

    // Both effects answer the full-size picture itself; another answer is a new picture.
    fullInput = fullSize;

    // Only a different picture is adopted, because fullInput already holds its own reference to
    // fullSize.
    if (auto* effect = stack.getEffectLayer())
        if (auto* prepared = effect->prepareFullSizeInput (fullSize.get()); prepared != nullptr && prepared != fullSize.get())
            fullInput = KwRef<KwImageRgbaBytes>::adopt (prepared);

    // Set after the checks, since isReady(), run() and finish() all test it.
    photo = photoLayer;
    stack.setFreeIntermediateCaches (true);
    photo->setPicture (fullInput);
    stack.notifyImageSizeChanged (working.get(), fullInput.get());
}

Job::~Job()
{
    finish();
}

void Job::run (bool rerenderPreview)
{
    if (photo == nullptr || finished)
        return;

    result = stack.renderLayers (nullptr, false, true);
    // This notice comes before the preview so that the layers render it at the working size.
    stack.notifyImageSizeRestored (working.get(), fullInput.get());

    if (rerenderPreview)
    {
        // The effect layer handed its output over and its input size changed: it renders again.
        stack.setFreeIntermediateCaches (false);
        photo->setPicture (working);
        previewResult = stack.renderLayers (nullptr, false, false);
    }
}

void Job::finish()
{
    if (photo == nullptr || finished)
        return;

    finished = true;
    stack.setFreeIntermediateCaches (false);
    // Needed even after run(false), which leaves the full-size input in the layer.
    photo->setPicture (working);
    fullInput = nullptr;
}

KwRef<KwImageRgbaBytes> render (LayerManager& stack, KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSize)
{
    Job job (stack, KwRef<KwImageRgbaBytes>::share (workingPicture), KwRef<KwImageRgbaBytes>::share (fullSize));
    job.run (false);
    job.finish();
    return job.takeResult();
}
}
