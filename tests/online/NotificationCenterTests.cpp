/*
 * Drives a NotificationCenter through its sources of messages, the maker's server and a folder of
 * reminder files, and checks what is shown, opened and remembered. Each center reports into a
 * Shown record: the show callback adds the identity and picture, and the launcher adds the command
 * it would have started. Every center works in a scratch folder, so its seen list and reminders
 * start empty, and a second center on the same folder stands for the next run of the program.
 * Tests that fetch or load need the JUCE initialiser before the center and must run the message
 * loop before they look at the record.
 */
#include "online/NotificationCenter.h"

#include "FakeMakerServer.h"
#include "OnlineTestSupport.h"
#include "imaging/stored/MemoryBlockText.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Filled by reference from the callbacks of settingsFor and makeCenter, so it has to outlive
    // the centers that use it. One entry in ids goes with the entry in pictures at the same index.
    struct Shown
    {
        juce::StringArray ids;
        std::vector<juce::Image> pictures;
        juce::Array<juce::StringArray> launched;
    };

    NotificationCenter::Settings settingsFor (const juce::String& address, const juce::File& folder, Shown& shown)
    {
        NotificationCenter::Settings s;
        s.server = MakerServer::at (address, 3000);
        s.folder = folder;
        s.bundleIdentifier = "com.quorbix.Morvane.App";
        // Records the command and reports success, so no browser opens during a test.
        s.launcher = [&shown] (const juce::StringArray& args) { shown.launched.add (args); return true; };
        return s;
    }

    std::unique_ptr<NotificationCenter> makeCenter (const NotificationCenter::Settings& s, Shown& shown)
    {
        return std::make_unique<NotificationCenter> (s, [&shown] (QuorNotification& n)
        {
            shown.ids.add (n.notificationId);
            shown.pictures.push_back (n.image);
        });
    }

    // The loop runs on for 50 ms after the fetch has ended, so that messages posted at its end are
    // delivered too. Without that, a test expecting nothing to be shown could pass too early.
    void checkAndWait (NotificationCenter& center)
    {
        center.checkForNotifications();
        runMessageLoopUntil ([&center] { return ! center.isFetching(); });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // Gives a 4 by 2 picture in the text form notifications carry: a count, a dot and then the
    // encoded bytes. The width of 4 is what later tests look for.
    juce::String pngText()
    {
        juce::Image image (juce::Image::ARGB, 4, 2, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return MemoryBlockText::encode (out.getData(), out.getDataSize());
    }

    // The file is named after the identity, which lets a test tell from the file name which
    // reminder should have been shown.
    void writeReminder (const juce::File& folder, const juce::String& id, const juce::String& imageText)
    {
        folder.createDirectory();
        folder.getChildFile (id + ".quorNotification").replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>notificationID</key><string>" + id + "</string>"
            "<key>image</key><string>" + imageText + "</string>"
            "<key>navigateToURL</key><string>https://example.org/" + id + "</string></dict></plist>");
    }
}

TEST (NotificationCenter, FetchedNotificationIsShownOnceAndRemembered)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMakerServer fake;
    TestFiles::ScratchFolder scratch;
    Shown shown;
    auto settings = settingsFor (fake.getAddress ("ok"), scratch.get(), shown);
    auto center = makeCenter (settings, shown);

    checkAndWait (*center);
    ASSERT_EQ (shown.ids, juce::StringArray ("note-1"));
    EXPECT_EQ (shown.pictures[0].getWidth(), 1024);
    EXPECT_TRUE (fake.getLog().contains ("GET /ok/notify/WinOS.quorNotification HTTP/1.1\r\n"));
    EXPECT_TRUE (fake.getLog().contains ("GET /ok/pic.png HTTP/1.1\r\n"));

    // A click both opens the notification's address and enters its identity in the seen list,
    // which the next lines check in turn.
    center->pictureClicked();
    ASSERT_EQ (shown.launched.size(), 1);
    EXPECT_EQ (shown.launched[0], juce::StringArray ({ "xdg-open", "https://example.org/news" }));
    EXPECT_TRUE (center->getSeenListFile().loadFileAsString().contains ("<key>note-1</key>"));

    // a fresh center (next run) does not show it again
    auto again = makeCenter (settings, shown);
    checkAndWait (*again);
    // Both centers report into the same record, so a repeated showing would make this 2.
    EXPECT_EQ (shown.ids.size(), 1);
}

TEST (NotificationCenter, SeenValueZeroDoesNotCount)
{
    TestFiles::ScratchFolder scratch;
    Shown shown;
    auto center = makeCenter (settingsFor ("http://127.0.0.1:1/", scratch.get(), shown), shown);
    QuorNotification n;
    n.notificationId = "note-9";
    // create() also makes the missing parent folders, which the text written next depends on.
    center->getSeenListFile().create();
    center->getSeenListFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                               "<key>note-9</key><string>0</string></dict></plist>");
    // The identity is in the list, but its value is 0: the value decides, not the presence of the
    // key. Marking it seen must then replace that value.
    EXPECT_FALSE (center->hasSeenNotification (n));
    ASSERT_TRUE (center->markNotificationSeen (n));
    EXPECT_TRUE (center->hasSeenNotification (n));
}

TEST (NotificationCenter, FailuresBlacklistAndBadAddressesShowNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMakerServer fake;

    for (auto prefix : { "error", "garbage", "slow", "blacklisted" })
    {
        TestFiles::ScratchFolder scratch;
        Shown shown;
        auto settings = settingsFor (fake.getAddress (prefix), scratch.get(), shown);
        // Shortened so that the "slow" case ends by its own time-out while checkAndWait is still
        // waiting.
        settings.server.timeoutMs = 1000;
        auto center = makeCenter (settings, shown);
        checkAndWait (*center);
        EXPECT_TRUE (shown.ids.isEmpty()) << prefix;
    }

    EXPECT_FALSE (ExternalOpener::isOpenableAddress ("file:///etc/passwd"));
    // An address that begins with a dash would be read by the opening program as an option.
    EXPECT_FALSE (ExternalOpener::isOpenableAddress ("--help"));
    EXPECT_TRUE (ExternalOpener::isOpenableAddress ("mailto:help@example.org"));
}

TEST (NotificationCenter, RemindersShowLastLoadedFirstAndTheirFilesGo)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFiles::ScratchFolder scratch;
    Shown shown;
    // Nothing listens on port 1, so whatever is shown in this test comes from the reminder folder.
    auto center = makeCenter (settingsFor ("http://127.0.0.1:1/", scratch.get(), shown), shown);
    const auto folder = center->getReminderFolder();
    writeReminder (folder, "r-a", pngText());
    writeReminder (folder, "r-b", pngText());
    // Taken before the check, because showing a reminder deletes its file. The order is whatever
    // the center itself finds, so the test doesn't depend on how the folder is listed.
    const auto order = center->findReminderFiles();
    ASSERT_EQ (order.size(), 2);

    center->checkForNotifications();
    runMessageLoopUntil ([&shown] { return shown.ids.size() == 1; }, 2000);
    ASSERT_EQ (shown.ids.size(), 1);
    // With two files, order[1] is the last one loaded and is shown first. Its file goes at once,
    // while order[0] stays on disk and counts as the one pending reminder.
    EXPECT_EQ (shown.ids[0], order[1].getFileNameWithoutExtension());
    EXPECT_EQ (shown.pictures[0].getWidth(), 4);
    EXPECT_FALSE (order[1].exists());
    EXPECT_TRUE (order[0].exists());
    EXPECT_EQ (center->getNumPendingReminders(), 1);
}

// The program's folder named with a byte that is not UTF-8 or a leading "~", and a reminder
// with the identity "~r1" whose picture is a file of its own: the reminder and its picture are
// read and removed, and the seen list is written and read, all under their own bytes.
TEST (NotificationCenter, FoldersAndIdentitiesAreTheSystemsBytes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestFiles::ScratchFolder scratch;
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 4, 2, true), png);

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto path = RawNames::join (scratch.get(), name);
        const auto reminders = path + "/RemindNotifications";
        ASSERT_TRUE (RawNames::makeFolder (path) && RawNames::makeFolder (reminders));
        // The leading "~" matters because juce::File takes a path that starts with it as a home
        // folder. Joining such a name the usual way would lead out of the reminder folder.
        ASSERT_TRUE (RawNames::write (reminders + "/~r1.quorNotification",
                                      "<plist><dict><key>notificationID</key><string>~r1</string></dict></plist>"));
        ASSERT_TRUE (RawNames::write (reminders + "/~r1.quorPicture", png.getMemoryBlock()));

        Shown shown;
        const auto settings = settingsFor ("http://127.0.0.1:1/", RawNames::file (path), shown);
        auto center = makeCenter (settings, shown);
        center->checkForNotifications();
        ASSERT_TRUE (runMessageLoopUntil ([&shown] { return shown.ids.size() == 1; }, 2000)) << name;
        EXPECT_EQ (shown.ids[0], "~r1");
        EXPECT_EQ (shown.pictures[0].getWidth(), 4) << name;
        // Both the reminder and its picture file must be gone by the time it is shown.
        EXPECT_TRUE (RawNames::namesIn (reminders).empty()) << name;

        // The seen list is read only after the dismissal, and as raw bytes, so the check doesn't
        // go through the same path handling as the code under test.
        center->dismissNotification();
        EXPECT_NE (RawNames::read (path + "/Notifications/notification.plist").find ("<key>~r1</key>"), std::string::npos) << name;

        QuorNotification seen;
        seen.notificationId = "~r1";
        // A new center has nothing in memory, so a true here must come from the file.
        EXPECT_TRUE (makeCenter (settings, shown)->hasSeenNotification (seen)) << name;
    }
}

TEST (QuorNotification, ImageTextCountIsCheckedAgainstTheText)
{
    const auto good = pngText();
    EXPECT_TRUE (QuorNotification::decodeImageText (good).isValid());

    const auto body = good.fromFirstOccurrenceOf (".", false, false);
    // The count before the dot is replaced by a negative number, one far larger than the text,
    // letters or nothing, and the last cases have no dot at all. Each must give an invalid image
    // instead of a wrongly sized read.
    for (auto bad : { "-5." + body, "99999999." + body, "abc." + body, "." + body, juce::String ("12"), juce::String() })
        EXPECT_FALSE (QuorNotification::decodeImageText (bad).isValid()) << bad;

    QuorNotification n;
    n.notificationId = "../../etc/x";
    // Only the last part of a path-like identity is kept, so "../../etc/x" becomes "x". For ".."
    // nothing usable is left.
    EXPECT_EQ (n.getSafeId(), "x");
    n.notificationId = "..";
    EXPECT_EQ (n.getSafeId(), "");

    n.blacklist = { "quorbix.MORVANE" };
    // A blacklist entry matches as a part of the identifier and without regard to case:
    // "quorbix.MORVANE" is found inside "com.Quorbix.Morvane.App".
    EXPECT_TRUE (n.isBlacklisted ("com.Quorbix.Morvane.App"));
    n.blacklist = { "other" };
    EXPECT_FALSE (n.isBlacklisted ("com.Quorbix.Morvane.App"));
}
