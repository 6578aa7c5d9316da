/*
 * Forwards control events to the layer by component name, so a control's name must match what the
 * receiving add-ons compare against.
 */
#include "dormant/tools/addons/AddonControlRelay.h"

#include "layers/Layer.h"

void AddonControlRelay::buttonClicked (juce::Button* button)
{
    if (layer != nullptr && button != nullptr)
        layer->controlChanged (button->getName(), {});
}

void AddonControlRelay::sliderValueChanged (juce::Slider* slider)
{
    if (layer != nullptr && slider != nullptr)
        layer->controlChanged (slider->getName(), slider->getValue());
}
