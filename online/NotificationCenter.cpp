/*
 * Brings one notification at a time from disk or server to the show callback, and records it once
 * the user has dealt with it. checkForNotifications() prefers a stored reminder and otherwise
 * starts a FetchThread; both routes end in handleAsyncUpdate(), which joins the worker, takes over
 * its notification and drops it unless isShowable() agrees. A shown notification stays in current,
 * and blocks further checks, until pictureClicked() or dismissNotification() marks it seen and
 * releases it.
 */
#include "online/NotificationCenter.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/XmlText.h"
#include "online/HttpFetch.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace
{
    constexpr juce::int64 maxPlistBytes = 1024 * 1024;

    /** Loads a plist file of at most maxBytes into set; false when it cannot be read or parsed. */
    bool loadPlistFile (const juce::File& file, juce::int64 maxBytes, KwPropertySet& set)
    {
        const auto plist = XmlText::readPlistFile (file, maxBytes);
        return plist.has_value() && set.loadFromPlist (*plist);
    }
}

/** Fetches one notification file and its picture; touches nothing but its own notification. */
class NotificationCenter::FetchThread : public juce::Thread
{
public:
    FetchThread (juce::URL fileUrl, int timeout, juce::String bundle, juce::AsyncUpdater& done)
        : juce::Thread ({}), url (std::move (fileUrl)), timeoutMs (timeout),
          bundleIdentifier (std::move (bundle)), owner (done)
    {
        notification->notificationUrl = url.toString (true);
    }

    void run() override
    {
        const auto file = HttpFetch::get (url, timeoutMs, maxPlistBytes);

        // A failed fetch leaves the notification as it was and still goes on to the picture step.
        // Reminders depend on this: they are handed in already filled, with an empty URL.
        if (file.ok && ! threadShouldExit())
            notification->readNotificationFile (file.body.toString());

        // This has to follow the parsing above, because the blacklist and the picture address come
        // from the notification file.
        if (! notification->isBlacklisted (bundleIdentifier) && ! notification->hasPicture()
            && MakerServer::isWebAddress (notification->imageUrl) && ! threadShouldExit())
        {
            const auto picture = HttpFetch::get (juce::URL (notification->imageUrl), timeoutMs,
                                                 QuorNotification::maxPictureBytes);
            if (picture.ok)
                notification->image = loadImageFromMemory (picture.body.getData(), picture.body.getSize());
        }

        // Triggered on failure and on exit too, so handleAsyncUpdate() can collect the finished
        // thread. It stays the last step because the receiver waits for run() to end.
        owner.triggerAsyncUpdate();
    }

    // Changes hands without a lock: it is replaced before the thread starts and taken after the
    // thread has been joined.
    std::unique_ptr<QuorNotification> notification = std::make_unique<QuorNotification>();

private:
    juce::URL url;
    int timeoutMs;
    juce::String bundleIdentifier;
    juce::AsyncUpdater& owner;
};

NotificationCenter::NotificationCenter (Settings s, std::function<void (QuorNotification&)> showFunction)
    : settings (std::move (s)), show (std::move (showFunction))
{
}

NotificationCenter::~NotificationCenter()
{
    if (fetchThread != nullptr)
    {
        fetchThread->signalThreadShouldExit();
        fetchThread->waitForThreadToExit (-1);
    }

    // Must come after the join, since the worker triggers an update as its last act and that
    // update would otherwise stay pending.
    cancelPendingUpdate();
}

juce::URL NotificationCenter::getNotificationUrl() const
{
    return settings.server.urlFor (settings.notificationPath);
}

juce::File NotificationCenter::getSeenListFile() const
{
    return settings.folder.getChildFile ("Notifications").getChildFile ("notification.plist");
}

juce::File NotificationCenter::getReminderFolder() const
{
    return settings.folder.getChildFile ("RemindNotifications");
}

juce::Array<juce::File> NotificationCenter::findReminderFiles() const
{
    if (! NativePath::isFolder (getReminderFolder()))
        return {};

    return FolderListing::list (getReminderFolder(), juce::File::findFiles, "*.quorNotification", true);
}

void NotificationCenter::loadReminders()
{
    for (auto& file : findReminderFiles())
    {
        KwPropertySet set;

        // An unreadable reminder is skipped and its file left in place. The limit exceeds that of
        // a fetched notification by twice the picture limit.
        if (! loadPlistFile (file, maxPlistBytes + QuorNotification::maxPictureBytes * 2, set))
            continue;

        auto reminder = std::make_unique<QuorNotification>();
        reminder->loadFromProperties (set);
        pending.push_back (std::move (reminder));
    }
}

juce::AsyncUpdater& NotificationCenter::updater() noexcept
{
    return *this;
}

bool NotificationCenter::isFetching() const
{
    return fetchThread != nullptr && fetchThread->isThreadRunning();
}

void NotificationCenter::checkForNotifications()
{
    // Nothing starts while a worker runs or while a notification is still held in current.
    if (isFetching() || current != nullptr)
        return;

    if (remindersToLoad)
    {
        loadReminders();
        // Clearing the flag keeps later calls from adding the same files to pending a second time.
        remindersToLoad = false;
    }

    const auto url = getNotificationUrl();

    if (! pending.empty())
    {
        // Takes the reminder that was loaded last. The others wait for later calls, and the server
        // is not asked until pending is empty.
        current = std::move (pending.back());
        pending.pop_back();

        const auto id = current->getSafeId();
        const auto folder = getReminderFolder();

        // Without a usable id no file names can be formed, so nothing is read or removed.
        // Otherwise the picture must be read first, because both files are deleted right after.
        if (id.isNotEmpty())
        {
            const auto picture = NativePath::child (folder, id + ".quorPicture");
            juce::MemoryBlock bytes;

            if (RegularFile::read (picture, QuorNotification::maxPictureBytes, bytes) == RegularFile::Status::ok)
                current->image = loadImageFromMemory (bytes.getData(), bytes.getSize());

            NativePath::removeFile (NativePath::child (folder, id + ".quorNotification"));
            NativePath::removeFile (picture);
        }

        if (! current->hasPicture() && ! current->isBlacklisted (settings.bundleIdentifier)
            && MakerServer::isWebAddress (current->imageUrl))
        {
            // A reminder without its own picture file fetches it like a downloaded notification.
            fetchThread = std::make_unique<FetchThread> (juce::URL(), settings.server.timeoutMs,
                                                         settings.bundleIdentifier, updater());
            // Replaces the blank notification made by the thread's constructor, and must happen
            // before the start. current is null from here until handleAsyncUpdate() takes the
            // reminder back.
            fetchThread->notification = std::move (current);
            fetchThread->startThread (juce::Thread::Priority::normal);
            return;
        }

        // Goes through the updater rather than calling show directly, so a reminder passes the
        // same isShowable() test as a download, after this call has returned.
        triggerAsyncUpdate();
        return;
    }

    fetchThread = std::make_unique<FetchThread> (url, settings.server.timeoutMs, settings.bundleIdentifier, updater());
    fetchThread->startThread (juce::Thread::Priority::normal);
}

bool NotificationCenter::isShowable (const QuorNotification& n) const
{
    // The seen check comes last because it reads a file; the cheaper tests can settle the answer
    // before it.
    return n.notificationId.isNotEmpty() && n.hasPicture() && ! n.isBlacklisted (settings.bundleIdentifier)
        && ! hasSeenNotification (n);
}

void NotificationCenter::handleAsyncUpdate()
{
    if (fetchThread != nullptr)
    {
        // The notification may be moved out only after run() has ended; run() triggers this update
        // as its final step, so the wait is short.
        fetchThread->waitForThreadToExit (-1);
        current = std::move (fetchThread->notification);
        fetchThread.reset();
    }

    if (current == nullptr)
        return;

    if (! isShowable (*current))
    {
        current.reset();
        return;
    }

    if (show)
        show (*current);
}

bool NotificationCenter::hasSeenNotification (const QuorNotification& notification) const
{
    KwPropertySet set;

    // A missing or unreadable list counts as not seen.
    return loadPlistFile (getSeenListFile(), maxPlistBytes, set)
        && notification.notificationId.isNotEmpty()
        && set.getBoolValue (notification.notificationId, false);
}

bool NotificationCenter::markNotificationSeen (const QuorNotification& notification)
{
    // The file names use getSafeId(), while the seen list is keyed by the unmodified
    // notificationId, the same key hasSeenNotification() looks up.
    const auto id = notification.getSafeId();
    if (id.isNotEmpty())
    {
        NativePath::removeFile (NativePath::child (getReminderFolder(), id + ".quorPicture"));
        NativePath::removeFile (NativePath::child (getReminderFolder(), id + ".quorNotification"));
    }

    if (notification.notificationId.isEmpty())
        return false;

    KwPropertySet set;
    // The existing list is loaded first so that rewriting the file keeps earlier ids. When there
    // is none yet, a fresh set is used.
    if (! loadPlistFile (getSeenListFile(), maxPlistBytes, set))
        set = KwPropertySet();

    set.setValue (notification.notificationId, "1");

    auto tree = set.createPlistXml();
    if (tree == nullptr || ! NativePath::createFolder (getSeenListFile().getParentDirectory()))
        return false;

    const auto text = tree->toString (juce::XmlElement::TextFormat());
    return AtomicFileWriter::write (getSeenListFile(), [&text] (juce::OutputStream& out)
    {
        // Writes UTF-8 without changing line endings, and returns the stream's result so that a
        // failed write is reported to the writer.
        return out.writeText (text, false, false, nullptr);
    }).wasOk();
}

void NotificationCenter::pictureClicked()
{
    // The address must be opened before dismissNotification(), which destroys current.
    if (current != nullptr)
        ExternalOpener::openAddress (current->navigateToUrl, settings.launcher);

    dismissNotification();
}

void NotificationCenter::dismissNotification()
{
    if (current != nullptr)
        markNotificationSeen (*current);

    // Runs even when marking failed, and lets the next check proceed. The reference given to show
    // ends here, so its receiver must not use it afterwards.
    current.reset();
}
