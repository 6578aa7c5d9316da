#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class GenericAppComponent;
class QuorMainWindow;
class RepaintPacer;
class RestReport;
class SingleInstance;

/** The family's application class: start-up up to the message loop, the hand-over of a second
    launch's command line, the quit path and an orderly shutdown. Message thread.
*/
class GenericApplication : public juce::JUCEApplication
{
public:
    /** The one application object, or null. */
    static GenericApplication* instance;

    /** Installs the crash handler (when wanted) and sets instance. */
    GenericApplication();

    /** Deletes the main window when shutdown has not, and clears instance. */
    ~GenericApplication() override;

    const juce::String getApplicationName() override { return "GenericApp"; }
    const juce::String getApplicationVersion() override { return "1.38"; }

    /** One instance per user is kept by the program's own lock and socket (SingleInstance),
        before this object exists, so the framework's own check (a lock shared by all users and
        no hand-over on this system) stays off.
    */
    bool moreThanOneInstanceAllowed() override { return true; }

    /** Keeps the command line, creates the main window, names it, handles the command line and
        posts the start-up completion message.
    */
    void initialise (const juce::String& commandLine) override;

    /** Stops the preview render and the thumbnail worker, saves the settings, deletes the main
        window (and with it the controller), then the shared objects.
    */
    void shutdown() override;

    /** Opens the project or picture a second launch named, over changed work once "Save
        changes?" is answered (GenericAppComponent::openHandedOver); a "-r" line is never run here.
    */
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Quits when the controller agrees (or there is none). */
    void systemRequestedQuit() override;

    /** Says on one line of the standard error stream that the window cannot run, and why, then
        quits with exit status 1 (nothing is asked: this happens at start, before any work).
    */
    void cannotRun (const juce::String& reason);

    void suspended() override;
    void resumed() override;
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override;

    /** Hands the file list to the controller's file-list hook. */
    void forwardFileList (const juce::StringArray& files);

    /** The controller to put into the main window: the one already set, else a new one. */
    virtual GenericAppComponent* createMainComponent();

    GenericAppComponent* getMainComponent() const noexcept { return mainComponent; }
    void setMainComponent (GenericAppComponent* component) noexcept { mainComponent = component; }
    QuorMainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    const juce::String& getCommandLine() const noexcept { return commandLine; }

    /** Opens what a plain command line names: an existing file opens as a picture. A "-r" line
        (its job runs without a window, before any application object) is ignored.
    */
    virtual void handleCommandLine (const juce::String& commandLine);

    /** Opens file at once as a project (by its suffix) or a picture
        (GenericAppComponent::openDocumentFile); false when nothing was opened. */
    bool openPath (const juce::File& file);

    /** The single-instance guard of this process, whose listener the application starts in
        initialise and stops in shutdown; null when there is none (tests).
    */
    static SingleInstance* singleInstance;

    /** Whether the constructor installs the crash handler (the program sets it; tests do not). */
    static bool installsCrashHandler;

    /** The command line of the paths in args, quoted where they hold spaces, as the framework
        reports it.
    */
    static juce::String joinCommandLine (const juce::StringArray& args);

private:
    juce::String commandLine;
    std::unique_ptr<RepaintPacer> repaintPacer;
    std::unique_ptr<RestReport> restReport;   ///< answers SIGUSR1 once the window is at rest
    std::unique_ptr<QuorMainWindow> mainWindow;
    GenericAppComponent* mainComponent = nullptr;
    bool isSuspended = false;
};

/** The product's application: its name and its controller. */
class Morvane : public GenericApplication
{
public:
    const juce::String getApplicationName() override { return "Morvane"; }
    GenericAppComponent* createMainComponent() override;
};

/** The factory the program entry installs. */
juce::JUCEApplicationBase* createApplicationInstance();
