/*
 * Moves values between a slider and the model variables bound to it, and wraps that slider as a
 * kit control. A user's change goes through valueChanged into the model; updateFromModel carries
 * values back silently, so nothing is written again. The wrapper applies the kit settings before
 * it starts listening to its slider.
 */
#include "widgets/KwSlider.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwSliderLookAndFeel.h"
#include "widgets/KwWorkspaceController.h"

#include <cmath>

KwSliderBase::KwSliderBase (const juce::String& name)
    : juce::Slider (name)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    // Creates the shared look if nothing has asked for it yet. The slider only refers to it, so
    // the destructor detaches it and deletes nothing.
    setLookAndFeel (&KwSliderLookAndFeel::getShared());
    setScrollWheelEnabled (false);
}

KwSliderBase::~KwSliderBase()
{
    setLookAndFeel (nullptr);
}

std::uint8_t KwSliderBase::toByte (double value) noexcept
{
    // The negated test also catches NaN, for which every ordered comparison is false; converting
    // NaN to an integer would be undefined.
    if (! (value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return (std::uint8_t) (std::int64_t) value;
}

void KwSliderBase::valueChanged()
{
    if (boundFloat != nullptr)
        *boundFloat = (float) getValue();
    if (boundByte != nullptr)
        *boundByte = toByte (getValue());
}

void KwSliderBase::updateFromModel()
{
    if (boundFloat != nullptr)
        setValue (*boundFloat, juce::dontSendNotification);
    if (boundByte != nullptr)
        setValue (*boundByte, juce::dontSendNotification);
}

juce::String KwSliderBase::getTextFromValue (double value)
{
    // With a range of 0 to 1, 0.25 is shown as 25; with a range of 0 to 100, 25 stays 25.
    if (getMaximum() - getMinimum() < 3.0)
        value *= 100.0;
    return juce::String (juce::roundToInt (value)) + getTextValueSuffix();
}

double KwSliderBase::getValueFromText (const juce::String& text)
{
    // With the suffix "%" and a range of 0 to 1, "+ 50%" loses the suffix, then the sign and the
    // blank, and the remaining 50 gives 0.5.
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());
    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    const double v = t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();
    return getMaximum() - getMinimum() < 3.0 ? v / 100.0 : v;
}

void KwSliderBase::setSliderEnabled (bool shouldBeEnabled)
{
    auto& shared = KwSliderLookAndFeel::getShared();
    if (&getLookAndFeel() != &shared)
        setLookAndFeel (&shared);
    setEnabled (shouldBeEnabled);
}

void KwSliderBase::applyKitSettings (juce::Component* popupParent)
{
    // The range comes before the value, because setValue constrains to the range in force.
    setRange (0.0, 1.0, 0.01);
    setScrollWheelEnabled (false);
    setValue (0.5, juce::dontSendNotification);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // Without a parent and without a controller the pointer stays null, and the framework then
    // puts the pop-up on the desktop.
    if (popupParent == nullptr)
        if (auto* controller = KwWorkspaceController::getInstance())
            popupParent = &controller->getWorkspaceComponent();
    setPopupDisplayEnabled (true, false, popupParent);
    setChangeNotificationOnlyOnRelease (true);
}

//==============================================================================
KwSlider::KwSlider (const juce::String& name, juce::Component* popupParent)
    : KwComponent (name)
{
    slider = addOwnedChild (std::make_unique<KwSliderBase> (name));
    slider->setSize (getWidth(), getHeight());
    setBoundsExpression (*slider, "0, 0, left + parent.width - 5, top + 20");
    slider->applyKitSettings (popupParent);
    slider->addListener (this);
}

KwSlider::~KwSlider()
{
    deleteOwnedChildren();
}

void KwSlider::addSliderListener (juce::Slider::Listener* listener)
{
    if (listener != nullptr)
        slider->addListener (listener);   // the framework ignores a listener already present
}

void KwSlider::setSliderEnabled (bool shouldBeEnabled)
{
    slider->setSliderEnabled (shouldBeEnabled);
}

void KwSlider::update()
{
    slider->updateFromModel();
}
