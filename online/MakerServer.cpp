/*
 * Checks and normalises the server address and builds request URLs from it.
 */
#include "online/MakerServer.h"

bool MakerServer::isWebAddress (const juce::String& address)
{
    const auto lower = address.trim().toLowerCase();
    const bool scheme = lower.startsWith ("http://") || lower.startsWith ("https://");
    return scheme && juce::URL (address.trim()).getDomain().isNotEmpty();
}

MakerServer MakerServer::at (const juce::String& address, int timeoutMs)
{
    MakerServer server;
    // Zero or a negative time-out becomes 10000 ms.
    server.timeoutMs = timeoutMs > 0 ? timeoutMs : 10000;

    if (isWebAddress (address))
        server.address = address.trim();

    // urlFor() joins by plain concatenation, so the address must end in a slash; urlFor() strips
    // leading ones from the path to avoid doubling it.
    if (! server.address.endsWithChar ('/'))
        server.address << "/";

    return server;
}

MakerServer MakerServer::fromSettings (const juce::PropertySet* settings)
{
    return at (settings != nullptr ? settings->getValue (settingKey, defaultAddress) : juce::String (defaultAddress));
}

juce::URL MakerServer::urlFor (const juce::String& path) const
{
    return juce::URL (address + path.trimCharactersAtStart ("/"));
}
