#pragma once

#include "widgets/KwComponent.h"

#include <cstdint>

/** The framework slider of the kit, bound by pointer to a model float and/or byte.

    With the settings KwSlider gives it, the framework reports a change only when the mouse is
    released at a value other than the one it was pressed at: valueChanged then writes the bound
    variables (synchronously), and the framework's listeners hear of it afterwards, asynchronously.
    The bound pointers are not owned; their owner keeps them valid while the slider exists.
*/
class KwSliderBase : public juce::Slider
{
public:
    /** Linear horizontal, the shared KwSliderLookAndFeel, no mouse wheel, nothing bound. */
    explicit KwSliderBase (const juce::String& name);
    ~KwSliderBase() override;

    /** The model float written on a change and read by updateFromModel; may be null. */
    float* boundFloat = nullptr;
    /** The model byte written on a change and read by updateFromModel; may be null. */
    std::uint8_t* boundByte = nullptr;

    /** Writes the value into boundFloat (as float) and boundByte (truncated toward zero and
        clamped into 0 to 255), each when set.
    */
    void valueChanged() override;

    /** Sets the slider from boundFloat, then from boundByte (the byte wins), without notification. */
    void updateFromModel();

    /** The value as shown in the pop-up: times 100 when the range is below 3, rounded, with the suffix. */
    juce::String getTextFromValue (double value) override;

    /** The inverse of getTextFromValue; text without digits reads as 0. */
    double getValueFromText (const juce::String& text) override;

    /** Restores the shared look when another was set, then enables or disables the slider. */
    virtual void setSliderEnabled (bool shouldBeEnabled);

    /** The byte a value is stored as: truncated toward zero, clamped into 0 to 255 (NaN gives 0). */
    static std::uint8_t toByte (double value) noexcept;

    /** Range 0 to 1 in 0.01 steps at 0.5, no text box, value pop-up inside popupParent (the
        workspace controller's component when null), notification only on release. Used by every
        slider the kit builds.
    */
    void applyKitSettings (juce::Component* popupParent);
};

/** A slider control: a KwComponent holding one KwSliderBase of the same name (so listeners that
    tell sliders apart by name see the control's name). update() re-reads the bound values.
*/
class KwSlider : public KwComponent,
                 public juce::Slider::Listener
{
public:
    /** @param name         identity of the control and of its inner slider
        @param popupParent  where the value pop-up is shown; null: the workspace controller's component
    */
    KwSlider (const juce::String& name, juce::Component* popupParent);
    ~KwSlider() override;

    /** Adds listener to the inner slider (null or already present: ignored). */
    virtual void addSliderListener (juce::Slider::Listener* listener);

    /** Forwards to the inner slider. */
    virtual void setSliderEnabled (bool shouldBeEnabled);

    /** The inner slider's updateFromModel. */
    void update() override;

    /** The inner slider (a child of this control). */
    KwSliderBase& getSlider() noexcept { return *slider; }

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

protected:
    KwSliderBase* slider = nullptr;   // child

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSlider)
};
