#include "widgets/KwRoundRectangleButton.h"

#include "widgets/KwBoundsExpression.h"

KwRoundRectangleButton::KwRoundRectangleButton (const juce::String& name, const juce::String& captionText,
                                                const juce::String& tooltip, const Look& buttonLook)
    : juce::Button (name), caption (captionText), look (buttonLook)
{
    setComponentID (name);
    setName (name);
    setTooltip (tooltip);

    if (caption.isNotEmpty())
    {
        captionLabel = std::make_unique<juce::Label> (name + "label", caption);
        captionLabel->setFont (juce::Font (12.0f));
        captionLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        captionLabel->setJustificationType (juce::Justification::centred);
        captionLabel->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*captionLabel);
        setBoundsExpression (*captionLabel, "0, 0, left + parent.width, top + parent.height");
    }
}

KwRoundRectangleButton::~KwRoundRectangleButton() = default;

void KwRoundRectangleButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    const auto area = getLocalBounds().toFloat();
    const auto corner = (float) look.cornerSize;

    g.setColour (isButtonDown ? look.pressedFill : look.fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (isButtonDown ? look.pressedOutline : look.outline);
    g.drawRoundedRectangle (area, corner, isButtonDown ? 1.5f : 1.0f);
}
