#include "app/DisplayEventHooks.h"
#include "DisplayTestSupport.h"
#include "platform/NativePath.h"
#include "widgets/ApplicationLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using DisplayEvents = DisplayTest;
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

    // The request goes out with the wake-up it made the loop post (the framework's display
    // callback flushes Xlib's buffer first). The loop then stands still while the probe looks, so
    // nothing else of the program's could send it.
    window.setName ("Display requests check, renamed");
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_TRUE (X11Probe::run (probe, { "wait", window.getName(), "10000" }, false));
}

namespace
{
/** A window that hands each key it or its content takes to onKey. */
class KeyWindow : public juce::DocumentWindow
{
public:
    KeyWindow (const juce::String& title, int x) : DocumentWindow (title, juce::Colours::darkgrey, 0, true)
    {
        setUsingNativeTitleBar (true);
        setWantsKeyboardFocus (true);
        content.setSize (200, 100);
        setContentNonOwned (&content, true);
        setTopLeftPosition (x, 100);
    }

    /** Shows the window in front, with the keyboard. */
    void showInFront()
    {
        setVisible (true);
        toFront (true);
    }

    /** True once the display has given the window the keyboard. */
    bool hasKeyboard() { return getPeer() != nullptr && getPeer()->isFocused() && hasKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override { return onKey != nullptr && onKey (key); }

    std::function<bool (const juce::KeyPress&)> onKey;
    juce::Component content;
};

/** Presses keys with the probe (a client of its own) while whatever loop is running goes on:
    each key once its condition holds, in turn, from a timer's ticks. */
class KeyScript : private juce::Timer
{
public:
    struct Step
    {
        std::function<bool()> ready;
        juce::String key;
    };

    KeyScript (juce::String probePath, std::vector<Step> keys) : probe (std::move (probePath)), steps (std::move (keys)) { startTimer (20); }

    ~KeyScript() override
    {
        stopTimer();

        for (auto& press : presses)
            press->waitForProcessToFinish (60000);
    }

private:
    void timerCallback() override
    {
        if (next < steps.size() && steps[next].ready())
        {
            presses.push_back (std::make_unique<juce::ChildProcess>());
            presses.back()->start (juce::StringArray (probe, "key", steps[next++].key), 0);
        }
    }

    juce::String probe;
    std::vector<Step> steps;
    size_t next = 0;
    std::vector<std::unique_ptr<juce::ChildProcess>> presses;
};
}

TEST_F (DisplayEvents, ADialogOpenedByAKeyTakesItsKeysAndTheLoopThatOpenedItGoesOn)
{
    // The window's loop is the application's; "d" opens the dialog, whose loop runs inside the
    // display's callback that handles the key; Escape ends the dialog's loop, "q" the window's.
    KeyWindow window ("Key loop check", 60), dialog ("Key loop check, dialog", 320);
    int dialogResult = -1;

    window.onKey = [&] (const juce::KeyPress& key)
    {
        if (key.getTextCharacter() == 'd')
        {
            dialog.showInFront();
            dialogResult = ApplicationLoop::runModalLoop (dialog);
            dialog.setVisible (false);
            window.toFront (true);
        }
        else if (key.getTextCharacter() == 'q')
        {
            window.exitModalState (5);
        }

        return true;
    };

    dialog.onKey = [&] (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::escapeKey)
            dialog.exitModalState (3);

        return true;
    };

    window.showInFront();
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return window.hasKeyboard(); }, 30000));

    // Should a key never arrive, the loops end with results the test does not expect.
    struct Deadline : private juce::Timer
    {
        explicit Deadline (std::function<void()> end) : ended (std::move (end)) { startTimer (60000); }
        ~Deadline() override { stopTimer(); }
        void timerCallback() override { stopTimer(); ended(); }
        std::function<void()> ended;
    } deadline ([&] { dialog.exitModalState (-1); window.exitModalState (-1); });

    int windowResult = -1;
    {
        KeyScript keys (probe, { { [&] { return window.hasKeyboard(); }, "d" },
                                 { [&] { return dialog.isShowing() && dialog.hasKeyboard(); }, "Escape" },
                                 { [&] { return dialogResult >= 0 && window.hasKeyboard(); }, "q" } });
        windowResult = ApplicationLoop::runModalLoop (window);
    }

    EXPECT_EQ (dialogResult, 3);
    EXPECT_EQ (windowResult, 5);
}
