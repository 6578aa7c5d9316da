#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The text box of the kit's sliders: a label that ignores the mouse wheel. */
class KwSliderLabelComp : public juce::Label
{
public:
    KwSliderLabelComp() = default;

    /** Does nothing: the wheel never edits a slider's value. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSliderLabelComp)
};

/** The look of the kit's sliders: a 2-pixel track, turquoise (79, 195, 212) left of the thumb and
    grey (168, 173, 176) right of it, darker when disabled, and the embedded thumb picture
    "ui_slider_thumb_phone" drawn at half size (half opacity when disabled).

    One instance per process, shared by every slider (KwSharedLookAndFeels::get). Message thread.
*/
class KwSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    KwSliderLookAndFeel();

    /** The shared instance. */
    static KwSliderLookAndFeel& getShared();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    /** True when the slider or one of its ancestors is disabled. */
    static bool isDrawnDisabled (const juce::Slider& slider);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSliderLookAndFeel)
};
