#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The program's own colour selector: a preview of the current colour, a saturation-brightness
    square with a hue strip (fixed geometry), red, green, blue (and alpha) sliders and an optional
    grid of swatches whose colours a subclass supplies (eight per row, a pop-up menu per swatch to
    use it or to set it to the current colour).

    Change messages go out only at the end of a slider drag, or on every update when
    notifyOnEveryUpdate is set; setCurrentColour never forces one. Without the alpha flag the
    colour is kept opaque. Message thread only.
*/
class KwColourSelectorBase : public juce::Component,
                             public juce::ChangeBroadcaster,
                             public juce::Slider::Listener
{
public:
    enum Flags
    {
        showAlphaChannel = 1,
        showColourAtTop = 2,
        showSliders = 4,
        showColourspace = 8
    };

    class SwatchComponent;

    KwColourSelectorBase (int flags = showAlphaChannel | showColourAtTop | showSliders | showColourspace, int edgeGap = 4);
    ~KwColourSelectorBase() override;

    juce::Colour getCurrentColour() const;
    void setCurrentColour (juce::Colour c);
    void setHue (float h);
    void setSaturationAndBrightness (float s, float v);

    float getHue() const noexcept { return hue; }
    float getSaturation() const noexcept { return saturation; }
    float getBrightness() const noexcept { return brightness; }

    virtual int getNumSwatches() const { return 0; }
    virtual juce::Colour getSwatchColour (int index) const { (void) index; return juce::Colours::black; }
    virtual void setSwatchColour (int index, const juce::Colour& newColour) { (void) index; (void) newColour; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** The sliders in the order red, green, blue, alpha. */
    juce::Slider* getSlider (int index) const noexcept;
    juce::Component* getColourSpace() const noexcept;
    juce::Component* getHueSelector() const noexcept;
    const std::vector<std::unique_ptr<SwatchComponent>>& getSwatchComponents() const noexcept { return swatchComponents; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }

    bool notifyOnEveryUpdate = false;

private:
    class ColourSpaceView;
    class HueSelectorView;

    void update (bool forced);

    juce::Colour colour;
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    std::unique_ptr<juce::Slider> sliders[4];
    std::unique_ptr<ColourSpaceView> colourSpace;
    std::unique_ptr<HueSelectorView> hueSelector;
    std::vector<std::unique_ptr<SwatchComponent>> swatchComponents;
    const int flags;
    const int edgeGap;
    juce::Rectangle<int> previewArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColourSelectorBase)
};

/** One swatch cell of a KwColourSelectorBase. */
class KwColourSelectorBase::SwatchComponent : public juce::Component
{
public:
    SwatchComponent (KwColourSelectorBase& owner, int index);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** What the menu's items do: 1 use the swatch, 2 set the swatch to the current colour. */
    void menuItemChosen (int item);

    int getIndex() const noexcept { return index; }

private:
    KwColourSelectorBase& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwatchComponent)
};
