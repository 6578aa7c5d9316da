#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwLayoutComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A stack of tab pages, one shown at a time. Which page shows is read from an int the owner
    keeps (selectionSource); a page change fades the old page out over 200 ms and, 210 ms later
    (timer 100), fades the new one in.

    The pages are KwLayoutComponents made by createTabs; they are children of the strip, which
    deletes them. Owners fill them through their own operations (tabPages). update() re-reads the
    pages' controls, shows the selected page and fits the strip's height to it.
    Message thread only.
*/
class KwTabController : public KwComponent,
                        public juce::MultiTimer
{
public:
    /** The selected tool of the hand-tint brush add-ons (0, 1 or 2): the int every new strip reads
        its page from until the owner points it elsewhere.
    */
    static int handTintSelectedTool;

    /** @param placeholder  not used
        @param name         the component name
    */
    KwTabController (int placeholder, const juce::String& name);
    ~KwTabController() override;

    /** Every page takes the strip's whole area. */
    void resized() override;

    /** Forgets the pages made before (they stay children), then makes count full-width pages
        without scroll bars, rebuilt with (spacingX, spacingY), laid out over the whole strip,
        visible and at alpha 0. A count of 0 or less only forgets the old pages.
    */
    virtual void createTabs (int count, int spacingX, int spacingY);

    /** Shows the page whose index selectionSource holds: nothing when it already is the page shown
        last; otherwise the shown page fades out and, for an index of 0 or more, timer 100 fades
        the new page in 210 ms later. A selection of -1 (or no selection source) only fades out.
    */
    virtual void showSelectedTab();

    /** update() on every page, showSelectedTab, then the strip's height becomes the selected
        page's content height (its bounds expression rewritten to that height when it has one).
        Without a valid selected page the height stays.
    */
    void update() override;

    void timerCallback (int timerID) override;

    /** The int holding the index of the page to show (-1: none); not owned, may be null. */
    int* selectionSource = &handTintSelectedTool;

    /** The page shown last (-1: none). */
    int previousIndex = -1;

    /** The pages, in order; children of the strip. */
    std::vector<KwLayoutComponent*> tabPages;

    static constexpr int pageChangeTimerId = 100;

private:
    int selectedIndex() const noexcept { return selectionSource != nullptr ? *selectionSource : -1; }
    KwLayoutComponent* pageAt (int index) const noexcept;

    juce::ComponentAnimator animator;
    int spacingY = 0, spacingX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTabController)
};
