#include "frameworkinternals/base/FrameworkInternals.h"
#include "frameworkinternals/base/WrittenFor.h"

#include <juce_events/juce_events.h>
// The framework's header of its loop's internals has no include guard: this is its one include.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <memory>

#include <dlfcn.h>

namespace juce
{
// Defined by the framework's core module and read by its application class for its parameters.
extern int juce_argc;
extern const char* const* juce_argv;
}

namespace FrameworkInternals
{
std::vector<int> watchedDescriptors()
{
    return juce::LinuxEventLoopInternal::getRegisteredFds();
}

void callDescriptorCallback (int fd)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void* xlibEntryPoint (const char* name)
{
    // Never closed: the framework's own dlclose at quit then leaves the entry points handed out
    // valid, and a framework started again (as the tests do) finds the same library.
    static void* const library = ::dlopen (windowSystemLibraries[0], RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    return library != nullptr ? ::dlsym (library, name) : nullptr;
}

int runApplication (int argc, const char* const* argv, const std::function<void()>& frameworkStarted,
                    const std::function<void()>& loop)
{
    juce::juce_argc = argc;
    juce::juce_argv = argv;

    const juce::ScopedJuceInitialiser_GUI framework;

    if (frameworkStarted != nullptr)
        frameworkStarted();

    auto* const create = juce::JUCEApplicationBase::createInstance;
    const std::unique_ptr<juce::JUCEApplicationBase> application (create != nullptr ? create() : nullptr);

    if (application == nullptr)
        return 1;

    if (application->initialiseApp())
    {
        JUCE_TRY
        {
            loop();
        }
        JUCE_CATCH_EXCEPTION
    }

    return application->shutdownApp();
}
}
