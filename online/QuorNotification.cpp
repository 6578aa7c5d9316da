/*
 * Fills a notification from plist text or from a reminder's property set, matches its blacklist
 * against a bundle identifier and decodes an embedded picture. The two readers share several key
 * names, but plist text yields just the picture's address, while a property set can carry the
 * picture itself as text, which goes through decodeImageText. The other methods work on the fields
 * the readers leave behind.
 */
#include "online/QuorNotification.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"

bool QuorNotification::readNotificationFile (const juce::String& plistText)
{
    KwPropertySet set;

    if (! set.loadFromPlistText (plistText))
        return false;

    notificationId = set.getValue ("notificationID");
    imageUrl = set.getValue ("imageURL");
    navigateToUrl = set.getValue ("navigateToURL");
    blacklistText = set.getValue ("blacklist");

    if (blacklistText.isNotEmpty())
        for (auto& part : juce::StringArray::fromTokens (blacklistText, ",", {}))
            blacklist.add (part.trim());

    return true;
}

void QuorNotification::loadFromProperties (const KwPropertySet& set)
{
    notificationId = set.getValue ("notificationID");

    if (set.containsKey ("image") && notificationId.isNotEmpty())
        image = decodeImageText (set.getValue ("image"));

    blacklistText = set.getValue ("blacklist");
    notificationUrl = set.getValue ("notificationURL");
    imageUrl = set.getValue ("imageURL");
    navigateToUrl = set.getValue ("navigateToURL");
    productId = set.getValue ("productID");
}

bool QuorNotification::isBlacklisted (const juce::String& bundleIdentifier) const
{
    const auto lower = bundleIdentifier.toLowerCase();

    for (auto& entry : blacklist)
        if (lower.contains (entry.toLowerCase()))
            return true;

    return false;
}

juce::String QuorNotification::getSafeId() const
{
    // A cut returns the text unchanged when its separator is absent, so both slash styles are
    // handled in turn: "a/b\c" becomes "b\c", then "c".
    auto bare = notificationId.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false).trim();
    return (bare == "." || bare == "..") ? juce::String() : bare;
}

juce::Image QuorNotification::decodeImageText (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');

    // A missing dot gives -1, which this test rejects along with an empty count. Nine digits at
    // most keep the number far inside 64 bits.
    if (dot <= 0 || ! text.substring (0, dot).containsOnly ("0123456789") || dot > 9)
        return {};

    const auto declared = text.substring (0, dot).getLargeIntValue();
    // A character carries six bits: in "5.abcdef" six characters hold 36 / 8 = 4 bytes, so the
    // declared 5 is refused before anything is decoded.
    const auto available = (static_cast<juce::int64> (text.length() - dot - 1) * 6) / 8;

    if (declared <= 0 || declared > available || declared > maxPictureBytes)
        return {};

    juce::MemoryBlock bytes;
    if (! MemoryBlockText::decode (text, bytes) || bytes.isEmpty())
        return {};

    return loadImageFromMemory (bytes.getData(), bytes.getSize());
}
