#pragma once

#include "support/MessageLoop.h"
#include "widgets/KwWorkspaceController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Helpers of the widget tests. The framework's GUI side is initialised once for the whole test
    program (a GoogleTest environment in WidgetTestSupport.cpp); no display is needed for component
    trees, simulated clicks and snapshots.
*/
namespace WidgetTest
{
    /** Runs the message loop for about ms milliseconds (delivers posted and change messages). */
    void pumpMessages (int ms = 20);

    /** Runs the message loop until done() holds, for at most timeoutMs (a loaded machine runs
        timers and animations late). @returns done()
    */
    template <typename Predicate>
    bool pumpUntil (Predicate done, int timeoutMs = 5000)
    {
        return TestMessageLoop::runUntil (done, timeoutMs);
    }

    /** Writes snapshot as PNG under the folder named by the environment variable
        MORVANE_WIDGET_SNAPSHOTS (created when missing), else under a scratch folder.
        @returns the file written
    */
    juce::File writeSnapshot (const juce::Image& snapshot, const juce::String& fileName);

    /** The colour of one pixel, as stored (premultiplied alpha). */
    juce::Colour pixel (const juce::Image& image, int x, int y);

    /** A mouse event at (x, y) on component, left button down. */
    juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y);

    /** A workspace controller that records what the kit asks of it; registers itself while alive. */
    class FakeController : public KwWorkspaceController
    {
    public:
        FakeController();
        ~FakeController() override;

        juce::Component& getWorkspaceComponent() override { return workspace; }
        void beginModal (juce::Component* c, bool alertFlag) override;
        void endModal (juce::Component* c) override;
        bool isAlertFlagSet() const override { return alertFlag; }
        void controlChanged (juce::Component* sender) override;

        juce::Component workspace;
        bool alertFlag = false;
        std::vector<juce::String> events;   // "begin:<name>", "end:<name>", "changed:<name>"
    };
}

namespace WidgetTest
{
    /** Makes sure the pictures the kit draws exist in the registry: the program's own embedded
        pictures when this test program is linked with them, and for any name still missing a plain
        stand-in of the same size (so layout and state tests see real sizes either way).
        @returns true when the program's own pictures were registered
    */
    bool ensureKitPictures();
}
