#include "app/DisplayEventHooks.h"
#include "app/RestReport.h"
#include "panels/PresetManager.h"
#include "support/X11Probe.h"
#include "WorkspaceTestSupport.h"

/** The product's controller in a window of a real display, clicked through the desktop checks'
    X11 probe (CTest runs this suite under an X server of its own, as app_display_events; the
    program's suite run has none and skips it). */
class DisplayPresetStrip : public X11Probe::OnItsDisplay<BuiltWorkspaceTest>
{
protected:
    /** A left click at the centre of component, on the screen. */
    bool click (const juce::Component& component)
    {
        const auto centre = component.getScreenBounds().getCentre();
        return X11Probe::run (probe, { "click", juce::String (centre.x), juce::String (centre.y) });
    }
};

namespace
{
/** Counts the releases of a button held on it. */
struct ButtonReleases : public juce::MouseListener
{
    void mouseUp (const juce::MouseEvent&) override { ++count; }
    int count = 0;
};

template <class Type>
Type* findInBrowser (juce::Component& parent, const juce::String& name = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && (name.isEmpty() || child->getName() == name))
            return found;

        if (auto* found = findInBrowser<Type> (*child, name))
            return found;
    }

    return nullptr;
}
}

// While the delete badges show, the strip is modal: a click on the browser's "-" button hid them
// as the click began, and the same click then showed them again. Each click on "-" toggles them.
TEST_F (DisplayPresetStrip, EachClickOnTheDeleteButtonShowsOrHidesTheBadges)
{
    controller->setSize (620, 440);   // within the display
    ContentWindow window ("Preset strip check", *controller, { 0, 0 });
    ASSERT_TRUE (X11Probe::run (probe, { "wait", window.getName(), "30000" }));
    // As the program's window does once it has opened the display: the tooltip window's look at
    // the pointer waits for a reply, and Xlib then keeps the click that came before it in its
    // queue, where the framework alone would leave it until some other event arrived.
    ASSERT_TRUE (handleDisplayEventsAsTheyArrive());

    openAndWait (writePicture ("photo.png", *TestPictures::makePhotoLike (96, 64, 3)));
    auto* browser = controller->getStyleBrowser();
    ASSERT_NE (browser, nullptr);
    auto* strip = findInBrowser<PresetImageList> (*browser);
    auto* deleteButton = findInBrowser<juce::Button> (*browser, "removePresetButton");
    ASSERT_NE (strip, nullptr);
    ASSERT_NE (deleteButton, nullptr);
    ASSERT_FALSE (strip->getThumbnails().empty());

    if (controller->isStyleBrowserHidden())
        controller->openStyleBrowser();

    ASSERT_TRUE (runLoopUntil ([&]
    {
        // At rest: a render still running or a deferred step still to come may take the click.
        return ! browser->isSliding() && deleteButton->isShowing() && deleteButton->isEnabled()
            && window.getScreenBounds().contains (deleteButton->getScreenBounds()) && isWorkspaceAtRest (*controller);
    }, 30000)) << "the browser's button within the window: " << deleteButton->getScreenBounds().toString();

    ButtonReleases releases;
    deleteButton->addMouseListener (&releases, false);

    for (const bool shown : { true, false, true, false })
    {
        SCOPED_TRACE (shown ? "a click to show" : "a click to hide");
        const int before = releases.count;
        ASSERT_TRUE (click (*deleteButton));
        ASSERT_TRUE (runLoopUntil ([&] { return releases.count > before; }, 30000)) << "the click reached the button";
        EXPECT_EQ (strip->areBadgesShown(), shown);
        EXPECT_EQ (strip->isCurrentlyModal (false), shown);
    }

    deleteButton->removeMouseListener (&releases);}
