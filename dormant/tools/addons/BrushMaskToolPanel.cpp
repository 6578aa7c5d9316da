/*
 * Builds a mask brush's size slider and its Fill, Clear and Invert buttons into an option panel
 * owned elsewhere, and registers one relay with the slider and the three buttons. The constructor
 * works from left to right, because each button is placed by an expression that names the control
 * before it. User changes leave through the relay, while showSize goes the other way and sets the
 * slider silently. The destructor takes the relay off the controls before they are destroyed.
 */
#include "dormant/tools/addons/BrushMaskToolPanel.h"

#include "dormant/tools/addons/AddonControlRelay.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    // Adds full alpha to a plain RGB value: 0x454545 becomes 0xff454545. Without it juce::Colour
    // would read the top byte as alpha 0 and draw nothing.
    juce::Colour opaque (std::uint32_t rgb) { return juce::Colour (0xff000000u | rgb); }
}

KwRoundRectangleButton::Look BrushMaskToolPanel::maskButtonLook()
{
    KwRoundRectangleButton::Look look;
    look.cornerSize = 3;
    look.outline = opaque (0x454545);
    look.pressedOutline = opaque (0x818181);
    look.fill = opaque (0xD4C34F);
    look.pressedFill = opaque (0x3B3B3B);
    return look;
}

void BrushMaskToolPanel::styleCaption (juce::Label& label)
{
    label.setFont (juce::Font (12.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
}

BrushMaskToolPanel::BrushMaskToolPanel (juce::Component& optionPanel, int number, const juce::String& sizeTooltip,
                                        float size, AddonControlRelay& relayToUse)
    : relay (relayToUse)
{
    const juce::String n (number);

    sizeLabel = std::make_unique<KwLabel> ("brushSize", "Brush Size:");
    styleCaption (*sizeLabel);
    optionPanel.addAndMakeVisible (*sizeLabel);
    setBoundsExpression (*sizeLabel, "0, 3, left + 190, top + 23");

    sizeSlider = std::make_unique<KwSlider> ("manualBrushSizeSlider", nullptr);
    sizeSlider->getSlider().setRange (5.0, 250.0, 1.0);
    // Must follow setRange, since juce::Slider holds a value within its current range: 300 would
    // be shown as 250.
    showSize (size);
    sizeSlider->addSliderListener (&relay);
    sizeSlider->getSlider().setTooltip (sizeTooltip);
    optionPanel.addAndMakeVisible (*sizeSlider);
    sizeSlider->setBounds (65, 5, 150, 21);

    maskLabel = std::make_unique<KwLabel> ("strokesLabel" + n, "Mask:");
    // The Fill button's bounds expression refers to this same string, so both must change
    // together.
    maskLabel->setComponentID ("strokesLabel" + n);
    styleCaption (*maskLabel);
    optionPanel.addAndMakeVisible (*maskLabel);
    setBoundsExpression (*maskLabel, "220, 3, left + 42, top + 23");

    // Builds one button and hangs it on the right edge of the control named by after. For panel 2
    // the Clear button gets "fillButton2.right + 7, 5, left + 65, top+20": 7 pixels after Fill, 65
    // wide and 20 high.
    auto makeButton = [&] (const char* stem, const char* caption, const char* tooltip, const juce::String& after, int gap)
    {
        auto button = std::make_unique<KwRoundRectangleButton> (stem + n, caption, tooltip, maskButtonLook());
        button->addListener (&relay);
        optionPanel.addAndMakeVisible (*button);
        setBoundsExpression (*button, after + ".right + " + juce::String (gap) + ", 5, left + 65, top+20");
        return button;
    };

    // Each panel's buttons follow their own siblings (the second panel holds no "fillButton1").
    fillButton = makeButton ("fillButton", "Fill", "Fill in the stroke mask. Will put paint on the entire image.", "strokesLabel" + n, 1);
    clearButton = makeButton ("clearButton", "Clear", "Clear the stroke mask. Will clear any paint strokes off the image.", "fillButton" + n, 7);
    invertButton = makeButton ("invertButton", "Invert", "Invert the strokes in the image.", "clearButton" + n, 7);
}

BrushMaskToolPanel::~BrushMaskToolPanel()
{
    sizeSlider->getSlider().removeListener (&relay);

    for (auto* button : { fillButton.get(), clearButton.get(), invertButton.get() })
        button->removeListener (&relay);
}

void BrushMaskToolPanel::showSize (float size)
{
    sizeSlider->getSlider().setValue (size, juce::dontSendNotification);
}
