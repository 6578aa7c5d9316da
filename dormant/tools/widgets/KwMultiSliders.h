#pragma once

#include "widgets/KwSlider.h"

/** The slider rows with several sliders or a round one. Each is a KwSlider whose inner slider is
    the first; further sliders are named like the row, bound by the owner through KwSliderBase and
    re-read by the row's update. None of them tells a receiver of its own. Message thread only.
*/

/** Three sliders side by side, each under its own caption ("buttonLabel", "secondaryButtonLabel",
    "thirdButtonLabel"). A row 300 wide puts the sliders at x = 5, 105 and 200, each caption 5
    pixels left of its slider. Enabling switches all three.
*/
class KwLabelThreeSliders : public KwSlider
{
public:
    KwLabelThreeSliders (const juce::String& name, juce::Component* popupParent, const juce::String& firstCaption,
                         const juce::String& secondCaption, const juce::String& thirdCaption);
    ~KwLabelThreeSliders() override;

    void update() override;
    void setSliderEnabled (bool shouldBeEnabled) override;

    KwSliderBase& getSecondSlider() noexcept { return *secondSlider; }
    KwSliderBase& getThirdSlider() noexcept { return *thirdSlider; }
    juce::Label& getCaption (int index) noexcept;

private:
    KwSliderBase* secondSlider = nullptr;   // child
    KwSliderBase* thirdSlider = nullptr;    // child
    juce::Label* captions[3] {};            // children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelThreeSliders)
};

/** Two sliders side by side, each under its own caption; enabling switches both. */
class KwLabelTwoSliders : public KwSlider
{
public:
    KwLabelTwoSliders (const juce::String& name, juce::Component* popupParent,
                       const juce::String& firstCaption, const juce::String& secondCaption);
    ~KwLabelTwoSliders() override;

    void update() override;
    void setSliderEnabled (bool shouldBeEnabled) override;

    KwSliderBase& getSecondSlider() noexcept { return *secondSlider; }

private:
    KwSliderBase* secondSlider = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelTwoSliders)
};

/** A caption over red, green and blue sliders side by side. Enabling switches only the first
    (red) slider, as the kit's colour rows always have.
*/
class KwRGBSlider : public KwSlider
{
public:
    KwRGBSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~KwRGBSlider() override;

    /** All three sliders re-read the model. */
    void update() override;

    KwSliderBase& getSecondSlider() noexcept { return *secondSlider; }
    KwSliderBase& getThirdSlider() noexcept { return *thirdSlider; }

private:
    KwSliderBase* secondSlider = nullptr;   // child
    KwSliderBase* thirdSlider = nullptr;    // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwRGBSlider)
};

/** A caption with a round (rotary) slider, 34 x 34, at the right. */
class KwLabelRoundSlider : public KwSlider
{
public:
    KwLabelRoundSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~KwLabelRoundSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelRoundSlider)
};

/** A caption over a slider from -1 to 1 (in 0.01 steps, at 0). */
class KwNegativeToOneLabelSlider : public KwSlider
{
public:
    KwNegativeToOneLabelSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~KwNegativeToOneLabelSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwNegativeToOneLabelSlider)
};
