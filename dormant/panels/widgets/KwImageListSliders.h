#pragma once

#include "panels/GenericImageList.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwSlider.h"

/** The slider rows with image lists: a caption, the slider and one or two 50 x 50 image lists at
    the right (their openers show the current choice; a pick reaches the list's own owner). The
    rows' own operations select list entries by name. Message thread only.
*/

/** Caption, slider and one image list whose entries the owner picks from. */
class KwLabelMultiSelectionImageListSlider : public KwSlider
{
public:
    KwLabelMultiSelectionImageListSlider (const juce::String& name, juce::Component* popupParent,
                                          const juce::String& caption, const juce::String& thumbnailGroup,
                                          const juce::String& listTitle);
    ~KwLabelMultiSelectionImageListSlider() override;

    /** Selects the entry called name in the image list. */
    virtual void selectImageByName (const juce::String& name);

    /** The image list's update, then the slider's. */
    void update() override;

    GenericImageList& getImageList() noexcept { return *imageList; }

private:
    GenericImageList* imageList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelMultiSelectionImageListSlider)
};

/** The same row for a list that carries a colour picker: the picker is the list's affair, so the
    row's alpha switch does nothing.
*/
class KwLabelImageListSliderWithColorPickerInImageList : public KwLabelMultiSelectionImageListSlider
{
public:
    using KwLabelMultiSelectionImageListSlider::KwLabelMultiSelectionImageListSlider;

    /** Does nothing. */
    virtual void setUseAlpha (bool) {}
};

/** Caption, slider and two image lists side by side. It listens to colour chips without acting. */
class KwLabelDualImageListSlider : public KwSlider,
                                   public KwColorPickerCallback
{
public:
    KwLabelDualImageListSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                const juce::String& firstGroup, const juce::String& secondGroup,
                                const juce::String& listTitle);
    ~KwLabelDualImageListSlider() override;

    /** Selects the entry called name in the first list. */
    virtual void selectFirstImageByName (const juce::String& name);
    /** Selects the entry called name in the second list. */
    virtual void selectSecondImageByName (const juce::String& name);

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker*, KwArgbBytes) override {}

    GenericImageList& getFirstImageList() noexcept { return *firstList; }
    GenericImageList& getSecondImageList() noexcept { return *secondList; }

private:
    GenericImageList* firstList = nullptr;    // child
    GenericImageList* secondList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelDualImageListSlider)
};
