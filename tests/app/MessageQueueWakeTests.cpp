#include "app/MessageQueueWake.h"
#include "app/MorvaneDesktop.h"
#include "platform/NativePath.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A window that counts the close requests the window system sends it, and its paints. */
class CountingWindow : public juce::DocumentWindow
{
public:
    explicit CountingWindow (const juce::String& title)
        : DocumentWindow (title, juce::Colours::darkgrey, closeButton, true)
    {
        setUsingNativeTitleBar (true);
        setBounds (100, 100, 240, 120);
    }

    void closeButtonPressed() override { ++closeRequests; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); ++paints; }

    int closeRequests = 0;
    int paints = 0;
};

/** Runs the desktop checks' X11 probe (its own connection to the display) to its end. */
bool runProbe (const juce::String& probe, const juce::StringArray& arguments)
{
    juce::StringArray command (probe);
    command.addArray (arguments);
    juce::ChildProcess process;
    return process.start (command, 0) && process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
}
}

// CTest runs this under an X server of its own (app_display_events), naming the probe; the
// program's suite run has neither and skips it.
TEST (DisplayEvents, AnEventXlibReadWithAReplyIsHandledWithoutAnotherEvent)
{
    const auto probe = NativePath::environment ("MORVANE_X11_PROBE");

    if (NativePath::environment ("DISPLAY").isEmpty() || probe.isEmpty())
        GTEST_SKIP() << "needs an X server and the X11 probe";

    // The window manager's atoms, which the framework only looks up when it opens the display.
    ASSERT_TRUE (runProbe (probe, { "prepare" }));

    keepWindowSystemLibrariesLoaded();   // as the program does
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::String title ("Display events check");
    CountingWindow window (title);
    window.setVisible (true);
    ASSERT_TRUE (runProbe (probe, { "wait", title, "30000" }));
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return window.paints > 0; }, 30000));
    ASSERT_TRUE (handleDisplayEventsAsTheyArrive());

    // Another client sends the close button's request and waits until the server has taken it.
    // The pointer's position is then asked for on the framework's connection: Xlib reads the
    // request along with the reply and keeps it in its queue, leaving the socket empty. Nothing
    // else comes from the server, so only the hook can bring the request to the window.
    ASSERT_TRUE (runProbe (probe, { "close", title }));
    [[maybe_unused]] const auto pointer = juce::Desktop::getMousePosition();

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.closeRequests > 0; }, 30000));
    EXPECT_EQ (window.closeRequests, 1);
}
