#pragma once

// Included by the sources of frameworkinternals/ alone: the build gives them the framework version
// they were written against (MORVANE_FRAMEWORK_VERSION in the top-level CMakeLists.txt), and their
// compilation stops on the framework headers of any other version.

#include <juce_core/juce_core.h>

#if ! defined (MORVANE_FRAMEWORK_MAJOR) || ! defined (MORVANE_FRAMEWORK_MINOR) || ! defined (MORVANE_FRAMEWORK_BUILD)
 #error "frameworkinternals/ is built without the framework version it was written against (MORVANE_FRAMEWORK_VERSION)"
#endif

namespace FrameworkInternals
{
    /** Instantiated as FrameworkInternals::Found<the headers' version>::WrittenFor<the version the
        seam was written against>, both named in the compiler's message when they differ. */
    template <int foundMajor, int foundMinor, int foundBuild>
    struct Found
    {
        template <int major, int minor, int build>
        struct WrittenFor
        {
            static_assert (foundMajor == major && foundMinor == minor && foundBuild == build,
                           "The framework's headers (Found<...>) are not of the version frameworkinternals/ was written "
                           "against (WrittenFor<...>, MORVANE_FRAMEWORK_VERSION in the top-level CMakeLists.txt): review "
                           "every entry of frameworkinternals/ against the framework's sources named there");
            static constexpr bool checked = true;
        };
    };

    static_assert (Found<JUCE_MAJOR_VERSION, JUCE_MINOR_VERSION, JUCE_BUILDNUMBER>
                       ::WrittenFor<MORVANE_FRAMEWORK_MAJOR, MORVANE_FRAMEWORK_MINOR, MORVANE_FRAMEWORK_BUILD>::checked);
}
