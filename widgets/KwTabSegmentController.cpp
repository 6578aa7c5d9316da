/*
 * Keeps a row of tab buttons and a stack of pages on the same index. A click goes from the row's
 * selectTab to the linked controller, which calls the row back without notification and then swaps
 * the pages by alpha; a selection made on the controller takes the second half of that path. The
 * two objects should be linked to each other before pages are added, because the controller hands
 * over a page's button only if it has a row. layoutTabs comes after the last page, since an
 * existing strip is not rebuilt until clearTabs.
 */
#include "widgets/KwTabSegmentController.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwTabTextAnimationComponent.h"

KwTabSegmentController::KwTabSegmentController() = default;

KwTabSegmentController::~KwTabSegmentController()
{
    clearTabs();
    deleteOwnedChildren();
}

KwTabSegmentButton* KwTabSegmentController::getTab (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) tabs.size()) ? tabs[(size_t) index].get() : nullptr;
}

void KwTabSegmentController::addTab (std::unique_ptr<KwTabSegmentButton> button)
{
    if (button == nullptr)
        return;
    button->addListener (this);
    // The name is the button's index, so the third button is "2". buttonClicked parses it back, so
    // the name must not be changed afterwards.
    button->setName (juce::String ((int) tabs.size()));
    tabs.push_back (std::move (button));
}

void KwTabSegmentController::clearTabs()
{
    tabs.clear();   // each button takes itself off the strip
    // The buttons are gone by now, so this pointer would dangle.
    selectedTab = nullptr;
    if (strip != nullptr)
    {
        strip->removeAllChildren();
        removeChildComponent (strip);
        delete strip;
        strip = nullptr;
    }
}

void KwTabSegmentController::layoutTabs()
{
    if (tabs.empty() || strip != nullptr)
        return;

    const int a = tabs.front()->activeImage.isValid() ? tabs.front()->activeImage.getWidth() : 0;
    // Each tab gets half the width of the first active picture plus one gap. Three tabs with
    // 80-pixel pictures and a gap of 14 give 3 x (14 + 40) = 162, and a centred strip starts 81
    // left of the middle.
    const int total = (int) tabs.size() * (tabGap + a / 2);

    strip = addOwnedChild (std::make_unique<juce::Component>());
    if (centred)
        setBoundsExpression (*strip, juce::String::formatted ("(parent.width / 2) - (%d), 0, left + %d, top + parent.height", total / 2, total));
    else
        setBoundsExpression (*strip, juce::String::formatted ("0, 0, left + %d, top + parent.height", total));

    // Half a gap goes before the first button and half after the last. In the same example,
    // 40-pixel buttons sit at 7, 61 and 115, and the last ends at 155, 7 short of 162.
    int x = tabGap / 2;
    for (auto& tab : tabs)
    {
        strip->addAndMakeVisible (tab.get());
        const int y = (int) ((strip->getHeight() - tab->getHeight()) * 0.5);
        tab->setBounds (x, y, tab->getWidth(), tab->getHeight());
        x += tab->getWidth() + tabGap;
    }
    if (selectedTab == nullptr)
        selectedTab = tabs.front().get();

    strip->setVisible (showStrip && tabs.size() >= 2);
    // remember is false, so building the row does not overwrite the owner's remembered tab.
    selectTab (0, true, false);
}

void KwTabSegmentController::selectTab (int index, bool notify, bool remember)
{
    if (! juce::isPositiveAndBelow (index, (int) tabs.size()))
        return;

    // The old tab is reset before the new one is set. If both are the same button, it therefore
    // still ends up active and closed to clicks; the reverse order would leave it idle.
    if (selectedTab != nullptr)
    {
        selectedTab->showIdleImages();
        selectedTab->setInterceptsMouseClicks (true, true);
    }
    selectedTab = tabs[(size_t) index].get();
    selectedTab->showActiveImages();
    selectedTab->setInterceptsMouseClicks (false, false);

    // The controller calls this method again with notify false, which ends the exchange after one
    // repeat.
    if (notify && tabController != nullptr)
        tabController->selectTab (index, remember);
    repaint();
}

void KwTabSegmentController::buttonClicked (juce::Button* button)
{
    if (tabController == nullptr || button == selectedTab)
        return;

    const int index = button->getName().getIntValue();
    auto* floating = new KwTabTextAnimationComponent();   // deletes itself
    if (auto* tab = dynamic_cast<KwTabSegmentButton*> (button))
        floating->setText (tab->title);
    floating->placeAbove (*button, -5);
    floating->show (300);
    selectTab (index, true, true);
}

juce::Rectangle<int> KwTabSegmentController::getHighlightArea() const
{
    if (selectedTab == nullptr || strip == nullptr || (showStrip && tabs.size() < 2))
        return {};
    // The button's x is relative to the strip, so the strip's x is added. With the strip at 100, a
    // 40-pixel button at 61 and a gap of 14, the area starts at 154 and is 54 wide, so the areas
    // of neighbouring tabs meet without a gap.
    return { selectedTab->getX() + strip->getX() - tabGap / 2, 0, selectedTab->getWidth() + tabGap, strip->getHeight() };
}

void KwTabSegmentController::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    const auto area = getHighlightArea();
    if (! area.isEmpty())
    {
        g.setColour (highlightColour);
        g.fillRect (area);
    }
}

//==============================================================================
KwMainTabController::KwMainTabController() = default;

KwMainTabController::~KwMainTabController()
{
    removeAllChildren();   // the pages belong to their layer
    deleteOwnedChildren();
}

void KwMainTabController::clearTabs()
{
    removeAllChildren();
    pages.clear();
    if (tabBar != nullptr)
        tabBar->clearTabs();
    // With -1 the next selectTab (0) counts as a change instead of returning early.
    selectedIndex = -1;
}

void KwMainTabController::addTab (KwMainTabComponent* page)
{
    if (page == nullptr)
        return;
    pages.push_back (page);
    juce::Component::addAndMakeVisible (page);   // not owned: the layer deletes its pages
    page->setName (page->getTitle());
    setBoundsExpression (*page, "0, 0, parent.width, parent.height");
    page->setAlpha (0.0f);
    // Ownership of the button moves to the row. Pages and buttons are matched by index only, so
    // each page must supply a button: the row skips a null one, and later indexes would no longer
    // agree.
    if (tabBar != nullptr)
        tabBar->addTab (page->releaseTabButton());
}

void KwMainTabController::layoutTabs()
{
    if (tabBar != nullptr)
        tabBar->layoutTabs();
}

void KwMainTabController::selectTab (int index, bool remember)
{
    if (index == selectedIndex || ! juce::isPositiveAndBelow (index, (int) pages.size()))
        return;

    if (tabBar != nullptr)
        tabBar->selectTab (index, false, true);
    // On the first selection selectedIndex is -1, so there is no page to hide.
    if (juce::isPositiveAndBelow (selectedIndex, (int) pages.size()))
        pages[(size_t) selectedIndex]->setAlpha (0.0f);
    pages[(size_t) index]->setAlpha (1.0f);
    if (remember && rememberedTab != nullptr)
        *rememberedTab = index;
    // The index is updated before the page is notified, so code run by notifyShown already sees
    // the new selection.
    selectedIndex = index;
    pages[(size_t) index]->notifyShown();
}

// Finds the page by pointer and selects it with remember set; a page that was not added changes
// nothing.
void KwMainTabController::selectTabComponent (KwMainTabComponent* page)
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == page)
        {
            if ((int) i != selectedIndex)
                selectTab ((int) i, true);
            return;
        }
}
