#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwMainTabComponent.h"
#include "widgets/KwTabSegmentButton.h"

#include <memory>
#include <vector>

class KwMainTabController;

/** The row of tab buttons above the pages, linked to a KwMainTabController. Shown only with two
    or more tabs. The row owns the tab buttons handed to it. Message thread only.
*/
class KwTabSegmentController : public KwComponent,
                               public juce::Button::Listener
{
public:
    KwTabSegmentController();
    ~KwTabSegmentController() override;

    /** Takes button, names it with its index, listens to it. Null is ignored. */
    virtual void addTab (std::unique_ptr<KwTabSegmentButton> button);
    /** Selects tab index (nothing when out of range); with notify, tells the linked controller. */
    virtual void selectTab (int index, bool notify, bool remember);
    /** Deletes every tab button and the strip. */
    virtual void clearTabs();
    /** Builds the strip of buttons (once, when there are tabs) and selects tab 0. */
    virtual void layoutTabs();

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;

    int getNumTabs() const noexcept { return (int) tabs.size(); }
    KwTabSegmentButton* getTab (int index) const noexcept;
    KwTabSegmentButton* getSelectedTab() const noexcept { return selectedTab; }
    juce::Component* getStrip() const noexcept { return strip; }
    /** The highlight rectangle paint fills; empty when none is painted. */
    juce::Rectangle<int> getHighlightArea() const;

    bool centred = true;
    int tabGap = 14;
    bool showStrip = true;
    juce::Colour highlightColour { 52, 52, 52 };
    juce::Colour backgroundColour { juce::Colours::white.withAlpha ((juce::uint8) 0) };
    KwMainTabController* tabController = nullptr;   ///< not owned

private:
    juce::Component* strip = nullptr;   // child (a plain container: the buttons are owned by tabs)
    KwTabSegmentButton* selectedTab = nullptr;
    std::vector<std::unique_ptr<KwTabSegmentButton>> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTabSegmentController)
};

/** Stacks the pages of the selected effect layer and shows one (by alpha). The pages belong to
    the layer: they are children here but never deleted by this controller. Message thread only.
*/
class KwMainTabController : public KwComponent,
                            public juce::MultiTimer
{
public:
    KwMainTabController();
    ~KwMainTabController() override;

    /** Takes every page off (without deleting), clears the tab row, selects nothing. */
    virtual void clearTabs();
    /** Appends page, shows it at alpha 0 filling this controller and hands its tab button to the row. */
    virtual void addTab (KwMainTabComponent* page);
    virtual void layoutTabs();
    /** Shows page index (nothing when it is the current one or out of range); with remember,
        stores index in the owner's remembered tab.
    */
    virtual void selectTab (int index, bool remember);
    virtual void selectTabComponent (KwMainTabComponent* page);

    void timerCallback (int) override {}

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumPages() const noexcept { return (int) pages.size(); }

    int* rememberedTab = nullptr;                   ///< the owner's remembered tab; not owned
    KwTabSegmentController* tabBar = nullptr;       ///< not owned

private:
    int selectedIndex = -1;
    std::vector<KwMainTabComponent*> pages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwMainTabController)
};
