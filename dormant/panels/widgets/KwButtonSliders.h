#pragma once

#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwSlider.h"
#include "widgets/KwThreeImageButton.h"

/** The slider rows with a button: a caption, the slider and a 60 x 23 caption button at the right
    edge (named row name + "Button"). A click of the button reaches the receiver's controlChanged
    with the button as sender, when a receiver is set. Message thread only.
*/
class KwLabelSliderButton : public KwSlider,
                            public juce::Button::Listener
{
public:
    KwLabelSliderButton (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                         const juce::String& buttonCaption);
    ~KwLabelSliderButton() override;

    void buttonClicked (juce::Button* clicked) override;

    KwThreeImageButton& getButton() noexcept { return *button; }

    KwControlChangedCallback* receiver = nullptr;   ///< not owned

private:
    KwThreeImageButton* button = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSliderButton)
};

/** The slider row with a black-and-white button (captioned "B/W"); it behaves as
    KwLabelSliderButton.
*/
class KwBlackAndWhiteButtonSlider : public KwLabelSliderButton
{
public:
    KwBlackAndWhiteButtonSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~KwBlackAndWhiteButtonSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBlackAndWhiteButtonSlider)
};

/** The hue row: a slider with a button, reporting the button's clicks as KwLabelSliderButton does.
    It is also a change receiver that ignores what it is told, and it paints nothing of its own.
*/
class KwHueSelectionSlider : public KwLabelSliderButton,
                             public KwControlChangedCallback
{
public:
    using KwLabelSliderButton::KwLabelSliderButton;

    void controlChanged (juce::Component*) override {}
    void paint (juce::Graphics&) override {}
};
