/*
 * Shows one page of a stack at a time, cross-fading by way of a timer. update() refreshes the
 * pages, starts a page change if the selection moved, and fits the height. previousIndex changes
 * only when the timer fires or the selection becomes negative, so it lags behind the selection
 * during a fade.
 */
#include "dormant/panels/tools/KwTabController.h"

#include "dormant/panels/tools/ToolStripGeometry.h"
#include "widgets/KwBoundsExpression.h"

int KwTabController::handTintSelectedTool = 0;

KwTabController::KwTabController (int placeholder, const juce::String& name)
    : KwComponent (juce::String())
{
    (void) placeholder;
    setName (name);
}

KwTabController::~KwTabController()
{
    // The timer and the fades work on the pages, so both end before the pages are deleted.
    stopTimer (pageChangeTimerId);
    animator.cancelAllAnimations (false);
    deleteOwnedChildren();
}

void KwTabController::resized()
{
    for (auto* page : tabPages)
    {
        // Dropping the positioner leaves the page governed by the plain bounds set here, not by
        // the expression from createTabs.
        page->setPositioner (nullptr);
        page->setBounds (0, 0, getWidth(), getHeight());
    }
}

void KwTabController::createTabs (int count, int newSpacingX, int newSpacingY)
{
    tabPages.clear();
    spacingX = newSpacingX;
    spacingY = newSpacingY;

    for (int i = 0; i < count; ++i)
    {
        auto* page = addOwnedChild (std::make_unique<KwLayoutComponent> (true, false));
        page->rebuild (spacingX, spacingY);
        setBoundsExpression (*page, "0, 0, left + parent.width, top + parent.height");
        tabPages.push_back (page);
        page->setAlpha (0.0f);
    }
}

KwLayoutComponent* KwTabController::pageAt (int index) const noexcept
{
    return index >= 0 && index < (int) tabPages.size() ? tabPages[(size_t) index] : nullptr;
}

void KwTabController::showSelectedTab()
{
    const int selected = selectedIndex();

    if (previousIndex == selected)
        return;

    if (auto* shown = pageAt (previousIndex))
        animator.fadeOut (shown, 200);

    // The 210 ms wait lets the 200 ms fade-out finish first.
    if (selected >= 0)
        startTimer (pageChangeTimerId, 210);
    else
        previousIndex = -1;   // nothing shows now: choosing the old page again must show it
}

void KwTabController::timerCallback (int timerID)
{
    stopTimer (timerID);

    // The selection is read afresh, so when it went from 0 to 1 and back to 0 during the wait,
    // page 0 fades in again.
    const int selected = selectedIndex();
    if (selected == -1)
        return;

    if (timerID == pageChangeTimerId)
        if (auto* page = pageAt (selected))
            animator.fadeIn (page, 200);

    previousIndex = selected;
}

void KwTabController::update()
{
    for (auto* page : tabPages)
        page->update();

    showSelectedTab();

    auto* page = pageAt (selectedIndex());
    if (page == nullptr)
        return;

    const int height = page->getController().contentHeight;
    const auto expression = fitBoundsExpressionHeight (getBoundsExpression (*this), height);

    if (expression.isNotEmpty() && getParentComponent() != nullptr)
        setBoundsExpression (*this, expression);

    // Also covers a strip with no parent or no expression to rewrite.
    setSize (getWidth(), height);
}
