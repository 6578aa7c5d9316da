/*
 * Reads a web answer into memory piece by piece. The size cap is tested twice, against the
 * announced length and again while reading, and ok is set by the final length comparison.
 */
#include "online/HttpFetch.h"

#include "online/MakerServer.h"

namespace HttpFetch
{
Result get (const juce::URL& url, int timeoutMs, juce::int64 maxBytes, const juce::String& extraHeaders)
{
    Result result;

    if (! MakerServer::isWebAddress (url.toString (true)))
        return result;

    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (timeoutMs)
                             .withStatusCode (&result.statusCode)
                             .withNumRedirectsToFollow (0)
                             .withExtraHeaders (extraHeaders);

    auto stream = url.createInputStream (options);

    if (stream == nullptr || result.statusCode != 200)
        return result;

    // An unannounced length is -1 and passes this test, so the loop has to enforce the cap itself.
    const auto declared = stream->getTotalLength();
    if (declared > maxBytes)
        return result;

    juce::MemoryOutputStream out (result.body, false);
    char buffer[8192];

    for (;;)
    {
        const auto n = stream->read (buffer, sizeof (buffer));
        if (n <= 0)
            break;

        if (out.getPosition() + n > maxBytes)
            return {};

        out.write (buffer, static_cast<size_t> (n));
    }

    // The stream over-allocates its block while writing; flush trims it to the bytes written,
    // which the size comparison needs.
    out.flush();
    result.ok = declared < 0 || result.body.getSize() == static_cast<size_t> (declared);
    return result;
}
}
