#include "panels/PresetThumbnailLoader.h"

PresetThumbnailLoader::PresetThumbnailLoader (std::vector<Request> requestsToRead, juce::Array<juce::File> thumbnails,
                                              Receiver& receiverToUse)
    : juce::Thread ("Preset thumbnails"),
      requests (std::move (requestsToRead)),
      thumbnailFiles (std::move (thumbnails)),
      receiver (receiverToUse)
{
    self = this;
}

PresetThumbnailLoader::~PresetThumbnailLoader()
{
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
    for (const auto& request : requests)
    {
        if (stopping)
            break;

        auto thumbnail = PresetThumbnailFiles::loadThumbnail (request.presetFile, thumbnailFiles, &stopping);

        if (stopping)
            break;

        juce::MessageManager::callAsync ([loader = self, index = request.index, thumbnail = std::move (thumbnail)]
        {
            if (auto* owner = loader.get())
                owner->receiver.storedThumbnailLoaded (index, thumbnail);
        });
    }
}
