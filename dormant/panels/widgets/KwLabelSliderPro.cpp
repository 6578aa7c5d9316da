/*
 * Couples an inner slider with a number box so that a change in either shows in the other. Slider
 * movement arrives in sliderValueChanged and is written to the box by refreshNumber; a typed
 * number arrives in numberEntered, which sets the slider and refreshes the box in turn.
 * percentMode decides the conversion in both directions, so it must be set together with the
 * range, which setNumberUnit does. The outside listener is kept apart from this loop and is told
 * through tellListener at the end of a drag or of an edit.
 */
#include "dormant/panels/widgets/KwLabelSliderPro.h"

#include "widgets/KwBoundsExpression.h"

#include <cmath>
#include <limits>

namespace
{
    const juce::Colour restCaption (250, 250, 250);
    const juce::Colour hoverCaption (87, 195, 211);
    constexpr int captionWidth = 80;

    int truncateToInt (double v) noexcept
    {
        // NaN is the one value that differs from itself. Converting it to int is undefined, so it
        // counts as 0.
        if (! (v == v))
            return 0;
        // Converting a double beyond int's limits is undefined too, hence the clamp first. The
        // cast then drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
    }
}

KwLabelSliderPro::KwLabelSliderPro (const juce::String& name, const juce::String& caption)
    : KwSlider (name, nullptr)
{
    setBoundsExpression (*this, "0, 0, left + parent.width, top + 34");

    captionLabel = addOwnedChild (std::make_unique<KwLabel> ("KwLabelSliderProLabel", caption));
    captionLabel->setFont (juce::Font (12.0f));
    captionLabel->setColour (juce::Label::textColourId, restCaption);
    captionLabel->setBounds (0, 0, captionWidth, 23);
    captionLabel->setJustificationType (juce::Justification::centredRight);
    // The caption lets the mouse through, so movement over it reaches the row itself and keeps the
    // highlight.
    captionLabel->setInterceptsMouseClicks (false, false);

    numberBox = addOwnedChild (std::make_unique<EditableNumber> ("+0", *this));
    setBoundsExpression (*numberBox, "parent.width - 1 - 36, 2, left + 36, top + 18");
    numberBox->getGreyBackdrop().setVisible (false);
    // The label, the editor and the slider take the mouse events over their own areas. Listening
    // to them lets mouseMove and mouseExit work there as well.
    numberBox->getLabel().addMouseListener (this, false);
    numberBox->getEditor().addMouseListener (this, false);

    setBoundsExpression (*slider, juce::String (captionWidth) + ", -4, parent.width - 41, top + 34");
    slider->setChangeNotificationOnlyOnRelease (false);
    slider->setPopupDisplayEnabled (false, false, nullptr);
    slider->addMouseListener (this, false);
}

KwLabelSliderPro::~KwLabelSliderPro()
{
    deleteOwnedChildren();   // the children take their mouse-listener lists with them
}

void KwLabelSliderPro::setListener (juce::Slider::Listener* newListener)
{
    listener = newListener;
}

void KwLabelSliderPro::setValue (double value, juce::NotificationType notification)
{
    slider->setValue (value, notification);
    refreshNumber();
}

void KwLabelSliderPro::setRange (double minimum, double maximum, double interval)
{
    slider->setRange (minimum, maximum, interval);
    // The unit follows from the maximum alone: 0 to 1 gives percent and a box range of 0 to 100,
    // while 0 to 10 keeps the plain numbers.
    setNumberUnit (minimum, maximum, maximum <= 1.0);
    refreshNumber();
}

void KwLabelSliderPro::setRangeAndUnit (double minimum, double maximum, bool percent)
{
    slider->setRange (minimum, maximum, 0.0);
    setNumberUnit (minimum, maximum, percent);
}

void KwLabelSliderPro::setNumberUnit (double minimum, double maximum, bool percent)
{
    percentMode = percent;
    numberMinimum = truncateToInt (minimum);
    numberMaximum = truncateToInt (maximum);
    if (percentMode)
        numberBox->setRange (std::round (minimum * 100.0), std::round (maximum * 100.0));
    else
        numberBox->setRange (numberMinimum, numberMaximum);
}

void KwLabelSliderPro::refreshNumber()
{
    if (slider == nullptr)
        return;
    double v = slider->getValue();
    // Rounding must come before the truncation below: 0.29 * 100.0 is slightly under 29 in a
    // double and would otherwise show as 28. Outside percent mode the fraction is simply cut off.
    if (percentMode)
        v = std::round (v * 100.0);
    const auto text = juce::String::formatted ("%d", truncateToInt (v));
    numberBox->getLabel().setText (text, juce::dontSendNotification);
    numberBox->getEditor().setText (text, false);
}

void KwLabelSliderPro::update()
{
    slider->updateFromModel();
    refreshNumber();
}

void KwLabelSliderPro::numberEntered (const juce::String&, int value)
{
    // The reverse of refreshNumber: in percent mode 37 becomes 0.37. The divisor is a double,
    // since an integer division would lose the fraction.
    slider->setValue (percentMode ? value / 100.0 : (double) value, juce::sendNotificationAsync);
    update();
}

void KwLabelSliderPro::numberEditingFinished (const juce::String& text, int value)
{
    numberEntered (text, value);
    tellListener();
}

void KwLabelSliderPro::tellListener()
{
    // The listener receives the inner slider, not this row, so it has to compare the pointer with
    // that slider.
    if (listener != nullptr)
        listener->sliderValueChanged (slider);
}

void KwLabelSliderPro::sliderValueChanged (juce::Slider*)
{
    refreshNumber();
}

void KwLabelSliderPro::sliderDragEnded (juce::Slider*)
{
    tellListener();
}

void KwLabelSliderPro::setHighlighted (bool highlighted)
{
    captionLabel->setColour (juce::Label::textColourId, highlighted ? hoverCaption : restCaption);
    numberBox->getGreyBackdrop().setVisible (highlighted);
}

void KwLabelSliderPro::mouseMove (const juce::MouseEvent&)
{
    // Done on every move, not just on entry: crossing from one child to another brings a mouseExit
    // that clears the highlight, and the next move restores it.
    setHighlighted (true);
}

void KwLabelSliderPro::mouseExit (const juce::MouseEvent&)
{
    setHighlighted (false);
}
