#pragma once

#include "document/PictureSaver.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "online/DesktopEntries.h"
#include "online/ExternalOpener.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

/** What "Send To..." needs of the workspace: the picture, its name, and a way to tell the user
    that sending failed. Called on the message thread. */
struct SendToDelegate
{
    virtual ~SendToDelegate() = default;

    /** The current picture's file name (its extension is dropped). */
    virtual juce::String getCurrentPictureName() = 0;

    /** Renders the picture at full resolution; null when there is none or the render failed. */
    virtual KwRef<KwImageRgbaBytes> renderFullResolution() = 0;

    /** What the written picture carries, as a saved one does: the document's resolution and
        the opened file's metadata (colour profile, Exif, XMP). 72 dpi and none by default.
    */
    virtual PictureSaver::Settings getPictureSaveSettings() { return {}; }

    /** Shows an alert with the reason sending failed. */
    virtual void showSendToFailure (const juce::String& message) = 0;

    /** Runs task (writing the picture file; it touches no component) while the interface is
        locked under a "Saving..." status, and returns on the message thread once the task has
        ended and the lock and status are gone. The workspace runs it on a worker; the default runs
        it here.
    */
    virtual void runWhileSaving (const std::function<void()>& task) { task(); }
};

/** Hands the current picture to another installed application.

    A search thread, started by the constructor, lists the desktop entries that accept PNG or
    JPEG pictures; the list is handed to the message thread when complete, so the menu only ever
    sees a finished list. Sending writes the picture as a PNG file into "Quorbix" in the user's
    pictures folder (never over an existing file; the writing runs through the workspace's
    runWhileSaving) through the picture saver, with the document's resolution and metadata as a
    saved picture has them, and then, back on the message thread, starts the application with an argument
    array holding that file; no picture, a folder that cannot be made or a picture that cannot be
    written alerts and starts nothing, and a program that cannot be started alerts and removes the
    picture written for it. Only entries whose program exists are listed (DesktopEntries::canRun).
*/
class KwProShareSendToAppController
{
public:
    struct Options
    {
        juce::Array<juce::File> applicationFolders = DesktopEntries::applicationFolders();
        juce::Array<juce::File> dataFolders = DesktopEntries::dataFolders();
        juce::File ownExecutable = NativePath::getExecutableFile();
        juce::File picturesFolder = AppFolders::getPicturesFolder();
        ExternalOpener::Launcher launcher = ExternalOpener::startProcess;
    };

    /** One application offered by "Send To...". */
    struct App
    {
        juce::String path;     ///< its desktop entry
        juce::String label;    ///< the entry's name (its file name without extension when unnamed)
        juce::String exec;
        juce::Image icon;
    };

    /** @param owner  the workspace; null disables sending */
    explicit KwProShareSendToAppController (SendToDelegate* owner);
    KwProShareSendToAppController (SendToDelegate* owner, Options options);
    ~KwProShareSendToAppController();

    /** The applications found so far (empty until the search has been handed over). */
    const std::vector<App>& getApps() const noexcept { return apps; }

    /** The paths of getApps(), in menu order (item i has the id 100 + i). */
    juce::StringArray getAppPaths() const;

    /** The icon of exactly this path, or a null image. */
    juce::Image getAppIcon (const juce::String& path) const;

    /** Sends the picture to application itemId - 100. @returns true when it was started */
    bool sendImageToApp (int itemId);

    /** Writes `picture` as "<name>.png" (or the first free "<name>(n).png") into the pictures
        folder's "Quorbix" folder through PictureSaver with `settings` (resolution, metadata).
        The name is claimed atomically, so nothing is ever replaced. The picture's buffer is
        used up.
        @returns the file, or a non-existent File with `error` set */
    juce::File savePicture (KwImageRgbaBytes* picture, const juce::String& name, juce::String& error,
                            const PictureSaver::Settings& settings = {}) const;

    /** Waits for the search and delivers its list (tests and shutdown). */
    void waitForSearch();

private:
    class FindQuorbixAppsThread;

    void publish (std::vector<App> found);

    SendToDelegate* owner;
    Options options;
    std::vector<App> apps;
    std::unique_ptr<FindQuorbixAppsThread> searchThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KwProShareSendToAppController)
};
