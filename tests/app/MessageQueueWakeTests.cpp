#include "app/MessageQueueWake.h"
#include "app/MorvaneDesktop.h"
#include "app/RepaintPacer.h"
#include "platform/NativePath.h"
#include "support/MessageLoop.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>
#include <optional>
#include "support/EventLoopInternal.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A component that counts its paints. */
struct CountingComponent : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::teal); ++paints; }
    int paints = 0;
};

/** A window that counts the close requests the window system sends it, and its paints and its
    content's. */
class CountingWindow : public juce::DocumentWindow
{
public:
    explicit CountingWindow (const juce::String& title)
        : DocumentWindow (title, juce::Colours::darkgrey, closeButton, true)
    {
        setUsingNativeTitleBar (true);
        content.setSize (240, 120);
        setContentNonOwned (&content, true);
        setTopLeftPosition (100, 100);
    }

    void closeButtonPressed() override { ++closeRequests; }

    CountingComponent content;
    int closeRequests = 0;
};

/** The display's events as the program has them, with the desktop checks' X11 probe (a client
    of its own) to act on the display and look at it. CTest runs these under an X server of
    their own (app_display_events), naming the probe; the program's suite run has neither and
    skips them. */
class DisplayEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        probe = X11Probe::find();

        if (probe.isEmpty())
            GTEST_SKIP() << "needs an X server and the X11 probe";

        // The window manager's atoms, which the framework only looks up when it opens the display.
        ASSERT_TRUE (runProbe ({ "prepare" }));
        // As the program starts its window: the display is opened (reading the displays), events
        // and requests are hooked, and a pacer paints the windows created from then on.
        keepWindowSystemLibrariesLoaded();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        rateBefore = juce::Desktop::getInstance().getDisplays().displays.getFirst().verticalFrequencyHz;
        const auto descriptorsBefore = juce::LinuxEventLoopInternal::getRegisteredFds().size();
        ASSERT_TRUE (handleDisplayEventsAsTheyArrive());
        descriptorsAdded = (int) juce::LinuxEventLoopInternal::getRegisteredFds().size() - (int) descriptorsBefore;
        pacer = std::make_unique<RepaintPacer>();
    }

    /** Runs the probe to its end while the message loop runs. */
    bool runProbe (const juce::StringArray& arguments) { return X11Probe::run (probe, arguments, gui != nullptr); }

    /** Shows the window and waits until it is on the display and painted. */
    void show (CountingWindow& window)
    {
        window.setVisible (true);
        ASSERT_TRUE (runProbe ({ "wait", window.getName(), "30000" }));
        ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return window.content.paints > 0; }, 30000));
    }

    juce::String probe;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::optional<double> rateBefore;
    int descriptorsAdded = 0;
    std::unique_ptr<RepaintPacer> pacer;
};
}

TEST_F (DisplayEvents, AnEventXlibReadWithAReplyIsHandledWithoutAnotherEvent)
{
    CountingWindow window ("Display events check");
    show (window);

    // Another client sends the close button's request and waits until the server has taken it
    // (the loop does not run meanwhile). The pointer's position is then asked for on the
    // framework's connection: Xlib reads the request along with the reply and keeps it in its
    // queue, leaving the socket empty. Nothing else comes from the server, so only the hook can
    // bring the request to the window.
    juce::ChildProcess close;
    ASSERT_TRUE (close.start (juce::StringArray (probe, "close", window.getName()), 0));
    ASSERT_TRUE (close.waitForProcessToFinish (60000) && close.getExitCode() == 0);
    [[maybe_unused]] const auto pointer = juce::Desktop::getMousePosition();

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.closeRequests > 0; }, 30000));
    EXPECT_EQ (window.closeRequests, 1);
}

TEST_F (DisplayEvents, ARequestLeftInXlibsBufferReachesTheDisplay)
{
    // A window without a title bar of its own to repaint: renaming it only asks the display to
    // change its title, and the framework does not flush Xlib's buffer after that.
    CountingComponent window;
    window.setName ("Display requests check");
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (runProbe ({ "wait", window.getName(), "30000" }));
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return window.paints > 0 && ! pacer->isPacing(); }, 30000));

    window.setName ("Display requests check, renamed");
    EXPECT_TRUE (runProbe ({ "wait", window.getName(), "30000" }));
}

TEST_F (DisplayEvents, ThePacerPaintsWhatIsAskedAndThenRests)
{
    CountingWindow window ("Paced window check");
    show (window);
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ! pacer->isPacing(); }, 30000)) << "nothing left to paint";

    // A repaint asked of a component inside the window is painted; then the pacer stops.
    const int before = window.content.paints;
    window.content.repaint();
    EXPECT_TRUE (pacer->isPacing());
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.content.paints > before && ! pacer->isPacing(); }, 30000));

    // A window that comes later is painted too (the pacer learns of it from the display).
    CountingWindow later ("Paced window check, later");
    show (later);

    pacer.reset();
    EXPECT_EQ (juce::Desktop::getInstance().getDisplays().displays.getFirst().verticalFrequencyHz, rateBefore)
        << "the framework's windows have their timers again";
}

TEST_F (DisplayEvents, TheLoopWatchesNoDescriptorBesideTheFrameworksOwn)
{
    // The framework's loop gathers the callbacks of the descriptors it found ready into one list,
    // which a modal loop started from one of them (a dialog opened by a key) gathers into again.
    // With a descriptor of ours beside the message queue's and the display's, that list grew
    // inside the nested loop and was freed under the loop that had started it.
    EXPECT_EQ (descriptorsAdded, 0);
}
