/*
 * Tracks where watched windows are on screen and has the program's other windows redraw what they
 * uncover. watch registers one shared listener and records the window's bounds; each later move
 * compares the new bounds with that record, and hiding or deletion uses the current bounds. All
 * three end in repaintUncoveredArea.
 */
#include "widgets/KwClosedWindowRepainter.h"

namespace KwClosedWindowRepainter
{
namespace
{
    /** One listener for every watched window: it keeps no state of its own. */
    class Watcher : public juce::ComponentListener
    {
    public:
        void componentVisibilityChanged (juce::Component& window) override
        {
            if (! window.isVisible())
                repaintUncoveredArea (lastScreenBounds (window), &window);
        }

        void componentBeingDeleted (juce::Component& window) override
        {
            // A window hidden earlier had its area repainted at that moment, so only one deleted
            // while visible needs it here.
            if (window.isVisible())
                repaintUncoveredArea (lastScreenBounds (window), &window);
        }

        void componentMovedOrResized (juce::Component& window, bool, bool) override
        {
            // The previous bounds live in the window's own properties, which lets one listener
            // serve many windows. They are renewed before the visibility test, so moves made while
            // hidden are recorded too.
            const auto before = juce::Rectangle<int>::fromString (window.getProperties()[boundsKey].toString());
            const auto now = lastScreenBounds (window);
            remember (window);

            if (! window.isVisible() || before == now)
                return;

            window.repaint();

            // Shrinking from 200 x 50 to 120 x 50 in place leaves an 80 x 50 strip at x = 120.
            // Pure growth leaves nothing, and the loop does not run.
            juce::RectangleList<int> left (before);
            left.subtract (now);

            for (const auto& part : left)
                repaintUncoveredArea (part, &window);
        }

        static void remember (juce::Component& window)
        {
            window.getProperties().set (boundsKey, lastScreenBounds (window).toString());
        }

    private:
        static constexpr const char* boundsKey = "kwRepainterScreenBounds";

        static juce::Rectangle<int> lastScreenBounds (juce::Component& window)
        {
            // A window already taken off the screen keeps its screen position as its bounds.
            return window.isOnDesktop() || window.getParentComponent() == nullptr ? window.getBounds()
                                                                                  : window.getScreenBounds();
        }
    };

    Watcher& watcher()
    {
        static Watcher theWatcher;
        return theWatcher;
    }
}

void watch (juce::Component& window)
{
    // Removing first keeps a window that is watched twice at a single registration.
    window.removeComponentListener (&watcher());
    window.addComponentListener (&watcher());
    Watcher::remember (window);
}

void repaintUncoveredArea (juce::Rectangle<int> screenArea, const juce::Component* skip)
{
    if (screenArea.isEmpty())
        return;

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window == nullptr || window == skip || ! window->isShowing())
            continue;

        // Converts from screen to window coordinates and clips, so windows that the area does not
        // touch are left alone.
        const auto local = window->getLocalArea (nullptr, screenArea).getIntersection (window->getLocalBounds());

        if (! local.isEmpty())
            window->repaint (local);
    }
}
}
