#pragma once

#include "panels/GenericImageList.h"
#include "widgets/KwLabelSlider.h"

/** A caption, a slider and a 50 x 50 image list at the right (the bloom row). With an empty
    caption it is a bare slider without image list, and the image-list operations do nothing.
*/
class KwLabelImageListSlider : public KwSlider
{
public:
    /** @param thumbnailGroup  asset-pack group of the thumbnails
        @param listTitle       title of the sliding panel
        @param panelBounds     handed to the image list
    */
    KwLabelImageListSlider (const juce::String& name, const juce::String& caption, const juce::String& thumbnailGroup,
                            const juce::String& listTitle, const juce::String& panelBounds);
    ~KwLabelImageListSlider() override;

    /** Selects the entry named name in the image list (when there is one). */
    virtual void selectImageByName (const juce::String& name);

    /** The image list's update, the slider's updateFromModel, then the bound image name. */
    void update() override;

    /** The image list; null for a row built without caption. */
    GenericImageList* getImageList() const noexcept { return imageList; }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    juce::String* boundImageName = nullptr;   ///< not owned

private:
    GenericImageList* imageList = nullptr;   // child
    juce::Label* captionLabel = nullptr;     // child "KwLabelImageListSliderLabel"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelImageListSlider)
};

/** A caption over two half-width sliders and a 50 x 50 image list at the right (the wash row).
    With an empty caption it is a bare slider: no second slider, no image list, and the
    operations that would reach them touch only what exists.
*/
class KwLabelImageListTwoSliders : public KwSlider
{
public:
    /** @param popupParent  where both sliders show their value (null: the workspace controller's component) */
    KwLabelImageListTwoSliders (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                const juce::String& secondCaption, const juce::String& thumbnailGroup,
                                const juce::String& listTitle, int unused);
    ~KwLabelImageListTwoSliders() override;

    /** Both sliders. */
    void setSliderEnabled (bool shouldBeEnabled) override;
    virtual void selectImageByName (const juce::String& name);
    /** Adds listener to the first and the second slider. */
    void addSliderListenerToBoth (juce::Slider::Listener* listener);
    /** updateFromModel of both sliders (the image list is left alone). */
    void update() override;

    GenericImageList* getImageList() const noexcept { return imageList; }
    KwSliderBase* getSecondSlider() const noexcept { return secondSlider; }

private:
    GenericImageList* imageList = nullptr;   // child
    KwSliderBase* secondSlider = nullptr;    // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelImageListTwoSliders)
};
