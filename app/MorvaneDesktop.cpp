#include "app/MorvaneDesktop.h"

#include "app/GenericApplication.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "document/BatchJob.h"
#include "frameworkinternals/base/FrameworkInternals.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "platform/AppFolders.h"
#include "platform/FrameworkReadings.h"
#include "platform/LogFile.h"
#include "platform/NativePath.h"
#include "platform/SingleInstance.h"
#include "widgets/ApplicationLoop.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

/** The display the framework connects to. */
juce::String displayName()
{
    const auto name = NativePath::environment ("DISPLAY");
    return name.isNotEmpty() ? name : FrameworkInternals::displayWhenUnset;
}

/** True when a connection to the display can be made the way the framework makes it. The
    framework itself goes on without one and fails on a null display later, so the program asks
    first. */
bool canOpenDisplay()
{
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    const auto openDisplay = FrameworkInternals::xlib<OpenDisplay> ("XOpenDisplay");
    const auto closeDisplay = FrameworkInternals::xlib<CloseDisplay> ("XCloseDisplay");

    if (openDisplay == nullptr || closeDisplay == nullptr)
        return false;

    const auto name = displayName();

    for (int attempt = 0; attempt < FrameworkInternals::displayOpenAttempts; ++attempt)
    {
        if (auto* display = openDisplay (NativePath::toBytes (name).c_str()))
        {
            closeDisplay (display);
            return true;
        }
    }

    return false;
}

/** Says on one line that the window cannot start. */
int reportNoDisplay()
{
    const auto set = NativePath::environment ("DISPLAY").isNotEmpty();
    std::cerr << "morvane: cannot open display " << displayName().quoted().toStdString()
              << (set ? "" : " (DISPLAY is not set)") << ": the window needs a display" << std::endl;
    return 1;
}

/** Where the framework logger's lines go (the preview render's timing lines): they are for
    whoever looks into the program, not for the user's terminal. They go to the file that
    $MORVANE_LOG names (an absolute path, under its own bytes), else nowhere. */
class DiagnosticsLogger : public juce::Logger
{
public:
    DiagnosticsLogger()
    {
        const auto path = NativePath::environment ("MORVANE_LOG");

        if (NativePath::isAbsolute (path))
            file = std::make_unique<LogFile> (NativePath::resolve (path), "Morvane");
    }

    void logMessage (const juce::String& message) override
    {
        if (file != nullptr)
            file->logMessage (message);
    }

private:
    std::unique_ptr<LogFile> file;
};

/** The running instance has its own current folder: a path is handed over (and given to the
    framework, which must not read this folder's name) as the absolute file it names here. A
    path that names no file through a ".." is handed over as nothing.
*/
juce::String absoluteArgument (const juce::String& argument)
{
    if (argument.startsWithChar ('-') || argument.isEmpty() || NativePath::isAbsolute (argument))
        return argument;

    const auto file = NativePath::resolve (argument);
    return file != juce::File() ? file.getFullPathName() : juce::String();
}

/** Runs the application the framework's way (its arguments, its start and shutdown), with the
    program's own loop at the top level, and Ctrl+C, SIGTERM and SIGHUP taken as a quit from the
    framework's start to the end of the process. */
int runApplication (int argc, const char* const* argv)
{
    return FrameworkInternals::runApplication (argc, argv, [] { ApplicationLoop::endOnSignals(); },
                                               [] { ApplicationLoop::runUntilQuit(); });
}

/** The box a crashed process asks for: a process of its own, started by the crash handler. */
int showCrashReportBox()
{
    FrameworkInternals::keepWindowSystemLibrariesLoaded();
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Exception",
                                            "The Application has encountered an error and will now close.");
    return 0;
}
}

int runMorvaneDesktop (int argc, char* argv[], const InsteadOfAWindow& instead)
{
    // The arguments as text, their bytes kept where they are not UTF-8, and relative paths made
    // absolute while the current folder is the one they were given in.
    juce::StringArray args, handedOver;

    for (int i = 1; i < argc; ++i)
    {
        args.add (NativePath::toText (argv[i]));
        handedOver.add (absoluteArgument (args[args.size() - 1]));
    }

    // The programs this one starts, the framework's own among them, see the folders it reads.
    AppFolders::unsetIgnoredVariables();

    // From here on the framework may read the current folder and the font folders by itself.
    FrameworkReadings::settle();

    // The framework gets the same text: it would take each argument for UTF-8 whatever its bytes.
    std::vector<std::string> frameworkArguments { NativePath::toText (argc > 0 ? argv[0] : nullptr).toStdString() };

    for (const auto& arg : handedOver)
        frameworkArguments.push_back (arg.toStdString());

    std::vector<const char*> frameworkArgv;

    for (const auto& argument : frameworkArguments)
        frameworkArgv.push_back (argument.c_str());

    frameworkArgv.push_back (nullptr);

    if (args.size() == 2 && args[0] == "--crash-report")
        return canOpenDisplay() ? showCrashReportBox() : reportNoDisplay();

    SingleInstance singleInstance (NativePath::child (AppFolders::getApplicationFolder(), "Morvane.lock"),
                                   AppFolders::getSocketFile());

    const auto sayInstead = [&]
    {
        std::cerr << instead.line.toStdString() << std::endl;
        return instead.exitStatus;
    };

    if (! singleInstance.acquire())
    {
        // The running instance never acts on a "-r" line: this launch says what it would say
        // without a window.
        if (instead.line.isNotEmpty())
            return sayInstead();

        if (const auto error = singleInstance.getLockError(); error != 0)
        {
            std::cerr << "morvane: cannot lock " << BatchJob::escapeForOneLine (singleInstance.getLockFile().getFullPathName())
                      << ": " << std::strerror (error) << std::endl;
            return 1;
        }

        if (singleInstance.handOver (GenericApplication::joinCommandLine (handedOver)))
            return 0;

        std::cerr << "morvane: another instance holds the lock but cannot be reached" << std::endl;
        return 1;
    }

    if (! canOpenDisplay())
        return instead.line.isNotEmpty() ? sayInstead() : reportNoDisplay();

    // No other instance runs: what a killed run left in the picture cache can go.
    AppFolders::removeStalePictureCache();

    FrameworkInternals::keepWindowSystemLibrariesLoaded();
    registerEmbeddedImages();

    // The first start installs the built-in styles: their thumbnails must be known before that.
    setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail);

    GenericApplication::singleInstance = &singleInstance;
    GenericApplication::installsCrashHandler = true;
    juce::JUCEApplicationBase::createInstance = &createApplicationInstance;

    DiagnosticsLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    const int result = runApplication (argc, frameworkArgv.data());
    juce::Logger::setCurrentLogger (nullptr);
    GenericApplication::singleInstance = nullptr;
    return result;
}
