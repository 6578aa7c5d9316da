#include "online/ExternalOpener.h"

#include "online/MakerServer.h"

namespace ExternalOpener
{
bool startProcess (const juce::StringArray& arguments)
{
    // The child is left to run on its own; ChildProcess does not end it when destroyed.
    juce::ChildProcess process;
    return process.start (arguments, 0);
}

bool isOpenableAddress (const juce::String& address)
{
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
