/*
 * Finds applications that can take a picture and starts a chosen one with a freshly written copy
 * of it. The constructor starts a search thread that works on its own copy of the options and
 * shares no list while running. Its result enters apps through publish(), called either from a
 * posted callback or from waitForSearch(), whichever comes first. sendImageToApp() then goes from
 * menu id to entry, gets name, pixels and settings from the delegate, lets savePicture() write the
 * file, and launches last, so each failure before that ends with an alert and no process.
 */
#include "online/KwProShareSendToAppController.h"

#include "imaging/formats/ImageFormats.h"
#include "platform/RegularFile.h"

#include <iostream>

namespace
{
    /** The largest icon file read for the menu. */
    constexpr std::int64_t maxIconBytes = 4 * 1024 * 1024;
}

class KwProShareSendToAppController::FindQuorbixAppsThread : public juce::Thread
{
public:
    FindQuorbixAppsThread (const Options& o, juce::WeakReference<KwProShareSendToAppController> c)
        : juce::Thread ({}), options (o), controller (std::move (c))
    {
    }

    void run() override
    {
        std::vector<App> found;

        for (auto& entry : DesktopEntries::findPictureApplications (options.applicationFolders, options.ownExecutable))
        {
            // Stopping here leaves result empty and posts nothing, so a cancelled search never
            // delivers a partial list.
            if (threadShouldExit())
                return;

            App app;
            app.path = entry.file.getFullPathName();
            app.label = NativePath::toDisplayText (entry.name.isNotEmpty() ? entry.name : entry.file.getFileNameWithoutExtension());
            app.exec = entry.exec;

            // An icon that is missing, unreadable or over the size limit does not drop the
            // application; it is listed with a null image.
            juce::MemoryBlock iconBytes;
            if (RegularFile::read (DesktopEntries::findIconFile (entry, options.dataFolders), maxIconBytes, iconBytes)
                    == RegularFile::Status::ok)
                app.icon = loadImageFromMemory (iconBytes.getData(), iconBytes.getSize());

            found.push_back (std::move (app));
        }

        result = std::move (found);
        // The weak reference is tested before anything behind this is touched. The controller owns
        // the thread object, so while c is non-null, result still exists; once the controller is
        // gone, the callback does nothing.
        juce::MessageManager::callAsync ([c = controller, this]
        {
            if (auto* self = c.get())
                self->publish (std::move (result));
        });
    }

    // Written by run() and moved out by the posted callback or, after a join, by waitForSearch(),
    // so it needs no lock.
    std::vector<App> result;

private:
    Options options;
    juce::WeakReference<KwProShareSendToAppController> controller;
};

KwProShareSendToAppController::KwProShareSendToAppController (SendToDelegate* o)
    : KwProShareSendToAppController (o, Options())
{
}

KwProShareSendToAppController::KwProShareSendToAppController (SendToDelegate* o, Options opts)
    : owner (o), options (std::move (opts))
{
    searchThread = std::make_unique<FindQuorbixAppsThread> (options, juce::WeakReference<KwProShareSendToAppController> (this));
    searchThread->startThread (juce::Thread::Priority::normal);
}

KwProShareSendToAppController::~KwProShareSendToAppController()
{
    // The search looks at the exit flag once per entry, so the join may last as long as one
    // entry's icon takes to load. It must finish before the members it belongs to are destroyed.
    searchThread->signalThreadShouldExit();
    searchThread->waitForThreadToExit (-1);
    masterReference.clear();
}

void KwProShareSendToAppController::publish (std::vector<App> found)
{
    // The first non-empty list stays. After waitForSearch() has delivered, the posted callback
    // still arrives with the emptied result, and without this test it would wipe the list and its
    // menu ids.
    if (apps.empty())
        apps = std::move (found);
}

void KwProShareSendToAppController::waitForSearch()
{
    searchThread->waitForThreadToExit (-1);

    if (apps.empty())
        publish (std::move (searchThread->result));
}

juce::StringArray KwProShareSendToAppController::getAppPaths() const
{
    juce::StringArray paths;
    for (auto& a : apps)
        paths.add (a.path);
    return paths;
}

juce::Image KwProShareSendToAppController::getAppIcon (const juce::String& path) const
{
    for (auto& a : apps)
        if (a.path == path)
            return a.icon;

    return {};
}

juce::File KwProShareSendToAppController::savePicture (KwImageRgbaBytes* picture, const juce::String& name,
                                                       juce::String& error, const PictureSaver::Settings& settings) const
{
    if (picture == nullptr || ! picture->isValid())
    {
        error = "There is no picture to send.";
        return {};
    }

    const auto folder = options.picturesFolder.getChildFile ("Quorbix");

    if (options.picturesFolder == juce::File() || ! NativePath::createFolder (folder))
    {
        error = NativePath::toDisplayText ("The folder " + folder.getFullPathName() + " could not be created.");
        return {};
    }

    // Reduces the name to one legal path component: "trip/Cat" becomes "Cat", while an empty name,
    // "." or ".." becomes "Picture".
    auto bare = juce::File::createLegalFileName (name.fromLastOccurrenceOf ("/", false, false)).trim();
    if (bare.isEmpty() || bare == "." || bare == "..")
        bare = "Picture";

    // Candidate names by attempt: 0 gives "Cat.png", 1 gives "Cat(1).png", 2 gives "Cat(2).png".
    const auto nameFor = [folder, bare] (int n)
    {
        return NativePath::child (folder, bare + (n == 0 ? juce::String() : "(" + juce::String (n) + ")") + ".png");
    };

    juce::File written;
    const auto saved = PictureSaver::saveAsNewFile (*picture, nameFor, settings, written);

    if (saved.failed() || ! NativePath::isFile (written))
    {
        error = NativePath::toDisplayText ("The picture could not be written to " + nameFor (0).getFullPathName()
                                           + ": " + saved.getErrorMessage());
        return {};
    }

    return written;
}

bool KwProShareSendToAppController::sendImageToApp (int itemId)
{
    // Id 100 is the first entry and 99 gives -1, which is refused together with ids past the end
    // of the list.
    const int index = itemId - 100;

    if (owner == nullptr || index < 0 || index >= (int) apps.size())
        return false;

    const auto app = apps[(size_t) index];
    auto name = owner->getCurrentPictureName().fromLastOccurrenceOf ("/", false, false);
    // Drops just the last extension: "cat.v2.jpg" becomes "cat.v2". A name such as ".png" becomes
    // empty, and savePicture() falls back to "Picture".
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    const auto picture = owner->renderFullResolution();

    if (picture == nullptr || ! picture->isValid())
    {
        owner->showSendToFailure ("There is no picture to send.");
        return false;
    }

    juce::String error;
    juce::File file;
    const auto settings = owner->getPictureSaveSettings();
    // The task writes to these locals by reference, which relies on runWhileSaving() returning
    // only after the task has ended.
    owner->runWhileSaving ([this, &file, &error, &picture, &name, &settings]
                           { file = savePicture (picture.get(), name, error, settings); });

    if (! NativePath::isFile (file))
    {
        owner->showSendToFailure (error);
        return false;
    }

    const auto args = DesktopEntries::buildArguments (app.exec, file);

    if (args.isEmpty() || options.launcher == nullptr || ! options.launcher (args))
    {
        // The picture was written for this program only.
        NativePath::removeFile (file);
        std::cout << "The process could not be started..." << std::endl;
        owner->showSendToFailure (app.label + " could not be started.");
        return false;
    }

    std::cout << "Yohoo!" << std::endl;
    return true;
}
