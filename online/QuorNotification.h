#pragma once

#include <juce_graphics/juce_graphics.h>

class KwPropertySet;

/** One notification from the maker: a picture that opens a web page when clicked.

    Everything in it comes from the maker's server or from reminder files and is outside input:
    addresses are opened only when they are http or https, the picture's declared byte count is
    checked against its text, and the identity is reduced to a bare name before it names a file.
    A notification is plain data; a worker may fill one that nothing else touches meanwhile.
*/
struct QuorNotification
{
    juce::String notificationUrl, notificationId, imageUrl, navigateToUrl, productId, blacklistText;
    juce::StringArray blacklist;
    juce::Image image;

    /** Reads the notification file's plist text: "notificationID", "imageURL", "navigateToURL"
        and "blacklist" (comma separated, each part trimmed). Text that does not parse leaves the
        notification as it was. @returns true when it parsed */
    bool readNotificationFile (const juce::String& plistText);

    /** Reads a reminder's property set ("notificationID", "image", "imageURL", "navigateToURL",
        "notificationURL", "blacklist", "productID"). */
    void loadFromProperties (const KwPropertySet& set);

    /** True when the lower-case bundle identifier contains a lower-case blacklist entry. */
    bool isBlacklisted (const juce::String& bundleIdentifier) const;

    /** True when the picture can be shown. */
    bool hasPicture() const { return image.isValid() && (image.getWidth() > 0 || image.getHeight() > 0); }

    /** The identity as a bare file name (no separators, no ".."); empty when nothing is left. */
    juce::String getSafeId() const;

    /** Decodes the framework's memory-block text ("count.characters") of a picture file.
        A count that is negative, not a number, or larger than the characters can hold gives a
        null picture; so do bytes that no picture format reads. */
    static juce::Image decodeImageText (const juce::String& text);

    /** Largest picture file accepted from the server or a reminder (bytes). */
    static constexpr int maxPictureBytes = 16 * 1024 * 1024;
};
