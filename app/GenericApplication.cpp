#include "app/GenericApplication.h"

#include "app/DisplayEventHooks.h"
#include "app/GenericAppComponent.h"
#include "app/MorvaneAppComponent.h"
#include "app/QuorMainWindow.h"
#include "app/RepaintPacer.h"
#include "app/RestReport.h"
#include "app/SettingsFile.h"
#include "app/SharedAppObjects.h"
#include "document/BatchJob.h"
#include "document/CommandLine.h"
#include "frameworkinternals/base/FrameworkInternals.h"
#include "platform/AppFolders.h"
#include "platform/CrashHandler.h"
#include "platform/ProcessThreads.h"
#include "platform/SingleInstance.h"

#include <iostream>

GenericApplication* GenericApplication::instance = nullptr;
SingleInstance* GenericApplication::singleInstance = nullptr;
bool GenericApplication::installsCrashHandler = false;

namespace
{
/** How long the framework's timer thread may take to show up once asked for. */
constexpr int timerThreadWaitMs = 2000;

/** Posted after the controller's deferred start has started its first timer, so after the
    framework has asked the system for its timer thread: without that thread no timer ever
    fires, and the window would show nothing and wait forever.
*/
struct TimerThreadCheck : public juce::CallbackMessage
{
    void messageCallback() override
    {
        // Should the framework's thread be found under no such name, a thread that the system lets
        // start shows the thread is no scarce thing here, and the start is asked for again.
        if (ProcessThreads::waitForOneNamed (FrameworkInternals::timerThreadName, timerThreadWaitMs))
            return;

        if (ProcessThreads::canStartOne())
        {
            juce::Timer::callPendingTimersSynchronously();
            return;
        }

        if (auto* app = GenericApplication::instance)
            app->cannotRun ("the system refused to start a thread it needs (is the number of processes limited?)");
    }
};

/** Posted once at the end of initialise: the first piece of the controller's deferred start. */
struct InitializeCompleteMessage : public juce::CallbackMessage
{
    void messageCallback() override
    {
        if (auto* controller = GenericAppComponent::instance)
            controller->initialiseComplete();

        (new TimerThreadCheck())->post();
    }
};
}

GenericApplication::GenericApplication()
{
    if (installsCrashHandler)
    {
        CrashHandler::Options options;
        options.reportFolder = AppFolders::getCrashDumpFolder();
        options.notifierCommand = juce::StringArray (NativePath::getExecutableFile().getFullPathName(), "--crash-report");
        CrashHandler::install (options);
    }

    instance = this;
}

GenericApplication::~GenericApplication()
{
    mainWindow.reset();

    if (instance == this)
        instance = nullptr;
}

void GenericApplication::initialise (const juce::String& line)
{
    commandLine = line;
    juce::Desktop::getInstance().setOrientationsEnabled (juce::Desktop::upright);

    mainWindow.reset();
    mainWindow = std::make_unique<QuorMainWindow>();
    // The window has opened the display: from here on an event is handled once Xlib holds it,
    // and the windows are painted when there is something to paint (their own timers would
    // wake the program at the display's rate for as long as it runs).
    if (handleDisplayEventsAsTheyArrive() && repaintPacer == nullptr)
        repaintPacer = std::make_unique<RepaintPacer>();

    // At rest once everything asked for is painted and nothing is about to change the window.
    restReport.reset();
    restReport = std::make_unique<RestReport> ([this]
    {
        return (repaintPacer == nullptr || ! repaintPacer->isPacing())
            && (mainWindow == nullptr || ! mainWindow->isWaitingForModifierKeys())
            && (mainComponent == nullptr || isWorkspaceAtRest (*mainComponent));
    });

    if (mainComponent != nullptr)
        mainWindow->setName (mainComponent->getApplicationName());

    if (singleInstance != nullptr)
    {
        singleInstance->startListening ([] (const juce::String& text)
        {
            juce::MessageManager::callAsync ([text]
            {
                if (auto* app = GenericApplication::instance)
                    app->anotherInstanceStarted (text);
            });
        });

        // The window runs all the same; only a later launch cannot hand it anything. Where the
        // system refuses threads the window cannot run at all, and says that alone.
        if (const auto& problem = singleInstance->getListenProblem(); problem.isNotEmpty() && ProcessThreads::canStartOne())
        {
            const auto said = "morvane: " + BatchJob::escapeForOneLine (problem);
            std::cerr << said << std::endl;
            juce::Logger::writeToLog (said);
        }
    }

    handleCommandLine (line);

    // Shown only now that it is built and a picture named at start is open, with that first
    // frame on it from the moment it appears.
    mainWindow->showPainted();
    (new InitializeCompleteMessage())->post();
}

void GenericApplication::shutdown()
{
    if (singleInstance != nullptr)
        singleInstance->stopListening();

    if (mainComponent != nullptr)
    {
        mainComponent->setShuttingDown();
        mainComponent->stopPreviewRender();
        mainComponent->stopThumbnailWorker();

        if (auto* settings = mainComponent->getSettings())
            settings->saveIfNeeded();
    }

    restReport.reset();
    mainWindow.reset();
    mainComponent = nullptr;
    SharedAppObjects::destroy();
    repaintPacer.reset();
}

void GenericApplication::anotherInstanceStarted (const juce::String& line)
{
    // A second launch hands its command line over; a batch line never starts a job here.
    const auto request = CommandLine::parse (line);

    if (mainComponent == nullptr || request.kind != CommandLine::Request::Kind::openPicture
        || ! NativePath::isAbsolute (request.inputPath))
        return;

    if (const auto file = NativePath::resolve (request.inputPath); file != juce::File())
        mainComponent->openHandedOver (file);
}

void GenericApplication::handleCommandLine (const juce::String& line)
{
    const auto request = CommandLine::parse (line);

    if (mainComponent == nullptr || request.kind != CommandLine::Request::Kind::openPicture
        || ! CommandLine::namesSomething (request.inputPath))
        return;

    if (openPath (CommandLine::toFile (request.inputPath)))
        mainComponent->startTimer (GenericAppComponent::fitAfterOpeningId, 1500);
}

bool GenericApplication::openPath (const juce::File& file)
{
    return mainComponent->openDocumentFile (file);
}

void GenericApplication::cannotRun (const juce::String& reason)
{
    std::cerr << "morvane: the window cannot run: " << reason.toStdString() << std::endl;
    setApplicationReturnValue (1);
    quit();
}

void GenericApplication::systemRequestedQuit()
{
    if (mainComponent == nullptr || mainComponent->requestQuit())
        quit();
}

void GenericApplication::suspended()
{
    isSuspended = true;
}

void GenericApplication::resumed()
{
    if (mainComponent != nullptr)
        mainComponent->resumeHook();

    isSuspended = false;
}

void GenericApplication::memoryWarningReceived()
{
    if (mainComponent != nullptr)
        mainComponent->applicationNotificationHook ("memoryWarning");
}

void GenericApplication::forwardFileList (const juce::StringArray& files)
{
    if (mainComponent != nullptr)
        mainComponent->fileListHook (juce::StringArray (files));
}

GenericAppComponent* GenericApplication::createMainComponent()
{
    if (mainComponent != nullptr)
        return mainComponent;

    return new GenericAppComponent();
}

juce::String GenericApplication::joinCommandLine (const juce::StringArray& args)
{
    juce::String line;

    for (const auto& arg : args)
        line << (arg.containsChar (' ') && ! arg.isQuotedString() ? arg.quoted ('"') : arg) << ' ';

    return line.trim();
}

GenericAppComponent* Morvane::createMainComponent()
{
    return new MorvaneAppComponent();
}

juce::JUCEApplicationBase* createApplicationInstance()
{
    return new Morvane();
}
