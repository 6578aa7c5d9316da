/*
 * Builds a button's caption as a label that leaves clicks to the button and follows its size.
 */
#include "widgets/KwCaptionLabel.h"

#include "widgets/KwBoundsExpression.h"

std::unique_ptr<juce::Label> addFillingCaption (juce::Component& button, const juce::String& labelName,
                                                const juce::String& caption)
{
    auto label = std::make_unique<juce::Label> (labelName, caption);
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    button.addAndMakeVisible (*label);
    setBoundsExpression (*label, "0, 0, left + parent.width, top + parent.height");
    // The button only shows the label: when the caller's pointer goes, the label is deleted and
    // leaves the button.
    return label;
}
