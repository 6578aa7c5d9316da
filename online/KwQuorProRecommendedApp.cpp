/*
 * Builds the list of recommended applications from property lists on the maker's server, together
 * with their icons. RecommendedApps::fetch() reads the list document for a count, then handles
 * each application in turn: loadFromPropertySet() fills the fields, loadIcon() tries the cache and
 * then the server, and saveIconToCache() stores what was downloaded. The order matters, because
 * the blacklist and the icon address must be read before loadIcon() can decide whether to do
 * anything. Requests block the calling thread.
 */
#include "online/KwQuorProRecommendedApp.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/stored/KwPropertySet.h"
#include "online/HttpFetch.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace
{
    constexpr juce::int64 maxPlistBytes = 256 * 1024;

    // Both sides must lie between 1 and maxIconSide, so 1024 x 1024 passes and 1025 x 10 does not.
    // Cached and downloaded icons go through the same test.
    bool isUsable (const juce::Image& image)
    {
        return image.isValid() && image.getWidth() >= 1 && image.getHeight() >= 1
            && image.getWidth() <= KwQuorProRecommendedApp::maxIconSide
            && image.getHeight() <= KwQuorProRecommendedApp::maxIconSide;
    }

    /** An icon address is fetched only from the maker's own server (same scheme, host and port). */
    bool isOnServer (const juce::String& address, const MakerServer& server)
    {
        if (! MakerServer::isWebAddress (address))
            return false;

        const juce::URL icon (address.trim()), own (server.address);
        const auto scheme = [] (const juce::String& a) { return a.trim().upToFirstOccurrenceOf (":", false, false); };
        // All three parts must match: an http icon address is refused for an https server even
        // when the host is the same.
        return scheme (address).equalsIgnoreCase (scheme (server.address))
            && icon.getDomain().equalsIgnoreCase (own.getDomain()) && icon.getPort() == own.getPort();
    }

    bool readPlist (const juce::URL& url, int timeoutMs, KwPropertySet& set)
    {
        const auto reply = HttpFetch::get (url, timeoutMs, maxPlistBytes);
        return reply.ok && set.loadFromPlistText (reply.body.toString());
    }
}

void KwQuorProRecommendedApp::loadFromPropertySet (const KwPropertySet& set)
{
    bundleId = set.getValue ("bundleID");
    productName = set.getValue ("productName");
    iconUrl = set.getValue ("IconURL");
    itunesUrl = set.getValue ("itunesURL");
    droidUrl = set.getValue ("DROIDURL");
    blacklistString = set.getValue ("blacklistString");

    // "com.a, com.b" gives the entries "com.a" and "com.b"; the trim lets isBlacklisted() compare
    // whole entries.
    if (blacklistString.isNotEmpty())
        for (const auto& part : juce::StringArray::fromTokens (blacklistString, ",", {}))
            blacklist.add (part.trim());
}

bool KwQuorProRecommendedApp::isBlacklisted (const juce::String& bundleIdentifier) const
{
    const auto id = bundleIdentifier.trim();

    if (id.isEmpty())
        return ! blacklist.isEmpty();

    for (const auto& entry : blacklist)
        if (entry.equalsIgnoreCase (id))
            return true;

    return false;
}

juce::File KwQuorProRecommendedApp::getCacheFile (const juce::File& cacheFolder) const
{
    // The identifier comes from the server and becomes part of a path. Leaving separators out of
    // the allowed characters keeps the file directly inside the cache folder, and 200 characters
    // leave room for the extension.
    const bool bare = bundleId.isNotEmpty() && bundleId.length() <= 200
                      && bundleId.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-")
                      && bundleId != "." && bundleId != "..";

    if (! bare || cacheFolder == juce::File())
        return {};

    return NativePath::child (cacheFolder, bundleId + ".png");
}

void KwQuorProRecommendedApp::loadIcon (const RecommendedAppsSource& source)
{
    if (isBlacklisted (source.bundleIdentifier) || iconUrl.isEmpty())
        return;

    juce::MemoryBlock cached;
    // A cached file that does not decode to a usable image falls through to the download, whose
    // result fetch() then writes over it.
    if (! isUsable (icon)
        && RegularFile::read (getCacheFile (source.cacheFolder), maxIconBytes, cached) == RegularFile::Status::ok)
    {
        const auto picture = loadImageFromMemory (cached.getData(), cached.getSize());
        if (isUsable (picture))
        {
            icon = picture;
            // Tells fetch() not to write the same icon back to the cache.
            iconFromCache = true;
            return;
        }
    }

    if (isUsable (icon) || ! isOnServer (iconUrl, source.server))
        return;

    const auto reply = HttpFetch::get (juce::URL (iconUrl.trim()), source.server.timeoutMs, maxIconBytes);
    if (! reply.ok)
        return;

    const auto picture = loadImageFromMemory (reply.body.getData(), reply.body.getSize());
    // An undecodable or oversized picture leaves a null icon; the entry itself remains valid
    // without one.
    icon = isUsable (picture) ? picture : juce::Image();
}

bool KwQuorProRecommendedApp::saveIconToCache (const juce::File& cacheFolder) const
{
    const auto file = getCacheFile (cacheFolder);
    if (! isUsable (icon) || file == juce::File() || ! NativePath::createFolder (cacheFolder))
        return false;

    return writeImageToFile (icon, file).wasOk();
}

namespace RecommendedApps
{
juce::String appPath (int index)
{
    return "recommended/app" + juce::String (index) + ".plist";
}

RecommendedAppList fetch (const RecommendedAppsSource& source, const std::function<bool()>& shouldStop)
{
    RecommendedAppList apps;
    KwPropertySet list;

    if (! readPlist (source.server.urlFor (listPath), source.server.timeoutMs, list))
        return apps;

    // The count is clamped: 35 becomes 20, while -3 or a missing key becomes 0 and gives an empty
    // list.
    const int count = juce::jlimit (0, maxApps, list.getIntValue ("amountOfRecommendedApps", 0));

    // shouldStop is called without a test for an empty function, so callers must pass a callable
    // one.
    for (int i = 0; i < count && ! shouldStop(); ++i)
    {
        KwPropertySet document;
        // One unreadable document skips that application and not the rest.
        if (! readPlist (source.server.urlFor (appPath (i)), source.server.timeoutMs, document))
            continue;

        auto app = std::make_unique<KwQuorProRecommendedApp>();
        app->loadFromPropertySet (document);
        app->loadIcon (source);

        // Testing after loadIcon() costs no request, since loadIcon() returns at once for a
        // blacklisted entry.
        if (app->isBlacklisted (source.bundleIdentifier))
            continue;

        if (! app->iconFromCache)
            app->saveIconToCache (source.cacheFolder);

        apps.push_back (std::move (app));
    }

    return apps;
}
}
