#pragma once

#include "panels/GenericImageList.h"
#include "widgets/KwComponent.h"

/** Rows holding image lists whose entries the owner selects from the model; the lists report
    picks to their own owners. Each row is a caption at the left with 50 x 50 lists at the right
    edge, 60 pixels high. Message thread only.
*/

/** One image list. */
class KwLabelImageList : public KwComponent
{
public:
    /** @param thumbnailGroup  asset-pack group of the thumbnails (empty: none yet) */
    KwLabelImageList (const juce::String& name, const juce::String& caption, const juce::String& thumbnailGroup,
                      const juce::String& listTitle);
    ~KwLabelImageList() override;

    /** Selects entry index in the list. */
    virtual void selectIndex (int index);
    /** Selects the entry called name in the list. */
    virtual void selectByName (const juce::String& name);

    /** Does nothing. */
    void update() override {}

    GenericImageList& getImageList() noexcept { return *imageList; }

private:
    GenericImageList* imageList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelImageList)
};

/** Two image lists side by side. */
class KwLabelDualImageList : public KwComponent
{
public:
    KwLabelDualImageList (const juce::String& name, const juce::String& caption, const juce::String& firstGroup,
                          const juce::String& secondGroup, const juce::String& listTitle);
    ~KwLabelDualImageList() override;

    /** Selects the entry called name in the first list. */
    virtual void selectFirstByName (const juce::String& name);
    /** Selects the entry called name in the second list. */
    virtual void selectSecondByName (const juce::String& name);

    /** Does nothing. */
    void update() override {}

    GenericImageList& getFirstList() noexcept { return *firstList; }
    GenericImageList& getSecondList() noexcept { return *secondList; }

private:
    GenericImageList* firstList = nullptr;    // child
    GenericImageList* secondList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelDualImageList)
};

/** A container of buttons whose click handler does nothing (the buttons' owners listen). */
class KwTiledButtons : public KwComponent,
                       public juce::Button::Listener
{
public:
    explicit KwTiledButtons (const juce::String& name);
    ~KwTiledButtons() override;

    void buttonClicked (juce::Button*) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTiledButtons)
};
