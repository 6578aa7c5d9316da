/*
 * Puts a fixed-size caption over an image button; resized only moves the caption's centre, so its
 * 190 x 23 size holds at every button size.
 */
#include "widgets/KwCaptionedImageButton.h"

KwCaptionedImageButton::KwCaptionedImageButton (const juce::String& name, const juce::String& labelName,
                                                const juce::String& captionText)
    : KwImageButton (name), caption (std::make_unique<juce::Label> (labelName, captionText))
{
    caption->setFont (juce::Font (12.0f, juce::Font::plain));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::centred);
    caption->setInterceptsMouseClicks (false, false);
    caption->setSize (190, 23);
    addAndMakeVisible (*caption);
}

KwCaptionedImageButton::~KwCaptionedImageButton()
{
    removeChildComponent (caption.get());
}

void KwCaptionedImageButton::setHalfSizeImages (const juce::Image& normal, const juce::Image& pressed)
{
    // The first argument keeps setImages from resizing the button to the full picture, as the size
    // is set by hand below.
    setImages (false, true, true,
               normal, 0.9f, juce::Colours::transparentBlack,
               normal, 1.0f, juce::Colours::transparentBlack,
               pressed, 1.0f, juce::Colours::transparentBlack);
    // Integer halves: a 380 x 91 picture gives a 190 x 45 button.
    setSize (normal.getWidth() / 2, normal.getHeight() / 2);
}

void KwCaptionedImageButton::resized()
{
    KwImageButton::resized();
    // Slightly above the middle: at a height of 40 the centre is at y = 18.
    caption->setCentrePosition (juce::roundToInt ((float) getWidth() * 0.5f), juce::roundToInt ((float) getHeight() * 0.45f));
}
