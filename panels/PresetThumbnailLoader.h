#pragma once

#include "panels/PresetThumbnailFiles.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

/** Reads the stored thumbnails of a strip's presets (PresetThumbnailFiles::loadThumbnail) on a
    worker of its own, in the order asked, reduces each there to what the tile that shows it
    needs, and hands it to its receiver on the message thread.

    Every posted message carries its thumbnail and a weak reference to the loader, so a message
    that arrives after the loader went does nothing (and frees its picture). Deleting the loader
    asks the worker to stop, which ends even a long decode early, and joins it; it is never
    killed. The owner deletes the loader before the receiver goes.

    Thread: made, started and deleted on the message thread.
*/
class PresetThumbnailLoader : private juce::Thread
{
public:
    /** Where the thumbnails go, on the message thread. */
    class Receiver
    {
    public:
        virtual ~Receiver() = default;

        /** The stored thumbnail of the preset asked for under index; null when it has none. */
        virtual void storedThumbnailLoaded (int index, const PresetThumbnailFiles::Thumbnail& thumbnail) = 0;
    };

    /** One preset whose thumbnail is wanted, named by the caller's index. */
    struct Request
    {
        int index = 0;
        juce::File presetFile;
    };

    /** @param requests        the presets, in the order they are read
        @param thumbnailFiles  the folder's thumbnail files (see loadThumbnail)
        @param receiver        not owned; must outlive the loader
        @param tileEdge        the side of the square tile each picture is shown in, in pixels:
                               each is reduced to what the tile shows (PresetThumbnailFiles::
                               tilePicture); 0 hands them on as read
    */
    PresetThumbnailLoader (std::vector<Request> requests, juce::Array<juce::File> thumbnailFiles, Receiver& receiver,
                           int tileEdge = 0);

    /** Asks the worker to stop and joins it. */
    ~PresetThumbnailLoader() override;

    /** Starts the worker. @returns false when the system refused a thread (nothing is read) */
    bool start();

    /** Test hook: called on the thread that reads, before each preset's thumbnail is read. */
    static std::function<void (const juce::File& presetFile)> beforeReadingForTests;

private:
    void run() override;

    const std::vector<Request> requests;
    const juce::Array<juce::File> thumbnailFiles;
    Receiver& receiver;
    const int tileEdge;
    std::atomic<bool> stopping { false };

    /** Made on the message thread; the worker only copies it into the messages it posts. */
    juce::WeakReference<PresetThumbnailLoader> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetThumbnailLoader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetThumbnailLoader)
};
