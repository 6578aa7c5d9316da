#include "widgets/KwCheckbox.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"

KwCheckbox::KwCheckbox (const juce::String& name, const juce::String& caption, KwControlChangedCallback* receiver)
    : KwComponent (name), changeReceiver (receiver)
{
    setBounds (0, 0, 190, 31);

    uncheckedImage = getInterfaceImage ("check_box_square_inactive");
    checkedImage = getInterfaceImage ("check_box_square_active");

    box = addOwnedChild (std::make_unique<KwCheckboxImageButton> (name));
    setBoundsExpression (*box, "0,0, parent.width, parent.height");
    setChecked (false);
    box->addListener (this);

    const juce::Font font (11.0f);
    captionLabel = addOwnedChild (std::make_unique<juce::Label> ("KwPanelComponentTitleLabel", caption));
    captionLabel->setColour (juce::Label::textColourId, juce::Colour (240, 240, 240));
    captionLabel->setFont (font);
    captionLabel->setSize (getWidth(), 23);
    const int imageWidth = uncheckedImage.getWidth();
    const int halfFontHeight = (int) (font.getHeight() / 2.0f);
    setBoundsExpression (*captionLabel, "parent.height +1, (parent.height/2-1) - (parent.height - "
                                            + juce::String (halfFontHeight) + ")/2 , parent.width - "
                                            + juce::String (imageWidth) + ", parent.height");
    captionLabel->setJustificationType (juce::Justification::centredLeft);
    captionLabel->setInterceptsMouseClicks (false, false);
}

KwCheckbox::~KwCheckbox()
{
    box->removeListener (this);
    deleteOwnedChildren();
}

void KwCheckbox::setChecked (bool shouldBeChecked)
{
    checked = shouldBeChecked;
    const auto& shown = checked ? checkedImage : uncheckedImage;
    const auto& pressed = checked ? uncheckedImage : checkedImage;
    box->setImages (false, false, true,
                    shown, 1.0f, juce::Colours::transparentBlack,
                    shown, 1.0f, juce::Colours::transparentBlack,
                    pressed, 1.0f, juce::Colours::transparentBlack);
    box->repaint();
}

void KwCheckbox::setBoxImages (const juce::Image& unchecked, const juce::Image& checkedImageToUse)
{
    uncheckedImage = unchecked;
    checkedImage = checkedImageToUse;
    setChecked (checked);
}

void KwCheckbox::buttonClicked (juce::Button*)
{
    setChecked (! isChecked());
    if (changeReceiver != nullptr)
        changeReceiver->controlChanged (this);
}
