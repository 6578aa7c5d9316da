/*
 * Builds the share menu as a column of rows and reports clicks by entry id. After buildPanel,
 * addSection and addItem each place their parts at nextY, move it down and grow the content to
 * match; before it they do nothing. Recommended apps take a side path: a worker fetches the list,
 * handleAsyncUpdate takes it over on the message thread, and addRecommendedApps turns it into
 * ordinary rows. clearItems returns the panel to its unbuilt state but keeps the downloaded list.
 */
#include "online/KwProShareController.h"

#include "imaging/embedded/ImageResourceRegistry.h"

namespace
{
    const juce::Colour labelColour (250, 250, 250);

    std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float height)
    {
        auto label = std::make_unique<juce::Label> ("KwShareDialogButtonLabel", text);
        label->setFont (juce::Font (height, juce::Font::plain));
        label->setColour (juce::Label::textColourId, labelColour);
        label->setJustificationType (juce::Justification::centredLeft);
        // Labels and pictures lie on top of the entry buttons, so they must let clicks through to
        // them.
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    std::unique_ptr<KwImageComponent> makePicture (const juce::Image& image)
    {
        auto picture = std::make_unique<KwImageComponent> (juce::String());
        picture->setImage (image, juce::RectanglePlacement::stretchToFit);
        picture->setInterceptsMouseClicks (false, false);
        return picture;
    }
}

/** Fetches the recommended apps with its own copy of the source; touches nothing else. */
class KwProShareController::DownloadThread : public juce::Thread
{
public:
    DownloadThread (RecommendedAppsSource s, juce::AsyncUpdater& done)
        : juce::Thread ("RecommendedApps"), source (std::move (s)), owner (done) {}

    void run() override
    {
        // The fetch can ask this function whether to give up, which keeps the wait in the panel's
        // destructor short.
        result = RecommendedApps::fetch (source, [this] { return threadShouldExit(); });
        // The result is complete before the update is triggered, and a worker told to stop
        // triggers none, as the panel is going away.
        if (! threadShouldExit())
            owner.triggerAsyncUpdate();
    }

    RecommendedAppList result;

private:
    const RecommendedAppsSource source;
    juce::AsyncUpdater& owner;
};

KwProShareController::KwProShareController (KwProShareDialogCallback* cb) : callback (cb)
{
    setOpaque (true);
}

KwProShareController::~KwProShareController()
{
    if (downloadThread != nullptr)
    {
        // The worker holds a reference to this object, so it must have ended before anything is
        // torn down. The wait has no time limit.
        downloadThread->signalThreadShouldExit();
        downloadThread->waitForThreadToExit (-1);
    }
    // The worker may have triggered an update just before it was told to stop. Cancelling after
    // the wait means no new one can follow.
    cancelPendingUpdate();
    rows.clear();
    deleteOwnedChildren();
}

int KwProShareController::separatorHeight() const
{
    // Integer division: a picture 5 pixels high gives a line of 2.
    return getInterfaceImage ("breaker-bar_share").getHeight() / 2;
}

void KwProShareController::buildPanel (juce::Component*)
{
    built = true;
    setOpaque (false);

    scroller = addOwnedChild (std::make_unique<juce::Viewport> ("KwProShareControllerScroller"));
    scroller->setComponentID ("scrollerComponent");
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    scroller->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    scroller->setBounds (getLocalBounds());

    content = new juce::Component();
    content->setOpaque (false);
    content->setSize (scroller->getWidth(), nextY + 5);
    // Passing true hands ownership of content to the viewport, so it is not deleted separately.
    scroller->setViewedComponent (content, true);

    setWantsKeyboardFocus (true);
    if (isShowing())
        grabKeyboardFocus();
}

void KwProShareController::addSection (const juce::String& title)
{
    if (content == nullptr)
        return;

    // nextY still equals rowSpacing only at the very top, so the first section gets no extra gap.
    // There the title lies at 8 - 10 = -2, the line at 18, and the first entry starts at 23.
    if (nextY != rowSpacing)
        nextY += 15;

    auto label = makeLabel (title, 18.0f);
    label->setBounds (sideMargin - 15, nextY - 10, 260, 20);
    content->addAndMakeVisible (*label);
    rows.push_back (std::move (label));
    nextY += 10;

    auto line = makePicture (getInterfaceImage ("breaker-bar_share"));
    line->setBounds (10, nextY, content->getWidth() - 20, separatorHeight());
    content->addAndMakeVisible (*line);
    rows.push_back (std::move (line));
    nextY += 5;

    content->setSize (scroller->getWidth(), nextY + 5);
}

void KwProShareController::addItem (const juce::String& name, const juce::Image& image, int itemId)
{
    if (content == nullptr)
        return;

    auto item = std::make_unique<ProShareObject>();
    item->name = name;
    item->image = image;
    item->itemId = itemId;

    const auto face = getInterfaceImage ("ShareTableButton_Down");
    // The name carries the id: buttonClicked turns it back into a number and findItemButton
    // compares against it.
    auto button = std::make_unique<KwImageButton> (juce::String (itemId));
    button->setImages (false, true, false, face, 0.0f, {}, face, 0.9f, {}, face, 1.0f, {}, 0.0f);
    button->setBounds (sideMargin, nextY, content->getWidth() - 2 * sideMargin, rowHeight);
    button->addListener (this);

    auto icon = makePicture (item->image);
    icon->setBounds (5, 2, rowHeight - 4, rowHeight - 4);
    auto label = makeLabel (name, 14.0f);
    label->setBounds (icon->getRight() + 3, 7, 190, 20);
    button->addAndMakeVisible (*icon);
    button->addAndMakeVisible (*label);
    content->addAndMakeVisible (*button);

    auto line = makePicture (getInterfaceImage ("breaker-bar_share"));
    // The line lies 5 below the row: for a row at 23 that is 23 + 32 + 5 = 60.
    line->setBounds (sideMargin + 3, nextY + rowHeight + 5, content->getWidth() - sideMargin - 13, separatorHeight());
    content->addAndMakeVisible (*line);

    rows.push_back (std::move (icon));
    rows.push_back (std::move (label));
    rows.push_back (std::move (button));
    rows.push_back (std::move (line));
    items.push_back (std::move (item));

    // Each entry takes 8 + 32 + 5 = 45 pixels, so a row at 23 is followed by one at 68, and the
    // content becomes 73 high.
    nextY += rowSpacing + rowHeight + 5;
    content->setSize (scroller->getWidth(), nextY + 5);
}

void KwProShareController::clearItems()
{
    if (! built)
        return;

    setOpaque (true);
    items.clear();
    // These are plain pointers into recommendedApps, which stays, so clearing them frees no entry.
    shownRecommendedApps.clear();

    // children before their parents: icons and labels sit inside the entry buttons
    rows.clear();
    deleteOwnedChildren();
    // Both were deleted with the owned children; null makes addSection, addItem and resized leave
    // them alone.
    scroller = nullptr;
    content = nullptr;

    // Back to the starting layout, so that a new buildPanel fills from the top and its first
    // section is recognised as the first.
    rowHeight = 32; rowSpacing = 8; sideMargin = 20; nextY = 8;
    built = false;
}

void KwProShareController::resized()
{
    if (scroller != nullptr)
        scroller->setBounds (getLocalBounds());
}

juce::Button* KwProShareController::findItemButton (int itemId) const
{
    if (content != nullptr)
        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getName() == juce::String (itemId))
                    return button;

    return nullptr;
}

bool KwProShareController::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (callback != nullptr)
            callback->closeShareMenu();
        // Escape counts as handled even without a callback.
        return true;
    }

    return false;
}

void KwProShareController::parentHierarchyChanged()
{
    if (isVisible() && getAlpha() > 0.0f)
    {
        setWantsKeyboardFocus (true);
        // Focus is taken only when the panel is really on screen, as this is also called when a
        // parent further up changes.
        if (isShowing())
            grabKeyboardFocus();
    }
}

void KwProShareController::buttonClicked (juce::Button* button)
{
    if (callback == nullptr)
        return;

    if (button->getName() == "closeImage")
        callback->closeShareMenu();
    else
        callback->itemChosen (button->getName().getIntValue());
}

void KwProShareController::setRecommendedAppsSource (const RecommendedAppsSource& source)
{
    recommendedSource = std::make_unique<RecommendedAppsSource> (source);
}

void KwProShareController::loadRecommendedApps()
{
    if (recommendedRequested || recommendedSource == nullptr)
        return;

    // Never reset, so there is one attempt in the panel's life, even if it brings back an empty
    // list. A call without a source returns earlier and does not use it up.
    recommendedRequested = true;
    // AsyncUpdater is a private base, so the conversion has to be made here, where it is
    // accessible; std::make_unique could not make it.
    juce::AsyncUpdater& updater = *this;
    downloadThread = std::make_unique<DownloadThread> (*recommendedSource, updater);
    downloadThread->startThread (juce::Thread::Priority::low);
}

bool KwProShareController::isLoadingRecommendedApps() const
{
    return downloadThread != nullptr;
}

void KwProShareController::handleAsyncUpdate()
{
    if (downloadThread == nullptr)
        return;

    // The worker triggers the update from inside run and may not have returned yet. Its result is
    // moved only once the thread has ended.
    downloadThread->waitForThreadToExit (-1);
    recommendedApps = std::move (downloadThread->result);
    // Reset before the callback, so isLoadingRecommendedApps is already false when the listener
    // asks.
    downloadThread.reset();

    if (onRecommendedAppsLoaded)
        onRecommendedAppsLoaded();
}

void KwProShareController::addRecommendedApps()
{
    if (recommendedApps.empty() || content == nullptr)
        return;

    shownRecommendedApps.clear();
    std::vector<KwQuorProRecommendedApp*> pool;
    for (auto& app : recommendedApps)
        pool.push_back (app.get());

    // Three apps are all shown in list order; from four on, three are drawn.
    if (pool.size() < 4)
    {
        shownRecommendedApps = pool;
    }
    else
    {
        auto& random = juce::Random::getSystemRandom();
        for (int i = 0; i < 3; ++i)
        {
            const auto index = (size_t) random.nextInt ((int) pool.size());
            shownRecommendedApps.push_back (pool[index]);
            // Taking the drawn app out of the pool keeps the three distinct: with five apps the
            // draws are from 5, 4 and 3.
            pool.erase (pool.begin() + (std::ptrdiff_t) index);
        }
    }

    addSection ("Recommended Apps");
    // The id gives the place in shownRecommendedApps: 15052 stands for index 2.
    for (size_t i = 0; i < shownRecommendedApps.size(); ++i)
        addItem (shownRecommendedApps[i]->productName, shownRecommendedApps[i]->icon, firstRecommendedId + (int) i);
}
