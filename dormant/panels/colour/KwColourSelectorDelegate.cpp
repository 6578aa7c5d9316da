/*
 * Collects the labels among the selector's slider children once, at construction, and tells the
 * delegate whenever the text editor of one of them closes.
 */
#include "dormant/panels/colour/KwColourSelectorDelegate.h"

KwColourSelectorDelegateLink::KwColourSelectorDelegateLink (KwColorSelector& s, KwColourSelectorDelegate& d)
    : selector (s), delegate (d)
{
    for (auto* slider : selector.getSliders())
        for (auto* child : slider->getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
            {
                box->addListener (this);
                valueBoxes.emplace_back (box);
            }
}

KwColourSelectorDelegateLink::~KwColourSelectorDelegateLink()
{
    // A SafePointer turns null when its label is deleted, so a box that went first is skipped.
    for (auto& box : valueBoxes)
        if (auto* label = box.getComponent())
            label->removeListener (this);
}

void KwColourSelectorDelegateLink::editorHidden (juce::Label*, juce::TextEditor&)
{
    delegate.colourSelectorValueCommitted (selector);
}
