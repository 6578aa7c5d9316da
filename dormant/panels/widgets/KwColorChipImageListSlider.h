#pragma once

#include "panels/GenericImageList.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwSlider.h"

#include <cstdint>

/** Caption, slider, one chip and a 50 x 50 image list at the right; colour changes reach a
    KwControlChangedCallback receiver with the chip as sender.
*/
class KwColorChipImageListSlider : public KwSlider,
                                   public KwColorPickerCallback
{
public:
    KwColorChipImageListSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                std::uint32_t* colour, const juce::String& thumbnailGroup, const juce::String& listTitle);
    ~KwColorChipImageListSlider() override;

    /** Selects the image-list entry called name. */
    virtual void selectImageByName (const juce::String& name);

    void update() override;

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getChip() noexcept { return *colorChip; }
    GenericImageList& getImageList() noexcept { return *imageList; }

    KwControlChangedCallback* receiver = nullptr;   ///< not owned
    std::uint32_t* colorValue = nullptr;            ///< not owned

private:
    GenericImageList* imageList = nullptr;   // child
    KwColorPicker* colorChip = nullptr;      // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorChipImageListSlider)
};
