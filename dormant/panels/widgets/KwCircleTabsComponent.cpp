/*
 * Shows a row of page dots by swapping pictures on image children of one holder. Changing the
 * count throws the holder away and builds it anew, while changing the active page only sets
 * pictures on the existing dots. The active index is not stored, so a rebuild goes back to dot 0
 * and the caller has to set the page again.
 */
#include "dormant/panels/widgets/KwCircleTabsComponent.h"

#include "dormant/panels/widgets/CircleTabsGeometry.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    juce::Point<int> sizeOf (const juce::Image& image)
    {
        return { image.getWidth(), image.getHeight() };
    }
}

KwCircleTabsComponent::KwCircleTabsComponent (const juce::String& name)
    : KwComponent (name)
{
}

KwCircleTabsComponent::~KwCircleTabsComponent()
{
    dots.clear();
    holder = nullptr;
    deleteOwnedChildren();
}

void KwCircleTabsComponent::deleteHolder()
{
    // The dots are children of the holder, so these pointers are dropped before it is deleted.
    dots.clear();
    if (auto* old = std::exchange (holder, nullptr))
    {
        removeChildComponent (old);
        delete old;
    }
}

void KwCircleTabsComponent::rebuild()
{
    // This comes before the old holder is deleted, so a rebuild at width 0 leaves existing dots
    // alone.
    if (getWidth() == 0)
        return;

    deleteHolder();

    const auto normal = getInterfaceImage ("swipe_dot_normal");
    const auto active = getInterfaceImage ("swipe_dot_active");
    const auto layout = layoutCircleTabs (sizeOf (normal), sizeOf (active), tabCount);
    const int w = layout.holderSize.x, h = layout.holderSize.y;

    holder = addOwnedChild (std::make_unique<KwComponent> ("circleTabHolderComponent"));
    setBoundsExpression (*holder, juce::String::formatted ("(parent.width / 2) - %d, (parent.height / 2) - %d, left + %d, top + %d",
                                                           w / 2, h / 2, w, h));

    for (size_t i = 0; i < layout.dots.size(); ++i)
    {
        auto dot = std::make_unique<KwImageComponent> (juce::String());
        dot->setImage (i == 0 ? active : normal, juce::RectanglePlacement::stretchToFit);
        auto* added = holder->addOwnedChild (std::move (dot));
        added->setBounds (layout.dots[i]);
        dots.push_back (added);
    }
}

void KwCircleTabsComponent::setTabCount (int count)
{
    // Runs before deleteOwnedChildren, which would otherwise leave holder and dots pointing at
    // deleted components. The count is kept even at width 0, for a later rebuild.
    deleteHolder();
    tabCount = juce::jmax (0, count);
    deleteOwnedChildren();
    rebuild();
}

void KwCircleTabsComponent::setActiveTab (int index)
{
    if (index < 0 || (size_t) index >= dots.size())
        return;

    const auto normal = getInterfaceImage ("swipe_dot_normal");
    // All dots are reset first, so the previously active one need not be known.
    for (auto* dot : dots)
        dot->setImage (normal, juce::RectanglePlacement::stretchToFit);   // repaints only a changed dot
    dots[(size_t) index]->setImage (getInterfaceImage ("swipe_dot_active"), juce::RectanglePlacement::stretchToFit);
}
