/*
 * Puts a small message box on a parent component and lets a timer take it down. Showing one first
 * deletes the notice already on that parent, so the parent's child list is the only record of what
 * is showing.
 */
#include "widgets/KwTransientNotice.h"

namespace
{
    juce::Font noticeFont() { return juce::Font (15.0f); }
}

KwTransientNotice::KwTransientNotice (const juce::String& message)
    : text (message)
{
    setName ("transientNotice");
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setOpaque (false);
}

KwTransientNotice* KwTransientNotice::find (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* notice = dynamic_cast<KwTransientNotice*> (child))
            return notice;

    return nullptr;
}

KwTransientNotice* KwTransientNotice::show (juce::Component& parent, juce::Rectangle<int> area,
                                            const juce::String& message, int milliseconds)
{
    delete find (parent);

    auto* notice = new KwTransientNotice (message);
    // The text gets 20 pixels on each side, within the area less 20, but never under 40: in an
    // area 100 wide, a 200-pixel text gives 80. The box's top is 60 above the area's bottom and it
    // is 36 high, which leaves 24 below.
    const auto width = juce::jmax (40, juce::jmin (area.getWidth() - 20, noticeFont().getStringWidth (message) + 40));
    notice->setBounds (area.getCentreX() - width / 2, area.getBottom() - 60, width, 36);
    parent.addAndMakeVisible (notice);
    notice->startTimer (juce::jmax (1, milliseconds));
    return notice;
}

void KwTransientNotice::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (51, 51, 51).withAlpha (0.92f));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (juce::Colour (120, 120, 120));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);
    g.setColour (juce::Colour (250, 250, 250));
    g.setFont (noticeFont());
    g.drawFittedText (text, getLocalBounds().reduced (12, 0), juce::Justification::centred, 1);
}

void KwTransientNotice::timerCallback()
{
    stopTimer();

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // Must stay last, since no member may be touched afterwards.
    delete this;
}
