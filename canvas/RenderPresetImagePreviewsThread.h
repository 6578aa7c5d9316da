#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/Layer.h"

#include <juce_events/juce_events.h>

#include <memory>

/** Where rendered preset thumbnails go (the style browser implements it). Message thread. */
class PresetThumbnailReceiver
{
public:
    virtual ~PresetThumbnailReceiver() = default;

    /** One thumbnail for the preset file named fileName; the receiver keeps its own copy. */
    virtual void addRenderedThumbnail (const juce::String& fileName, const KwImageRgbaBytes& thumbnail) = 0;

    /** Called after each delivered thumbnail: the whole browser repaints. */
    virtual void repaintThumbnails() {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetThumbnailReceiver)
};

/** What a thumbnail run works from; everything is taken on the message thread when the worker is
    made, so the worker reads nothing of the controller.
*/
struct PresetThumbnailJob
{
    /** The preset files of the style browser's current strip, in order. */
    juce::Array<juce::File> presetFiles;

    /** File names (without folder) whose thumbnails the strip already holds. */
    juce::StringArray alreadyRendered;

    /** A copy of the working picture (the worker scales it; nobody else may write it). */
    KwRef<KwImageRgbaBytes> picture;

    /** A layer of the current effect class; the worker makes one instance of it per preset. */
    std::unique_ptr<Layer> effectTemplate;

    /** The layered mode: presets are restored as stacks over a randomised layer. */
    bool layeredMode = false;

    /** Seeds the worker's own generator (the layered mode's randomised layers). Whoever makes
        the job draws it, on the message thread: the worker never draws from the shared one.
    */
    juce::int64 seed = 0;
};

/** Renders a 300 x 300 thumbnail of the working picture under every effect preset of a strip, on
    its own worker with a private layer stack, and posts each finished thumbnail to the receiver.

    Each posted message carries its own thumbnail and file name and a weak reference to the
    receiver, so deleting the worker while messages wait is safe, a message whose receiver is gone
    does nothing, and every thumbnail is freed whether it was delivered or not. Stopping asks the
    worker to end after its current preset and joins it; it is never killed. The private stack has
    its own callbacks (answering the thumbnail's scale) and never reaches the controller. Random
    numbers come from the worker's own generator (seeded by the job), never the shared one.
*/
class RenderPresetImagePreviewsThread : public juce::Thread
{
public:
    /** The thumbnail box: (0, 0, 299, 299). */
    static constexpr int thumbnailSize = 300;

    /** @param job       what to render (taken over)
        @param receiver  where thumbnails go (not owned; may be deleted at any time)
    */
    RenderPresetImagePreviewsThread (PresetThumbnailJob job, PresetThumbnailReceiver* receiver);

    /** Asks the worker to stop and joins it. */
    ~RenderPresetImagePreviewsThread() override;

    void run() override;

    /** The number of thumbnails posted so far (for tests). */
    int getNumPosted() const noexcept { return posted.load(); }

    /** True for a layer preset (".prel", or a file in a folder named "Layer_Presets"). */
    static bool isLayerPreset (const juce::File& file);

    /** Reads a preset file into set: "VER2" / "VER3" files as binary pairs, others as plist XML.
        @returns false when the file cannot be read or parsed
    */
    static bool readPresetFile (const juce::File& file, KwPropertySet& set);

private:
    PresetThumbnailJob job;
    juce::WeakReference<PresetThumbnailReceiver> receiver;
    std::atomic<int> posted { 0 };

    void post (const juce::String& fileName, KwRef<KwImageRgbaBytes> thumbnail);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderPresetImagePreviewsThread)
};
