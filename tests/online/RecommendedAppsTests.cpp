/*
 * Follows a list of recommended apps from the server through the icon cache on disk to the buttons
 * of the share panel. The fetching tests call RecommendedApps::fetch directly and use the fake
 * server's request log to tell a download from a cache hit. Since that log keeps growing for as
 * long as the server lives, counts in it are totals over all fetches so far. Only the panel test
 * loads in the background, so only it needs the JUCE initialiser and the message loop.
 */
#include "online/KwProShareController.h"
#include "online/KwQuorProRecommendedApp.h"

#include "FakeMakerServer.h"
#include "OnlineTestSupport.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/stored/KwPropertySet.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Counts occurrences of the fragment in the log, restarting one character after each hit. The
    // fragment must therefore be one that appears once per request: "/icon" does for a line such
    // as "GET /ok/icon1.png".
    int countRequests (const juce::String& log, const juce::String& fragment)
    {
        int n = 0;
        for (int i = log.indexOf (fragment); i >= 0; i = log.indexOf (i + 1, fragment))
            ++n;
        return n;
    }

    RecommendedAppsSource sourceFor (const FakeMakerServer& fake, const juce::String& prefix, const juce::File& cache)
    {
        return { MakerServer::at (fake.getAddress (prefix), 3000), cache, "com.quorbix.morvane" };
    }

    // Returns the finished list on the calling thread, so these tests need no message loop. The
    // callback answers false whenever fetch asks it.
    RecommendedAppList fetchAll (const RecommendedAppsSource& source)
    {
        return RecommendedApps::fetch (source, [] { return false; });
    }
}

TEST (RecommendedApps, FirstFetchCachesValidIconsAndASecondRequestsNoIcon)
{
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());
    TestFiles::ScratchFolder folder;
    const auto cache = folder.getChildFile ("RecommendedApps");

    const auto first = fetchAll (sourceFor (fake, "ok", cache));
    ASSERT_EQ (first.size(), 3u);
    EXPECT_EQ (first[2]->productName, "App 2");
    EXPECT_EQ (first[1]->droidUrl, "https://example.org/d1");
    EXPECT_EQ (first[0]->blacklist, juce::StringArray ({ "com.maker.app0.pro", "org.other" }));

    for (int i = 0; i < 3; ++i)
    {
        const auto file = cache.getChildFile ("com.maker.app" + juce::String (i) + ".png");
        // Read back from disk, which shows that the cached file is a complete picture and not just
        // that a file of this name exists.
        const auto picture = loadImageFromFile (file);
        EXPECT_EQ (picture.getWidth(), 57) << file.getFullPathName();
        EXPECT_FALSE (first[(size_t) i]->iconFromCache);
    }
    EXPECT_EQ (countRequests (fake.getLog(), "/icon"), 3);
    // Kept to show later that a cache hit leaves the file untouched: a rewrite would move this
    // time on.
    const auto written = cache.getChildFile ("com.maker.app0.png").getLastModificationTime();

    const auto second = fetchAll (sourceFor (fake, "ok", cache));
    ASSERT_EQ (second.size(), 3u);
    EXPECT_TRUE (second[0]->iconFromCache);
    EXPECT_EQ (second[0]->icon.getWidth(), 57);
    // Still 3, the total of the first fetch, so the second one took its icons from the cache.
    EXPECT_EQ (countRequests (fake.getLog(), "/icon"), 3);
    EXPECT_EQ (cache.getChildFile ("com.maker.app0.png").getLastModificationTime(), written);
}

// A cache folder named with a byte that is not UTF-8 or a leading "~": the icons are written
// there under its bytes and served from there the second time.
TEST (RecommendedApps, TheCacheFolderKeepsItsBytes)
{
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());
    TestFiles::ScratchFolder folder;

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto cache = RawNames::join (folder.get(), name);
        ASSERT_EQ (fetchAll (sourceFor (fake, "ok", RawNames::file (cache))).size(), 3u) << name;
        // Looks the name up in the folder's raw listing, so an icon written to a differently
        // spelled folder would not be counted.
        EXPECT_EQ (RawNames::namesIn (cache).count ("com.maker.app0.png"), 1u) << name;

        const auto second = fetchAll (sourceFor (fake, "ok", RawNames::file (cache)));
        ASSERT_EQ (second.size(), 3u) << name;
        EXPECT_TRUE (second[0]->iconFromCache) << name;
        EXPECT_EQ (second[0]->icon.getWidth(), 57) << name;
    }
}

TEST (RecommendedApps, HostileListsStayInsideTheCacheAndTheRequestLimit)
{
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());
    TestFiles::ScratchFolder folder;
    // The cache sits one level down so that "../evil" would land in "a", still inside the scratch
    // folder, where the search below would find it.
    const auto cache = folder.getChildFile ("a/RecommendedApps");

    // "../evil" would name a file beside the cache folder: the icon is not written at all.
    const auto evil = fetchAll (sourceFor (fake, "evil", cache));
    ASSERT_EQ (evil.size(), 1u);
    // The entry is still usable: its icon was downloaded and decoded in memory, and only the cache
    // file is left out.
    EXPECT_EQ (evil[0]->icon.getWidth(), 57);
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, true).size(), 0);

    // A list that claims a billion apps is read for at most 20.
    const auto huge = fetchAll (sourceFor (fake, "huge", cache));
    EXPECT_EQ (huge.size(), (size_t) RecommendedApps::maxApps);
    // An upper bound and not an exact count, since the claim is only that no request goes beyond
    // the limit.
    EXPECT_LE (countRequests (fake.getLog(), "/huge/recommended/app"), RecommendedApps::maxApps);
}

TEST (RecommendedApps, BlacklistsCompareWholeIdentifiersAndIconsComeOnlyFromTheServer)
{
    KwPropertySet set;
    set.setValue ("bundleID", "com.a.app");
    // The uneven spaces are deliberate: the string is split at the commas and each part is
    // trimmed, but the letters keep their case.
    set.setValue ("blacklistString", " com.a.app.pro ,  COM.Quorbix.Morvane ");
    KwQuorProRecommendedApp app;
    app.loadFromPropertySet (set);
    EXPECT_EQ (app.blacklist, juce::StringArray ({ "com.a.app.pro", "COM.Quorbix.Morvane" }));

    // Identifiers are trimmed and compared whole, ignoring case. "com.quorbix" and
    // "com.quorbix.morvane.pro" stay visible because one is shorter and the other longer than the
    // listed name, and "com.a.app" is the entry's own identifier, which its blacklist doesn't
    // contain.
    const struct { const char* id; bool hidden; } cases[] = {
        { "com.quorbix.morvane", true }, { " com.quorbix.morvane ", true }, { "com.a.app", false },
        { "com.quorbix", false }, { "com.quorbix.morvane.pro", false }, { "", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (app.isBlacklisted (c.id), c.hidden) << c.id;

    KwQuorProRecommendedApp empty;
    EXPECT_FALSE (empty.isBlacklisted (""));

    // Cache names: bare names only.
    const juce::File folder ("/tmp/cache");
    for (const char* bad : { "../evil", "..", "a/b", "", "x\\y", "a b" })
    {
        KwQuorProRecommendedApp entry;
        entry.bundleId = bad;
        // A default juce::File stands for "no cache file". The rejected names include separators
        // of both kinds, the parent folder and a name with a space.
        EXPECT_EQ (entry.getCacheFile (folder), juce::File()) << bad;
    }

    // An icon address off the maker's server is never requested.
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());
    KwQuorProRecommendedApp other;
    other.bundleId = "com.b";
    // The port and path are those of the fake server and only the host differs, so a comparison of
    // the port or path alone would let this address through.
    other.iconUrl = "http://127.0.0.2:" + juce::String (fake.getPort()) + "/ok/icon1.png";
    TestFiles::ScratchFolder cache;
    other.loadIcon ({ MakerServer::at (fake.getAddress ("ok"), 3000), cache.get(), "com.quorbix.morvane" });
    other.iconUrl = "file:///etc/passwd";
    other.loadIcon ({ MakerServer::at (fake.getAddress ("ok"), 3000), cache.get(), "com.quorbix.morvane" });
    EXPECT_FALSE (other.icon.isValid());
    EXPECT_EQ (countRequests (fake.getLog(), "icon"), 0);
}

TEST (RecommendedApps, ShareMenuShowsThreeDownloadedAppsInTheirOwnSection)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());
    TestFiles::ScratchFolder cache;

    // Declared before the panel, which holds a pointer to it, and so destroyed after it.
    struct Chosen : KwProShareDialogCallback
    {
        void itemChosen (int id) override { ids.add (id); }
        juce::Array<int> ids;
    } chosen;

    KwProShareController panel (&chosen);
    panel.setSize (KwProShareController::panelWidth, 1640);
    panel.addRecommendedApps();     // nothing downloaded: nothing to add, no crash
    panel.setRecommendedAppsSource (sourceFor (fake, "ok", cache.get()));
    panel.loadRecommendedApps();
    panel.loadRecommendedApps();    // once only
    ASSERT_TRUE (runMessageLoopUntil ([&panel] { return ! panel.isLoadingRecommendedApps(); }));
    ASSERT_EQ (panel.getRecommendedApps().size(), 3u);
    EXPECT_EQ (countRequests (fake.getLog(), "RecommendedApps.plist"), 1);

    // The second round builds the panel again from the entries already downloaded and must give
    // the same sections and the same ids.
    for (int round = 0; round < 2; ++round)
    {
        panel.buildPanel (nullptr);
        panel.addSection ("Save");
        panel.addItem ("Save", {}, 0);
        panel.addRecommendedApps();

        juce::StringArray titles;
        // Section titles are the labels directly inside the content, so this list shows which
        // sections exist and in which order.
        for (auto* child : panel.getContent()->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                titles.add (label->getText());
        EXPECT_EQ (titles, juce::StringArray ({ "Save", "Recommended Apps" }));

        // Ids count up from 15050 in list order, so three apps take 15050 to 15052 and 15053 must
        // not exist.
        for (int id = 15050; id <= 15052; ++id)
            ASSERT_NE (panel.findItemButton (id), nullptr) << id;
        EXPECT_EQ (panel.findItemButton (15053), nullptr);
        EXPECT_EQ (panel.getShownRecommendedApps().size(), 3u);

        panel.findItemButton (15051)->triggerClick();
        // triggerClick only posts the click. The loop has to deliver it before clearItems removes
        // the button.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        panel.clearItems();     // the downloaded entries stay with the panel
        EXPECT_EQ (panel.getRecommendedApps().size(), 3u);
    }
    // One click in each of the two rounds, both on the second app.
    EXPECT_EQ (chosen.ids, juce::Array<int> ({ 15051, 15051 }));
}
