/*
 * Implements a side-panel page that pairs a layout column with its tab button. Rows pass through
 * here to be registered for update before the layout controller takes them. ownedTabButton holds
 * the button until it is handed over, while tabButton keeps the plain address afterwards.
 */
#include "widgets/KwMainTabComponent.h"

#include "imaging/embedded/ImageResourceRegistry.h"

KwMainTabComponent::KwMainTabComponent (bool scrollingColumn)
    : KwLayoutComponent (false, scrollingColumn)
{
    ownedTabButton = std::make_unique<KwTabSegmentButton>();
    tabButton = ownedTabButton.get();
    tabButton->setName ("KwHomeTabButton");
    const auto home = getInterfaceImage ("icon_tab_home");
    const auto homeDown = getInterfaceImage ("icon_tab_home_down");
    // Half the picture's pixel size, so a picture of 64 by 48 gives a button of 32 by 24.
    tabButton->setSize (home.getWidth() / 2, home.getHeight() / 2);
    tabButton->setImages (false, true, true, home, 1.0f, {}, home, 1.0f, {}, homeDown, 1.0f, {});
    tabButton->normalImage = home;
    tabButton->downImage = homeDown;
    tabButton->activeImage = homeDown;
}

KwMainTabComponent::~KwMainTabComponent()
{
    deleteOwnedChildren();
}

void KwMainTabComponent::setName (const juce::String& name)
{
    juce::Component::setName (name);
    title = name;
    // Goes through the owning pointer, because tabButton may point to a deleted button once it has
    // been handed over. From then on a new name no longer reaches the button.
    if (ownedTabButton != nullptr)
        ownedTabButton->title = name;
}

void KwMainTabComponent::setTabImages (const juce::Image& normal, const juce::Image& down, const juce::Image& active)
{
    // Deletes the old button only if the page still owns it. The new one has not been given the
    // page's title, so setName has to be called after this.
    ownedTabButton = std::make_unique<KwTabSegmentButton>();
    tabButton = ownedTabButton.get();
    tabButton->setName ("KwHomeTabButton");
    tabButton->setSize (normal.getWidth() / 2, normal.getHeight() / 2);
    tabButton->setImages (false, true, true, normal, 0.85f, {}, normal, 1.0f, {}, down, 1.0f, {});
    tabButton->normalImage = normal;
    tabButton->downImage = down;
    tabButton->activeImage = active;
    title = {};
}

void KwMainTabComponent::addMarkedRow (juce::Component* row)
{
    registerForUpdate (row);
    getController().appendMarkedRow (row);
}

void KwMainTabComponent::addTriple (juce::Component* a, juce::Component* b, juce::Component* c, bool keepBounds)
{
    // Each part is registered itself, because the controller's row list will only hold the
    // combined row around them.
    registerForUpdate (a);
    registerForUpdate (b);
    registerForUpdate (c);
    getController().addTriple (a, b, c, keepBounds);
}

juce::Component* KwMainTabComponent::findSliderByName (const juce::String& text)
{
    return getController().findSliderByName (text);
}

void KwMainTabComponent::rebuild (int spacing, int topMargin)
{
    // Runs before the base rebuild, so it cannot undo anything that rebuild sets up.
    clearUpdateChildren();
    KwLayoutComponent::rebuild (spacing, topMargin);
}

void KwMainTabComponent::notifyShown()
{
    // A plain pointer that the page never resets, so whoever sets it must clear it before the
    // listener goes.
    if (pageListener != nullptr)
        pageListener->pageShown (this);
}
