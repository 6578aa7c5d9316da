// morvane-host-scripted: the plug-in host mode end to end, with the host's side played by
// FakeHost. Built with the tests, never installed.
//
//   morvane-host-scripted --write-host <layout> [--mask] [--state]
//                                                          writes the host's exchange files
//   morvane-host-scripted --run <apply|quit>                 runs the window inside the host
//   morvane-host-scripted --check-host <layout> [--mask]   checks what was written back
//
// The files are those of the per-user data folder (~/.config of HOME). Layouts: grey8, rgb8,
// grey16, rgb16.
//
// --run starts the test product as the far end of a host plug-in (kind 2) and drives its window
// as a user would: once the host's picture is painted it clicks the toolbar's randomise button,
// waits for the new painting, closes the window (the framework's quit request) and answers the
// question "Quit or Apply?" with the button named. An alert saying that the host's files cannot
// be used is answered with its OK button. The exit status is the program's own (0 after Apply or
// Quit, 174 when the exchange failed); 1 when the run got stuck, 2 for a wrong command line or no
// display.
//
// --check-host exits 0 when the image file holds the painted picture in the host's layout (the
// pixels the selection leaves out with the host's own samples, those on its soft edge changed no
// more than the selection lets the painting through, the painted ones changed), the
// application's name and an effect state, and the done file says 32; 1 otherwise.

#include "app/GenericApplication.h"
#include "app/MorvaneDesktop.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "layers/BuiltInStyles.h"
#include "product/TestProduct.h"
#include "support/FakeHost.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwPluginAlertComponent.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace
{
juce::String answer;

void say (const juce::String& line)
{
    std::cout << "morvane-host-scripted: " << line.toStdString() << std::endl;
}

juce::File exchangeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

/** The test product inside a host plug-in of kind 2, quitting the program for real. */
class HostedProduct : public TestProduct
{
public:
    HostedProduct()
    {
        setHostKind (2);
        quitsForHost = true;
    }

    bool usesNotifications() override { return false; }
    bool usesRecommendedApps() override { return false; }
};

template <class T>
T* findShown (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child); found != nullptr && child->getName() == name)
            return found;

        if (auto* found = findShown<T> (*child, name))
            return found;
    }

    return nullptr;
}

/** Watches the program's end once the question is answered: a program that is still running a
    minute later is stuck. It then says what the message thread last saw and, where gdb is
    installed, where every thread stands, and ends the run with status 1, so that a hang shows as
    a failure with its cause rather than as the test's time-out.
*/
class EndWatch
{
public:
    ~EndWatch()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            ended = true;
        }
        changed.notify_all();

        if (watcher.joinable())
            watcher.join();
    }

    void start()
    {
        watcher = std::thread ([this]
        {
            {
                std::unique_lock<std::mutex> sl (lock);

                if (changed.wait_for (sl, std::chrono::minutes (1), [this] { return ended; }))
                    return;
            }

            const auto sinceTick = juce::Time::getMillisecondCounter() - lastTick.load();
            say ("FAILED: the program has not ended a minute after the answer; the message thread last ran "
                 + juce::String (sinceTick) + " ms ago and saw " + juce::String (lastSeen.load())
                 + (juce::MessageManager::getInstance()->hasStopMessageBeenSent() ? "; the quit was asked for" : ""));
            const auto command = "command -v gdb >/dev/null && gdb -p " + juce::String (getpid())
                               + " -batch -ex 'thread apply all bt' 2>&1 | grep -v '^\\[New LWP'";
            [[maybe_unused]] const int status = std::system (command.toRawUTF8());
            std::_Exit (1);
        });
    }

    /** What the message thread saw on its last turn (see HostScriptedApplication::observeEnd). */
    std::atomic<juce::uint32> lastTick { 0 };
    std::atomic<const char*> lastSeen { "nothing yet" };

private:
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    std::thread watcher;
};

/** The application with a driver in place of the user. */
class HostScriptedApplication : public GenericApplication,
                                private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Morvane"; }

    GenericAppComponent* createMainComponent() override
    {
        if (auto* existing = getMainComponent())
            return existing;

        return new HostedProduct();   // the window owns it
    }

    void handleCommandLine (const juce::String&) override {}

    void initialise (const juce::String& line) override
    {
        GenericApplication::initialise (line);
        started = juce::Time::getMillisecondCounter();
        startTimer (20);
    }

    void shutdown() override
    {
        endWatch.lastSeen = "the shutdown";
        stopTimer();
        GenericApplication::shutdown();
    }

private:
    enum class Stage { waitForPicture, waitForPainting, answerQuestion, done };

    void timerCallback() override
    {
        auto* controller = getMainComponent();

        if (stage == Stage::done)
        {
            observeEnd (controller);
            return;
        }

        if (controller == nullptr)
            return;

        if (juce::Time::getMillisecondCounter() - started > 120000)
        {
            say ("FAILED: stuck waiting at stage " + juce::String ((int) stage));
            stage = Stage::done;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        // The host's files could not be used: the user reads the alert and presses OK.
        if (auto* alert = findShown<KwAlertComponent> (*controller, "hostExchangeAlert"))
        {
            if (! alert->getAnimator().isAnimating (alert) && ! alert->isDismissing())
            {
                say ("the alert says: the host's files cannot be used; OK is pressed");
                alert->getDoneButton()->triggerClick();
            }

            return;
        }

        const bool idle = ! controller->isBusy() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;

        switch (stage)
        {
            case Stage::waitForPicture:
                if (idle && controller->getFullSizePicture() != nullptr)
                {
                    if (auto* randomize = findShown<juce::Button> (*controller, "randomizeButton"))
                    {
                        say ("the host's picture is painted; the randomise button is clicked");
                        randomize->triggerClick();
                        stage = Stage::waitForPainting;
                    }
                }
                break;

            case Stage::waitForPainting:
                if (idle)
                {
                    say ("the window is closed");
                    systemRequestedQuit();
                    stage = Stage::answerQuestion;
                }
                break;

            case Stage::answerQuestion:
                if (auto* question = findShown<KwPluginAlertComponent> (*controller, "pluginQuitAlert");
                    question != nullptr && ! question->getAnimator().isAnimating (question) && ! question->isDismissing())
                {
                    say ("\"" + answer + "\" is pressed in \"Quit or Apply?\"");
                    (answer == "quit" ? question->getQuitButton() : question->getApplyButton())->triggerClick();
                    stage = Stage::done;
                    endWatch.start();
                }
                break;

            case Stage::done:
                break;
        }
    }

    /** Notes, for the end watch, what the program is doing after the answer. */
    void observeEnd (GenericAppComponent* controller)
    {
        const char* seen = "no window";

        if (controller != nullptr)
        {
            if (findShown<KwAlertComponent> (*controller, "hostExchangeAlert") != nullptr || findShown<KwAlertComponent> (*controller, "fileErrorAlert") != nullptr)
                seen = "an alert";
            else if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
                seen = "a modal component";
            else if (controller->isBusy())
                seen = "the window busy";
            else if (exchangeFolder().getChildFile (".QuorData.dat").existsAsFile())
                seen = "the done file written, the window idle";
            else
                seen = "no done file, the window idle";
        }

        endWatch.lastSeen = seen;
        endWatch.lastTick = juce::Time::getMillisecondCounter();
    }

    Stage stage = Stage::waitForPicture;
    juce::uint32 started = 0;
    EndWatch endWatch;
};

juce::JUCEApplicationBase* createHostScriptedApplication()
{
    return new HostScriptedApplication();
}

bool parseLayout (const juce::String& name, FakeHost::Picture& picture)
{
    for (auto layout : { FakeHost::Layout::grey8, FakeHost::Layout::rgb8, FakeHost::Layout::grey16, FakeHost::Layout::rgb16 })
    {
        if (name == FakeHost::nameOf (layout))
        {
            picture.layout = layout;
            return true;
        }
    }

    return false;
}

int checkWriteBack (const FakeHost::Picture& host)
{
    const auto back = FakeHost::read (exchangeFolder());
    juce::StringArray problems;

    if (! back.imageRead)                          problems.add ("the image file does not read whole");
    if (back.applicationName != "Morvane")         problems.add ("application name " + back.applicationName.quoted());
    if (! back.effectState.contains ("EffectName")) problems.add ("no effect name in the state");
    if (! back.doneFile || back.doneValue != 32)   problems.add ("no done file saying 32");

    if (problems.isEmpty() && (int) back.block.size() != FakeHost::rowBytesOf (host) * host.height)
        problems.add ("a block of " + juce::String ((int) back.block.size()) + " bytes");

    if (problems.isEmpty())
    {
        const auto original = FakeHost::pixelBlock (host);
        const bool wide = FakeHost::sampleBytes (host.layout) == 2;
        const int fullScale = wide ? 32768 : 255, level = wide ? 129 : 1;
        int keptWrong = 0, painted = 0, selected = 0, overPainted = 0;

        for (int y = 0; y < host.height; ++y)
            for (int x = 0; x < host.width; ++x)
                for (int plane = 0; plane < FakeHost::planesOf (host.layout); ++plane)
                {
                    const int written = FakeHost::sampleAt (back.block, host, x, y, plane);
                    const int own = FakeHost::sampleAt (original, host, x, y, plane);
                    const int mask = FakeHost::maskValue (host, x, y);

                    if (mask == 0)
                    {
                        keptWrong += written == own ? 0 : 1;
                        continue;
                    }

                    ++selected;
                    painted += written == own ? 0 : 1;

                    // Partly selected: the painting shows only as far as the selection reaches
                    // (within the rounding of an 8-bit mix).
                    if (mask < 255)
                        overPainted += std::abs (written - own) > mask * fullScale / 255 + 2 * level ? 1 : 0;
                }

        if (keptWrong > 0)         problems.add (juce::String (keptWrong) + " samples outside the selection changed");
        if (overPainted > 0)       problems.add (juce::String (overPainted) + " samples on the selection's soft edge changed more than it selects them");
        if (painted < selected / 4) problems.add ("only " + juce::String (painted) + " of " + juce::String (selected) + " samples painted");
    }

    say (problems.isEmpty() ? "the host reads the painted picture back" : "FAILED: " + problems.joinIntoString ("; "));
    return problems.isEmpty() ? 0 : 1;
}
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    auto value = [&args] (const char* option) { return args[args.indexOf (option) + 1]; };
    FakeHost::Picture host;
    host.mask = args.contains ("--mask");

    if (args.contains ("--state"))
        host.state = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>overallStrength</key><string>0.5</string><key>EffectName</key><string>Morvane</string>"
                     "</dict></plist>\n";

    if (args.contains ("--write-host") || args.contains ("--check-host"))
    {
        const bool writing = args.contains ("--write-host");

        if (! parseLayout (value (writing ? "--write-host" : "--check-host"), host))
        {
            std::cerr << "morvane-host-scripted: unknown layout" << std::endl;
            return 2;
        }

        if (! writing)
            return checkWriteBack (host);

        const bool written = FakeHost::write (exchangeFolder(), host);
        say (written ? "the host's files are written" : "FAILED: the host's files could not be written");
        return written ? 0 : 1;
    }

    answer = value ("--run");

    if (answer != "apply" && answer != "quit")
    {
        std::cerr << "usage: morvane-host-scripted --write-host <layout> [--mask] | --run <apply|quit> "
                     "| --check-host <layout> [--mask]" << std::endl;
        return 2;
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "morvane-host-scripted: DISPLAY is not set: the window needs a display" << std::endl;
        return 2;
    }

    keepWindowSystemLibrariesLoaded();
    registerEmbeddedImages();
    setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail);

    juce::JUCEApplicationBase::createInstance = &createHostScriptedApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
