/*
 * Names a label and fills in its text without notifying listeners, and measures that text for
 * layout.
 */
#include "widgets/KwLabel.h"

KwLabel::KwLabel (const juce::String& name, const juce::String& text)
{
    setName (name);
    setText (text, juce::dontSendNotification);
}

int KwLabel::getTextWidth() const
{
    return (int) getFont().getStringWidthFloat (getText()) + getBorderSize().getLeft();
}
