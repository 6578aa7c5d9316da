#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens web pages and mail links in the user's own programs through "xdg-open", started with
    an argument array (never through a shell).

    Addresses come partly from outside (a notification names the page it opens), so only http,
    https and mailto addresses are handed on.
*/
namespace ExternalOpener
{
    /** Starts a program from its arguments; true when it started. Tests swap it. */
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;

    /** The launcher used by default: LaunchedPrograms::start with the array, whose arguments
        reach the program as the bytes they stand for (NativePath). Message thread.
    */
    bool startProcess (const juce::StringArray& arguments);

    /** True for http, https and mailto addresses. */
    bool isOpenableAddress (const juce::String& address);

    /** Opens the address with "xdg-open". @returns false when it is refused or did not start */
    bool openAddress (const juce::String& address, const Launcher& launcher = startProcess);
}
