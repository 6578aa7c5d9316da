/*
 * Passes web and mail addresses to xdg-open through a swappable launcher, after an address check
 * that stops everything else before the launcher is called.
 */
#include "online/ExternalOpener.h"

#include "online/MakerServer.h"
#include "platform/LaunchedPrograms.h"

namespace ExternalOpener
{
bool startProcess (const juce::StringArray& arguments)
{
    return LaunchedPrograms::start (arguments);
}

bool isOpenableAddress (const juce::String& address)
{
    // "mailto:" alone is seven characters, so a scheme with nothing after it is refused.
    return MakerServer::isWebAddress (address)
        || (address.startsWithIgnoreCase ("mailto:") && address.length() > 7
            && ! address.containsAnyOf ("\r\n"));
}

bool openAddress (const juce::String& address, const Launcher& launcher)
{
    if (! isOpenableAddress (address) || launcher == nullptr)
        return false;

    return launcher (juce::StringArray { "xdg-open", address });
}
}
