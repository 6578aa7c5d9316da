/*
 * Draws a filled, outlined button whose caption is a child label made in the constructor, so
 * paintButton handles only the box behind the text.
 */
#include "widgets/KwRoundRectangleButton.h"

#include "widgets/KwCaptionLabel.h"

KwRoundRectangleButton::KwRoundRectangleButton (const juce::String& name, const juce::String& captionText,
                                                const juce::String& tooltip, const Look& buttonLook)
    : juce::Button (name), caption (captionText), look (buttonLook)
{
    setComponentID (name);
    setName (name);
    setTooltip (tooltip);

    if (caption.isNotEmpty())
        captionLabel = addFillingCaption (*this, name + "label", caption);
}

KwRoundRectangleButton::~KwRoundRectangleButton() = default;

void KwRoundRectangleButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    // The outline is centred on the bounds, so the component's clip hides its outer half: about
    // 0.5 pixel shows normally and 0.75 while pressed.
    const auto area = getLocalBounds().toFloat();
    const auto corner = (float) look.cornerSize;

    g.setColour (isButtonDown ? look.pressedFill : look.fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (isButtonDown ? look.pressedOutline : look.outline);
    g.drawRoundedRectangle (area, corner, isButtonDown ? 1.5f : 1.0f);
}
