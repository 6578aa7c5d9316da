/*
 * Reads each requested preset's stored thumbnail in turn on a worker thread, reduces it to tile
 * size and posts it to the message thread. The request and file lists are const and the stop flag
 * is atomic, so the worker takes no lock. The destructor ends the loop and joins the worker.
 */
#include "panels/PresetThumbnailLoader.h"

#include <map>

std::function<void (const juce::File&)> PresetThumbnailLoader::beforeReadingForTests;

PresetThumbnailLoader::PresetThumbnailLoader (std::vector<Request> requestsToRead, juce::Array<juce::File> thumbnails,
                                              Receiver& receiverToUse, int edge)
    : juce::Thread ("Preset thumbnails"),
      requests (std::move (requestsToRead)),
      thumbnailFiles (std::move (thumbnails)),
      receiver (receiverToUse),
      tileEdge (edge)
{
    self = this;
}

PresetThumbnailLoader::~PresetThumbnailLoader()
{
    // loadThumbnail holds a pointer to this flag, so setting it also reaches a read in progress.
    // The wait has no time limit, because run() uses the members that are destroyed next.
    stopping = true;
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool PresetThumbnailLoader::start()
{
    return startThread();
}

void PresetThumbnailLoader::run()
{
    // Each preset's thumbnail file, found by its name once: the first of the files with that
    // name, as loadThumbnail takes it.
    std::map<juce::String, juce::File> thumbnailNamed;

    for (const auto& file : thumbnailFiles)
        thumbnailNamed.emplace (file.getFileNameWithoutExtension(), file);

    for (const auto& request : requests)
    {
        if (stopping)
            break;

        if (beforeReadingForTests)
            beforeReadingForTests (request.presetFile);

        juce::Array<juce::File> named;

        if (const auto found = thumbnailNamed.find (request.presetFile.getFileNameWithoutExtension()); found != thumbnailNamed.end())
            named.add (found->second);

        auto thumbnail = PresetThumbnailFiles::loadThumbnail (request.presetFile, named, &stopping);
        thumbnail.picture = PresetThumbnailFiles::tilePicture (thumbnail.picture, tileEdge);

        // Checked again after the read, so a picture cut short by the flag is not posted.
        if (stopping)
            break;

        juce::MessageManager::callAsync ([loader = self, index = request.index, thumbnail = std::move (thumbnail)]
        {
            if (auto* owner = loader.get())
                owner->receiver.storedThumbnailLoaded (index, thumbnail);
        });
    }
}
