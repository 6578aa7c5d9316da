#include "app/GenericApplication.h"

#include "app/GenericAppComponent.h"
#include "app/MorvaneAppComponent.h"
#include "app/QuorMainWindow.h"
#include "app/SettingsFile.h"
#include "app/SharedAppObjects.h"
#include "platform/AppFolders.h"
#include "platform/CrashHandler.h"
#include "platform/SingleInstance.h"

GenericApplication* GenericApplication::instance = nullptr;
SingleInstance* GenericApplication::singleInstance = nullptr;
bool GenericApplication::installsCrashHandler = false;

namespace
{
/** Posted once at the end of initialise: the first piece of the controller's deferred start. */
struct InitializeCompleteMessage : public juce::CallbackMessage
{
    void messageCallback() override
    {
        if (auto* controller = GenericAppComponent::instance)
            controller->initialiseComplete();
    }
};
}

GenericApplication::GenericApplication()
{
    if (installsCrashHandler)
    {
        CrashHandler::Options options;
        options.reportFolder = AppFolders::getCrashDumpFolder();
        options.notifierCommand = juce::StringArray (
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "--crash-report");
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
    }

    handleCommandLine (line);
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

    mainWindow.reset();
    mainComponent = nullptr;
    SharedAppObjects::destroy();
}

juce::String GenericApplication::cleanPathText (const juce::String& text)
{
    auto result = text;

    if (result.startsWithChar ('"'))
    {
        while (result.startsWithChar ('"'))
            result = result.substring (1);

        while (result.startsWithChar ('\\'))
            result = result.substring (1);
    }

    if (result.endsWithChar ('"'))
        result = result.dropLastCharacters (1);

    return result;
}

void GenericApplication::anotherInstanceStarted (const juce::String& line)
{
    if (line.isEmpty() || mainComponent == nullptr)
        return;

    const auto path = cleanPathText (line);
    const auto projectSuffix = "." + mainComponent->getProjectExtension();

    if (! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);

    if (path.endsWithIgnoreCase (".mvd") || path.endsWithIgnoreCase (".mvt") || path.endsWithIgnoreCase (projectSuffix))
        mainComponent->openProjectFile (file);
    else if (file.existsAsFile())
        mainComponent->openImage (file, true);
}

void GenericApplication::handleCommandLine (const juce::String& line)
{
    if (mainComponent == nullptr || line.trimStart().startsWith ("-r"))
        return;

    const auto path = cleanPathText (line.trim());

    if (path.isEmpty())
        return;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (file.existsAsFile())
    {
        if (mainComponent->openImage (file, true))
            mainComponent->startTimer (8200, 1500);
    }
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
