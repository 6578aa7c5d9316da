/*
 * Renders one thumbnail per effect preset on a background thread and posts each to a receiver on
 * the message thread. The job's picture is copied and scaled once, then placed as the photo layer
 * of a private stack. For each preset a fresh effect layer is created, given the settings read
 * from the file, rendered over that photo and removed again. Layer presets and files already
 * rendered are passed over, and a stop request is honoured between presets and after each render.
 */
#include "canvas/RenderPresetImagePreviewsThread.h"

#include "imaging/filters/Resample.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerManager.h"
#include "layers/LayerSettingsText.h"
#include "platform/RegularFile.h"

namespace
{
    /** The private stack's owner: answers the thumbnail as both pictures and its own scale, and
        does nothing else (no renders requested, no undo, no tools).
    */
    class PresetRenderingLayerCallback : public LayerCallback,
                                         public LayerManagerCallback
    {
    public:
        PresetRenderingLayerCallback (float scale, KwImageRgbaBytes* picture) : renderScale (scale), thumbnail (picture) {}

        KwImageRgbaBytes* getWorkingPicture() override { return thumbnail; }
        KwImageRgbaBytes* getFullSizePicture() override { return thumbnail; }
        float getPreviewScale() override { return renderScale; }

    private:
        float renderScale;
        KwImageRgbaBytes* thumbnail;
    };

    // A preset is a small file; anything larger is not one of ours.
    constexpr juce::int64 maxPresetFileBytes = 256 * 1024 * 1024;
}

RenderPresetImagePreviewsThread::RenderPresetImagePreviewsThread (PresetThumbnailJob jobToRun, PresetThumbnailReceiver* target)
    : juce::Thread (juce::String()),
      job (std::move (jobToRun)),
      receiver (target)
{
}

RenderPresetImagePreviewsThread::~RenderPresetImagePreviewsThread()
{
    // The flag has to be set before the wait, which has no time limit; run() sees it at its next
    // check, so this can block until the current render is done.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool RenderPresetImagePreviewsThread::isLayerPreset (const juce::File& file)
{
    return file.hasFileExtension (".prel") || file.getParentDirectory().getFileName() == "Layer_Presets";
}

bool RenderPresetImagePreviewsThread::readPresetFile (const juce::File& file, KwPropertySet& set)
{
    juce::MemoryBlock bytes;

    if (RegularFile::read (file, maxPresetFileBytes, bytes) != RegularFile::Status::ok || bytes.isEmpty())
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());

    // A preset's pictures are held to what an effect layer's settings can need.
    const auto budget = std::make_shared<StoredPictureBudget> (StoredPictureBudget::presetBytes);
    // The budget must be in place before anything is loaded, as the binary loader gets it only
    // through the set.
    set.setPictureBudget (budget);

    // The size test comes first so that the comparisons never read past the end of a shorter file.
    if (bytes.getSize() >= 4 && (std::memcmp (data, "VER2", 4) == 0 || std::memcmp (data, "VER3", 4) == 0))
    {
        const size_t skip = std::memcmp (data, "VER3", 4) == 0 ? 12 : 4;

        // A VER3 file of 4 to 11 bytes passes the marker test, but the unsigned subtraction below
        // would wrap to a huge length.
        if (bytes.getSize() < skip)
            return false;

        // The stream reads the block in place without copying it, so bytes must outlive it.
        juce::MemoryInputStream in (data + skip, bytes.getSize() - skip, false);
        return set.loadFromBinary (in);
    }

    return LayerSettingsText::fromPlistText (bytes.toString(), set, budget);
}

void RenderPresetImagePreviewsThread::post (const juce::String& fileName, KwRef<KwImageRgbaBytes> thumbnail)
{
    ++posted;
    // The message captures copies and not this, because it may run after the thread object is
    // deleted. The captured reference also keeps the picture alive until then.
    auto target = receiver;

    juce::MessageManager::callAsync ([target, fileName, thumbnail]
    {
        if (auto* browser = target.get())
        {
            browser->addRenderedThumbnail (fileName, *thumbnail);
            browser->repaintThumbnails();
        }
    });
}

void RenderPresetImagePreviewsThread::run()
{
    if (job.picture == nullptr || job.effectTemplate == nullptr)
        return;

    auto thumbnail = job.picture->createCopy();

    // The rectangle is inclusive, hence the - 1 on its far edges.
    if (thumbnail == nullptr || ! scaleToFill (*thumbnail, { 0, 0, (float) thumbnailSize - 1, (float) thumbnailSize - 1 }))
        return;

    // The scale is the longer side relative to 1024 pixels: a side of 256 would give 0.25.
    const float scale = (float) juce::jmax (thumbnail->getWidth(), thumbnail->getHeight()) / 1024.0f;
    // The callback holds a plain pointer to the thumbnail, and the stack one to the callback.
    // Locals are destroyed in reverse order, so keep these declarations in the order picture,
    // callback, stack.
    PresetRenderingLayerCallback privateCallback (scale, thumbnail.get());
    LayerManager stack;
    stack.setCallback (&privateCallback);
    const LayerStorageOptions plain;
    // A given seed starts the same number sequence on each run; one generator serves all presets,
    // so what a layer draws also depends on the presets before it.
    juce::Random generator (job.seed);

    for (const auto& file : job.presetFiles)
    {
        if (threadShouldExit())
            return;

        if (isLayerPreset (file) || job.alreadyRendered.contains (file.getFileName()))
            continue;

        // Tested for every preset, so an existing photo layer is reused and a missing one is put
        // back.
        if (stack.getImageLayer() == nullptr)
        {
            auto photo = std::make_unique<StaticImageLayer>();
            photo->setPicture (thumbnail);
            stack.appendLayer (std::move (photo));
        }

        KwPropertySet settings;
        // An unreadable preset is not skipped: its layer is rendered without loaded settings, and
        // a thumbnail is still posted under its name.
        const bool read = readPresetFile (file, settings);
        auto layer = job.effectTemplate->createInstance();
        layer->setCallback (&privateCallback);

        if (job.layeredMode)
        {
            layer->randomizeFrom (generator);
            // The stack takes ownership here and layer is empty afterwards, so the rest works
            // through the returned pointer.
            auto* added = stack.appendLayer (std::move (layer));
            stack.selectLayer (added, true);
            added->markDirty();

            if (read)
                stack.restoreState (settings, &privateCallback, plain, true);
        }
        else
        {
            layer->setManager (&stack);
            stack.setEffectLayer (std::move (layer));
            auto* effect = stack.getEffectLayer();
            stack.selectLayer (effect, true);
            effect->markDirty();

            if (read)
                effect->loadSettings (settings, plain);
        }

        LayerRenderContext context;
        context.scale = scale;
        context.presetThumbnail = true;
        stack.setRenderContext (context);
        auto rendered = stack.renderLayers (nullptr, false, true);
        // Clears this preset's layers so that the next one does not render on top of them.
        stack.removeLayers (false, true);

        // Once a stop was requested, the thumbnail just rendered is dropped and not posted.
        if (threadShouldExit())
            return;

        if (rendered != nullptr)
            post (file.getFileName(), std::move (rendered));
    }
}
