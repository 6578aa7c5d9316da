#pragma once

#include "widgets/KwColorPicker.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwSlider.h"

#include <cstdint>

/** The slider rows with colour chips. Each row is a KwSlider (caption, inner slider bound to a
    model number) plus one or two chips bound to packed model colours (bytes from the lowest:
    alpha, red, green, blue) and sometimes a round slider or an image list.

    A colour picked in a chip is stored into its model colour, the receiver (when set) is told with
    the chip as sender, and the row runs its update, which re-reads every bound value silently.
    Owners set the model pointers and receivers before the row is shown. Message thread only.
*/

/** Caption, slider and one chip: the row is 44 high, the caption 190 x 23 at the top left, the
    slider from x 5 to 55 short of the right edge at y 10, the chip (row name + "Color") 44 x 23 at
    y 16, 1 pixel from the right edge.
*/
class KwColorChipSelectionSlider : public KwSlider,
                                   public KwColorPickerCallback
{
public:
    /** @param colour  the model colour; not owned, may be null */
    KwColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                const juce::String& caption, std::uint32_t* colour);
    ~KwColorChipSelectionSlider() override;

    /** The slider and the chip re-read the model. */
    void update() override;

    using juce::Component::colourChanged;
    /** Stores the colour, tells the receiver (with the chip), then update. */
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getChip() noexcept { return *colorChip; }
    juce::Label& getCaptionLabel() noexcept { return *captionLabel; }

    KwColorPickerCallback* colorReceiver = nullptr;   ///< not owned
    std::uint32_t* colorValue = nullptr;              ///< not owned

private:
    KwColorPicker* colorChip = nullptr;   // child
    juce::Label* captionLabel = nullptr;  // child "KwLabelSliderLabel"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorChipSelectionSlider)
};

/** Caption, two sliders side by side and one chip; enabling switches both sliders. */
class KwColorChipDualSelectionSlider : public KwSlider,
                                       public KwColorPickerCallback
{
public:
    KwColorChipDualSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                    const juce::String& caption, std::uint32_t* colour);
    ~KwColorChipDualSelectionSlider() override;

    void update() override;
    void setSliderEnabled (bool shouldBeEnabled) override;

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getChip() noexcept { return *colorChip; }
    KwSliderBase& getSecondSlider() noexcept { return *secondSlider; }

    KwColorPickerCallback* colorReceiver = nullptr;   ///< not owned
    std::uint32_t* colorValue = nullptr;              ///< not owned

private:
    KwColorPicker* colorChip = nullptr;       // child
    KwSliderBase* secondSlider = nullptr;     // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorChipDualSelectionSlider)
};

/** Caption, slider and two chips (row name + "Color", row name + "Color2"): a colour from the first
    chip goes to the first model colour, from the second to the second.
*/
class KwTwoColorChipSelectionSlider : public KwSlider,
                                      public KwColorPickerCallback
{
public:
    KwTwoColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                   std::uint32_t* firstColour, std::uint32_t* secondColour);
    ~KwTwoColorChipSelectionSlider() override;

    void update() override;

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getFirstChip() noexcept { return *firstChip; }
    KwColorPicker& getSecondChip() noexcept { return *secondChip; }

    KwColorPickerCallback* colorReceiver = nullptr;   ///< not owned
    std::uint32_t* firstColorValue = nullptr;         ///< not owned
    std::uint32_t* secondColorValue = nullptr;        ///< not owned

private:
    KwColorPicker* firstChip = nullptr;    // child
    KwColorPicker* secondChip = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTwoColorChipSelectionSlider)
};

/** Caption, slider, a round slider (a rotary KwSliderBase) and one chip. */
class KwLabelSliderColorPickerRoundSlider : public KwSlider,
                                            public KwColorPickerCallback
{
public:
    KwLabelSliderColorPickerRoundSlider (const juce::String& name, juce::Component* popupParent,
                                         const juce::String& caption, std::uint32_t* colour);
    ~KwLabelSliderColorPickerRoundSlider() override;

    /** The slider, the chip, then the round slider. */
    void update() override;

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getChip() noexcept { return *colorChip; }
    KwSliderBase& getRoundSlider() noexcept { return *roundSlider; }

    KwColorPickerCallback* colorReceiver = nullptr;   ///< not owned
    std::uint32_t* colorValue = nullptr;              ///< not owned

private:
    KwSliderBase* roundSlider = nullptr;   // child
    KwColorPicker* colorChip = nullptr;    // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSliderColorPickerRoundSlider)
};

/** Caption, slider, a round slider and two chips (row name + "color", row name + "color2").

    A sender whose name contains "color2" sets the second colour, else one whose name contains
    "color" sets the first; the receiver (a KwControlChangedCallback) is told with the sender
    either way.
*/
class KwLabelSliderDualColorPickerRoundSlider : public KwSlider,
                                                public KwColorPickerCallback
{
public:
    KwLabelSliderDualColorPickerRoundSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                             std::uint32_t* firstColour, std::uint32_t* secondColour);
    ~KwLabelSliderDualColorPickerRoundSlider() override;

    /** The slider, both chips, then the round slider. */
    void update() override;

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getFirstChip() noexcept { return *firstChip; }
    KwColorPicker& getSecondChip() noexcept { return *secondChip; }
    KwSliderBase& getRoundSlider() noexcept { return *roundSlider; }

    KwControlChangedCallback* receiver = nullptr;   ///< not owned
    std::uint32_t* firstColorValue = nullptr;       ///< not owned
    std::uint32_t* secondColorValue = nullptr;      ///< not owned

private:
    KwSliderBase* roundSlider = nullptr;   // child
    KwColorPicker* firstChip = nullptr;    // child
    KwColorPicker* secondChip = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSliderDualColorPickerRoundSlider)
};
