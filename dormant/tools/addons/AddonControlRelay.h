#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;

/** Passes the clicks and slider changes of an add-on's panel controls to the layer that owns the
    add-on, by component name (Layer::controlChanged): a button reports a void value, a slider its
    number. The layer hands every change on to all its add-ons. Message thread only.
*/
class AddonControlRelay : public juce::Button::Listener,
                          public juce::Slider::Listener
{
public:
    /** @param layerToTell  the add-on's owner (not owned); null reports nothing */
    explicit AddonControlRelay (Layer* layerToTell) noexcept : layer (layerToTell) {}

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    Layer* layer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AddonControlRelay)
};
