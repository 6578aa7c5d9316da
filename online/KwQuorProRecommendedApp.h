#pragma once

#include "online/MakerServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KwPropertySet;

/** Where the recommended-apps list comes from and where its icons are kept. */
struct RecommendedAppsSource
{
    MakerServer server;
    juce::File cacheFolder;             ///< application data + "Application Support/<name>/RecommendedApps"
    juce::String bundleIdentifier;      ///< this program's, for the blacklists
};

/** One of the maker's other applications, as the share menu lists it.

    Everything in it is read from the maker's server and is outside input: the bundle identifier
    names a cache file only when it is a bare name, and the icon is fetched only from the maker's
    own server, by GET, with its bytes and size capped. An entry touches no interface, so a worker
    may build it.
*/
class KwQuorProRecommendedApp : public juce::Button::Listener
{
public:
    KwQuorProRecommendedApp() = default;

    /** Reads "bundleID", "productName", "IconURL", "itunesURL", "DROIDURL" and "blacklistString"
        (missing keys read as empty) and splits the blacklist at commas, each part trimmed. */
    void loadFromPropertySet (const KwPropertySet& set);

    /** True when a blacklist entry equals the (trimmed) bundle identifier, ignoring case; with an
        empty identifier, true as soon as the blacklist has an entry. */
    bool isBlacklisted (const juce::String& bundleIdentifier) const;

    /** Reads the icon from the cache, else downloads it (nothing when blacklisted or when the
        entry names no icon address). */
    void loadIcon (const RecommendedAppsSource& source);

    /** Writes the icon as PNG to the cache; nothing without an icon or a usable cache name.
        @returns true when written */
    bool saveIconToCache (const juce::File& cacheFolder) const;

    /** The icon's cache file: "<bundleID>.png" inside the folder, or a null file when the
        identifier is not a bare name of letters, digits, '.', '_' and '-' (or is "." or ".."). */
    juce::File getCacheFile (const juce::File& cacheFolder) const;

    /** A click on the entry does nothing; the product decides what to open. */
    void buttonClicked (juce::Button*) override {}

    juce::String bundleId, productName;
    juce::Image icon;
    juce::String iconUrl, itunesUrl, droidUrl, blacklistString;
    juce::StringArray blacklist;
    bool iconFromCache = false;

    /** Icons above this many bytes or this side length are refused. */
    static constexpr int maxIconBytes = 1024 * 1024;
    static constexpr int maxIconSide = 1024;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwQuorProRecommendedApp)
};

using RecommendedAppList = std::vector<std::unique_ptr<KwQuorProRecommendedApp>>;

/** The recommended-apps fetch: the list document "recommended/RecommendedApps.plist" on the
    maker's server names how many app documents there are ("amountOfRecommendedApps", at most
    maxApps are read), each at "recommended/app<i>.plist" (i from 0). */
namespace RecommendedApps
{
    constexpr int maxApps = 20;
    constexpr const char* listPath = "recommended/RecommendedApps.plist";

    juce::String appPath (int index);

    /** Fetches the list (blocking; for a worker thread): blacklisted entries are left out, icons
        that did not come from the cache are written to it.
        @param shouldStop  asked between requests; true ends the fetch with what it has */
    RecommendedAppList fetch (const RecommendedAppsSource& source, const std::function<bool()>& shouldStop);
}
