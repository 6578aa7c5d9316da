#pragma once

#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwLayoutComponent.h"
#include "widgets/KwTabSegmentButton.h"

#include <memory>

/** One page of the effect side panel: a layout column (not full width) with a title and the tab
    button that represents it in the tab row.

    The page owns its tab button until the tab controller hands it to the tab row
    (releaseTabButton); from then on the row owns it. Message thread only.
*/
class KwMainTabComponent : public KwLayoutComponent,
                           public KwControlChangedCallback
{
public:
    /** A page with a default "KwHomeTabButton" ("icon_tab_home" / "icon_tab_home_down"). */
    explicit KwMainTabComponent (bool scrollable);
    ~KwMainTabComponent() override;

    /** The framework name, the title and the tab button's title all become name. */
    void setName (const juce::String& name) override;

    /** Replaces the tab button by one showing normal (0.85 idle, 1 under the pointer) and down;
        the page's title becomes empty.
    */
    virtual void setTabImages (const juce::Image& normal, const juce::Image& down, const juce::Image& active);
    /** Registers row for update, then the controller's appendMarkedRow. */
    virtual void addMarkedRow (juce::Component* row);
    /** Registers each part for update, then the controller's addTriple. */
    virtual void addTriple (juce::Component* a, juce::Component* b, juce::Component* c, bool keepBounds);
    virtual juce::Component* findSliderByName (const juce::String& text);

    void rebuild (int spacing, int topMargin) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Tells the page listener (when set) that this page is shown. */
    void notifyShown();

    /** The tab button while the page still owns it, else the one it handed over (may be gone). */
    KwTabSegmentButton* getTabButton() const noexcept { return tabButton; }
    /** Hands the tab button over (null when it was handed over already). */
    std::unique_ptr<KwTabSegmentButton> releaseTabButton() { return std::move (ownedTabButton); }

    const juce::String& getTitle() const noexcept { return title; }

    KwMainTabComponentCallback* pageListener = nullptr;   ///< not owned
    void* workspace = nullptr;                            ///< set by the effect that builds the page

private:
    juce::String title;
    std::unique_ptr<KwTabSegmentButton> ownedTabButton;
    KwTabSegmentButton* tabButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwMainTabComponent)
};
