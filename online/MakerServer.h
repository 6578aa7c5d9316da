#pragma once

#include <juce_core/juce_core.h>

/** Where the maker's web server is and how long a request may take.

    The address is a setting ("makerServerAddress") so that a test or an installation can point
    the program at another server; only http and https addresses are accepted, anything else
    falls back to the default.
*/
struct MakerServer
{
    /** The default address of the maker's web server. */
    static constexpr const char* defaultAddress = "https://www.quorbix.com/";

    /** The key of the address in the settings file. */
    static constexpr const char* settingKey = "makerServerAddress";

    juce::String address { defaultAddress };   ///< always ends with "/"
    int timeoutMs = 10000;                     ///< connection time-out of every request

    /** Reads the address from the settings (the default when missing or not http/https). */
    static MakerServer fromSettings (const juce::PropertySet* settings);

    /** A server at `address` (the default when it is not http/https). */
    static MakerServer at (const juce::String& address, int timeoutMs = 10000);

    /** The address of a path on the server ("notify/WinOS.quorNotification"). */
    juce::URL urlFor (const juce::String& path) const;

    /** True for an address that may be opened or fetched: http or https with a host. */
    static bool isWebAddress (const juce::String& address);
};
