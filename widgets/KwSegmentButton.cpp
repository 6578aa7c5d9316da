/*
 * Paints a segment from three pictures looked up by name, with the title in a child label on top.
 * paintButton asks sliceNames for the names, which depend on the height, the pressed or selected
 * state and the shape that the subclass reports through getShape. The ends keep a fixed width and
 * the middle stretches between them.
 */
#include "widgets/KwSegmentButton.h"

#include "imaging/embedded/ImageResourceRegistry.h"

KwSegmentButton::KwSegmentButton (const juce::String& indexName)
    : juce::Button (indexName)
{
    repaint();
}

void KwSegmentButton::setTitle (const juce::String& title, float fontHeight, int labelWidth)
{
    caption.setText (title, juce::dontSendNotification);
    caption.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, fontHeight)));
    caption.setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption.setJustificationType (juce::Justification::centred);
    caption.setInterceptsMouseClicks (false, false);
    captionWidth = juce::jmax (0, labelWidth);
    addAndMakeVisible (caption);
    // The label's width may have changed while the button's size has not, so the layout is run by
    // hand.
    resized();
}

void KwSegmentButton::resized()
{
    caption.setBounds (juce::Rectangle<int> (captionWidth, 23).withCentre (getLocalBounds().getCentre()));
}

juce::StringArray KwSegmentButton::sliceNames (bool isButtonDown) const
{
    const bool small = getHeight() < 27;
    const bool active = isButtonDown || selected;
    const juce::String set = small ? "seg_small_" : "seg_phone_";
    const juce::String middle = set + (active ? "center_active" : "center");

    switch (getShape())
    {
        // These strings are lookup keys: the left shape joins "active" with a hyphen, the others
        // with an underscore. A selected left segment 30 high gives seg_phone_L_left-active,
        // seg_phone_center_active and seg_phone_L_right-active.
        case Shape::left:
            return { set + "L_left" + (active ? "-active" : ""), middle, set + "L_right" + (active ? "-active" : "") };
        case Shape::centre:
            return { set + "C_left" + (active ? "_active" : ""), middle, set + "C_right" + (active ? "_active" : "") };
        case Shape::right:
        default:
            return { set + "R_left" + (active ? "_active" : ""), middle, set + "R_right" + (active ? "_active" : "") };
    }
}

void KwSegmentButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    float opacity = 1.0f;
    if (owner != nullptr && (! owner->isEnabled()
                             || (owner->getParentComponent() != nullptr && ! owner->getParentComponent()->isEnabled())))
        opacity = 0.4f;
    if (getShape() == Shape::right && selected)
        opacity = 1.0f;

    const auto names = sliceNames (isButtonDown);
    const int w = getWidth(), h = getHeight();
    // A button 100 wide is split into 6, 88 and 6. At 12 or less the middle is empty and the loop
    // skips it.
    const juce::Rectangle<int> areas[] = { { 0, 0, 6, h }, { 6, 0, w - 12, h }, { w - 6, 0, 6, h } };
    const int order[] = { 1, 0, 2 };   // middle first, then the ends

    g.setOpacity (opacity);
    for (int i : order)
    {
        const auto image = getInterfaceImage (names[i == 1 ? 1 : (i == 0 ? 0 : 2)]);
        if (image.isValid() && ! areas[i].isEmpty())
            g.drawImage (image, areas[i].toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}
