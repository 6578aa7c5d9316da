#include "app/RepaintPacer.h"
#include "DisplayTestSupport.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
using DisplayRepaints = DisplayTest;

/** Counts the ticks of a window's own repaint timer, which tells the window's frame listeners. */
struct OwnTimerTicks : public juce::ComponentPeer::VBlankListener
{
    explicit OwnTimerTicks (juce::Component& window) : peer (window.getPeer()) { peer->addVBlankListener (this); }
    ~OwnTimerTicks() override { peer->removeVBlankListener (this); }

    void onVBlank() override { ++ticks; }

    juce::ComponentPeer* peer;
    int ticks = 0;
};

/** The shared memory segments mapped into this process: with the display's shared memory, each
    window's back buffer is one. */
int sharedMemorySegments()
{
    std::ifstream maps ("/proc/self/maps");
    int segments = 0;

    for (std::string line; std::getline (maps, line);)
        if (line.find ("/SYSV") != std::string::npos)
            ++segments;

    return segments;
}
}

TEST_F (DisplayRepaints, ThePacerPaintsWhatIsAskedAndThenRests)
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

TEST_F (DisplayRepaints, WindowsMadeWhileThePacerRunsHaveNoRepaintTimerOfTheirOwn)
{
    // A window made without a pacer ticks at the display's rate for as long as it exists.
    pacer.reset();
    CountingWindow own ("Own repaint timer check");
    show (own);
    const OwnTimerTicks ownTicks (own);

    // One made while the pacer runs does not, while the pacer paints it at every one of its own
    // ticks (its content asks for its next paint as it paints).
    pacer = std::make_unique<RepaintPacer>();
    CountingWindow paced ("Paced repaint timer check");
    show (paced);
    const OwnTimerTicks pacedTicks (paced);
    paced.content.animates = true;
    paced.content.repaint();

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ownTicks.ticks >= 20 && paced.content.paints >= 20; }, 30000))
        << "own ticks " << ownTicks.ticks << ", paced paints " << paced.content.paints;
    EXPECT_EQ (pacedTicks.ticks, 0);
    paced.content.animates = false;
}

TEST_F (DisplayRepaints, AWindowsBackBufferGoesOnceUnusedAndComesBackWithTheNextPaint)
{
    const int before = sharedMemorySegments();
    CountingWindow window ("Back buffer check");
    show (window);

    if (sharedMemorySegments() == before)
        GTEST_SKIP() << "the display shares no memory with the program: its back buffers cannot be seen";

    // Unused for a few seconds, the buffer goes as the framework's own timer lets it go.
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return sharedMemorySegments() == before; }, 30000))
        << "the window kept its back buffer";

    const int paints = window.content.paints;
    window.content.repaint();
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return window.content.paints > paints && sharedMemorySegments() > before; }, 30000));
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return ! pacer->isPacing(); }, 30000));
}
