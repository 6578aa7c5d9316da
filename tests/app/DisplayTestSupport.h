#pragma once

#include "app/DisplayEventHooks.h"
#include "app/RepaintPacer.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "support/MessageLoop.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// The app tests' suites that need a real display are named Display...: CTest runs them again
// under an X server of their own (app_display_events), naming the desktop checks' X11 probe.

/** A component that counts its paints; one that animates asks for its next paint in each. */
struct CountingComponent : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::teal);
        ++paints;

        if (animates)
            repaint();
    }

    int paints = 0;
    bool animates = false;
};

/** A window that counts the close requests the window system sends it, and its content's paints. */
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
    of its own) to act on the display and look at it. Without an X server and the probe (the
    program's suite run) the tests skip. */
class DisplayTest : public testing::Test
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
        FrameworkInternals::keepWindowSystemLibrariesLoaded();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        rateBefore = juce::Desktop::getInstance().getDisplays().displays.getFirst().verticalFrequencyHz;
        ASSERT_TRUE (handleDisplayEventsAsTheyArrive());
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
    std::unique_ptr<RepaintPacer> pacer;
};
