#pragma once

#include <juce_core/juce_core.h>

/** One blocking GET request, for worker threads only.

    Answers are outside input: only http and https addresses are fetched, the body is capped,
    and anything but a complete 200 answer counts as a failure (the network being down).
*/
namespace HttpFetch
{
    struct Result
    {
        bool ok = false;          ///< a 200 answer read completely within the cap
        int statusCode = 0;
        juce::MemoryBlock body;
    };

    /** Fetches `url` with GET.
        @param timeoutMs     connection time-out (also the read time-out)
        @param maxBytes      an answer longer than this is a failure
        @param extraHeaders  extra request header lines ("Name: value", CR LF separated)
    */
    Result get (const juce::URL& url, int timeoutMs, juce::int64 maxBytes,
                const juce::String& extraHeaders = {});
}
