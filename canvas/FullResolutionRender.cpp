/*
 * Renders the picture at full size: the photo layer gets the effect's full-size input, a modal job
 * renders the stack, and the job's new preview goes to the render control and the canvas. The
 * rendering flag and the canvas's suspended tool drawing are switched on before the job and off
 * after it, and no return lies between, so a failed render that yields null still resets both.
 */
#include "canvas/FullResolutionRender.h"

#include "canvas/ActivityJobs.h"
#include "canvas/GenericAppDocument.h"
#include "canvas/PreviewRenderControl.h"
#include "layers/LayerManager.h"

KwRef<KwImageRgbaBytes> renderFullResolution (FullResolutionRenderParts parts)
{
    auto* effect = parts.stack.getEffectLayer();
    auto* photo = parts.stack.getImageLayer();

    if (effect == nullptr || photo == nullptr || parts.fullSizePicture == nullptr)
        return nullptr;

    auto* canvas = parts.host.getCanvas();
    parts.renderControl.setRendering (true);

    if (canvas != nullptr)
    {
        canvas->toolDrawingSuspended = true;
        canvas->repaint();
    }

    parts.stack.setFreeIntermediateCaches (true);

    auto* prepared = effect->prepareFullSizeInput (parts.fullSizePicture.get());
    // When the effect hands back the very picture it was given, the reference already held is
    // shared; only a different picture is adopted.
    auto fullInput = prepared == parts.fullSizePicture.get() ? parts.fullSizePicture
                                                             : KwRef<KwImageRgbaBytes>::adopt (prepared);
    photo->setPicture (fullInput);
    parts.stack.notifyImageSizeChanged (parts.workingPicture.get(), fullInput.get());

    KwRef<KwImageRgbaBytes> result;
    {
        RenderHiResActivityThread job (parts.host, parts.stack, parts.workingPicture, true);
        job.setStatusMessage ("Saving...");
        job.runTask();
        result = job.takeFullResult();

        if (auto preview = job.takePreviewResult())
        {
            parts.renderControl.setPreviewResult (preview);

            if (canvas != nullptr)
                canvas->setImage (preview);
        }
    }

    if (canvas != nullptr)
        canvas->toolDrawingSuspended = false;

    parts.renderControl.setRendering (false);
    parts.host.onRenderComplete();
    return result;
}
