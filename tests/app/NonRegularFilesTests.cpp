#include "app/StyleBrowserHooks.h"
#include "canvas/RenderPresetImagePreviewsThread.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailFiles.h"
#include "WorkspaceTestSupport.h"
#include "support/HostileFiles.h"

#include <sys/stat.h>

// What the window is handed (a dropped file, a chosen one, a second launch's path) may be a
// fifo nobody writes, a link to a device that never ends, or a folder: each is refused at once
// and the work stays as it was.
TEST_F (WorkspaceTest, NonRegularFilesAreRefusedAtOnceAndTheWorkStays)
{
    const auto picture = TestPictures::makePhotoLike (90, 60, 3);
    ASSERT_TRUE (controller->openImage (writePicture ("a.png", *picture), false));
    waitForRender();

    const auto fifo = home.getChildFile ("fifo.jpg");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = home.getChildFile ("zero.mvd");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto folder = home.getChildFile ("folder.pre");
    ASSERT_TRUE (folder.createDirectory());

    auto* const fullSize = controller->getFullSizePicture();
    const auto settingsBefore = effectSettingsText();
    const auto undoBefore = controller->getUndoStack().getNewest();

    for (const auto& file : { fifo, zero, folder })
    {
        const auto started = juce::Time::getMillisecondCounter();
        controller->alerts.clear();

        EXPECT_FALSE (controller->openImage (file, false)) << file.getFileName();
        EXPECT_FALSE (controller->openProjectFile (file)) << file.getFileName();
        StyleBrowserHooks::callbackFor().applyPreset (file.getFullPathName());
        waitForTimer (300);

        // The style browser's thumbnails read presets too, and picture files beside them.
        KwPropertySet preset;
        EXPECT_FALSE (RenderPresetImagePreviewsThread::readPresetFile (file, preset));
        EXPECT_EQ (PresetThumbnailFiles::loadThumbnail (file, { file }).picture, nullptr);

        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << file.getFileName();
        ASSERT_EQ (controller->alerts.size(), 2) << file.getFileName();
        EXPECT_TRUE (controller->alerts[1].contains ("is not a regular file")) << controller->alerts[1];
        EXPECT_EQ (controller->getFullSizePicture(), fullSize);
        EXPECT_EQ (effectSettingsText(), settingsBefore);
        EXPECT_EQ (controller->getUndoStack().getNewest(), undoBefore);
    }
}

// A picture refused for its size is said to be too large; a damaged one could not be opened as a picture.
TEST_F (WorkspaceTest, APictureTooLargeToOpenIsSaidToBeSo)
{
    const auto picture = TestPictures::makePhotoLike (90, 60, 3);
    ASSERT_TRUE (controller->openImage (writePicture ("a.png", *picture), false));
    waitForRender();
    auto* const fullSize = controller->getFullSizePicture();

    const auto huge = HostileFiles::tiffClaimingRawRows (20000, 16);
    const auto damaged = HostileFiles::tiffClaimingRawRows (300, 16);
    const std::pair<juce::File, juce::String> cases[] = {
        { home.getChildFile ("huge.tif"), "Open Image: The file \"huge.tif\" could not be opened: the picture is too large." },
        { home.getChildFile ("damaged.tif"), "Open Image: The file \"damaged.tif\" could not be opened as a picture." },
    };

    ASSERT_TRUE (cases[0].first.replaceWithData (huge.data(), huge.size()));
    ASSERT_TRUE (cases[1].first.replaceWithData (damaged.data(), damaged.size()));

    for (const auto& [file, alert] : cases)
    {
        controller->alerts.clear();
        EXPECT_FALSE (controller->openImage (file, false)) << file.getFileName();
        EXPECT_EQ (controller->alerts, juce::StringArray (alert));
        EXPECT_EQ (controller->getFullSizePicture(), fullSize);
    }
}
