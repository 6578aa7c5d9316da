#pragma once

#include "online/ExternalOpener.h"
#include "online/MakerServer.h"
#include "online/QuorNotification.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

/** Checks for news from the maker and keeps track of what the user has seen.

    A check first shows a queued reminder (reminder files in "RemindNotifications", last loaded
    first); otherwise a worker fetches the notification file and its picture from the server and
    hands the result to the message thread, where it is shown unless it has been seen, names
    this program in its blacklist, or has no identity or picture. Seen identities are kept in
    "Notifications/notification.plist". Everything but the worker's fetch runs on the message
    thread; the destructor stops and joins the worker.
*/
class NotificationCenter : private juce::AsyncUpdater
{
public:
    struct Settings
    {
        MakerServer server;
        juce::File folder;                       ///< application data + "Application Support/<name>"
        juce::String bundleIdentifier;
        ExternalOpener::Launcher launcher = ExternalOpener::startProcess;
        juce::String notificationPath { "notify/WinOS.quorNotification" };   ///< on the server
    };

    /** @param show  called on the message thread with a notification to present; the caller
                     builds its picture button there and calls pictureClicked or dismiss later */
    NotificationCenter (Settings settings, std::function<void (QuorNotification&)> show);
    ~NotificationCenter() override;

    /** Starts a check (see the class comment). */
    void checkForNotifications();

    /** The notification file's address on the server. */
    juce::URL getNotificationUrl() const;

    juce::File getSeenListFile() const;
    juce::File getReminderFolder() const;

    /** The "*.quorNotification" files of the reminder folder and its sub-folders. */
    juce::Array<juce::File> findReminderFiles() const;

    bool hasSeenNotification (const QuorNotification& notification) const;

    /** Deletes the notification's reminder files and adds its identity to the seen list. */
    bool markNotificationSeen (const QuorNotification& notification);

    /** The picture was clicked: opens the notification's page (http/https only), then dismisses. */
    void pictureClicked();

    /** Marks the shown notification seen and forgets it. */
    void dismissNotification();

    /** The notification being checked or shown, or nullptr. */
    QuorNotification* getCurrent() const noexcept { return current.get(); }

    int getNumPendingReminders() const noexcept { return (int) pending.size(); }

    /** True while the fetch worker runs. */
    bool isFetching() const;

private:
    class FetchThread;

    void loadReminders();
    juce::AsyncUpdater& updater() noexcept;
    void handleAsyncUpdate() override;
    bool isShowable (const QuorNotification& n) const;

    Settings settings;
    std::function<void (QuorNotification&)> show;
    std::unique_ptr<FetchThread> fetchThread;
    std::unique_ptr<QuorNotification> current;
    std::vector<std::unique_ptr<QuorNotification>> pending;
    bool remindersToLoad = true;
};
