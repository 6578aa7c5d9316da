#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwImageComponent.h"

#include <vector>

/** A page indicator: a centred row of small dots ("swipe_dot_normal"), one per page, the current
    page's dot drawn with "swipe_dot_active". It only displays; it takes no input.

    The dots live in a holder child ("circleTabHolderComponent") centred with a bounds expression,
    so they stay centred when the component is resized. A component of width 0 builds nothing until
    it is rebuilt with a width. Message thread only.
*/
class KwCircleTabsComponent : public KwComponent
{
public:
    explicit KwCircleTabsComponent (const juce::String& name);
    ~KwCircleTabsComponent() override;

    /** Shows dot index as the active one, every other as normal; an index outside the dots is
        ignored.
    */
    virtual void setActiveTab (int index);

    /** Builds the holder and one dot per page (dot 0 active); nothing while the width is 0. A holder
        left from an earlier build is replaced.
    */
    virtual void rebuild();

    /** Deletes the dots and the holder, stores count (at least 0) and rebuilds. */
    virtual void setTabCount (int count);

    int getTabCount() const noexcept { return tabCount; }
    juce::Component* getHolder() const noexcept { return holder; }
    const std::vector<KwImageComponent*>& getDots() const noexcept { return dots; }

private:
    void deleteHolder();

    int tabCount = 0;
    KwComponent* holder = nullptr;          // child
    std::vector<KwImageComponent*> dots;    // children of holder

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCircleTabsComponent)
};
