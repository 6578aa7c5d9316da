#pragma once

#include "widgets/KwColorPicker.h"

#include <vector>

/** Told when the user commits a value typed into one of a colour selector's value boxes (Return
    or leaving the box), so that the owner of the pop-up can dismiss it.
*/
class KwColourSelectorDelegate
{
public:
    virtual ~KwColourSelectorDelegate() = default;
    virtual void colourSelectorValueCommitted (KwColorSelector& selector) = 0;
};

/** Connects a delegate to the value boxes of a KwColorSelector's sliders. The link must not
    outlive the selector; it detaches itself when destroyed. Message thread only.
*/
class KwColourSelectorDelegateLink : private juce::Label::Listener
{
public:
    KwColourSelectorDelegateLink (KwColorSelector& selector, KwColourSelectorDelegate& delegate);
    ~KwColourSelectorDelegateLink() override;

    /** The number of value boxes the link listens to. */
    int getNumValueBoxes() const noexcept { return (int) valueBoxes.size(); }

private:
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    KwColorSelector& selector;
    KwColourSelectorDelegate& delegate;
    std::vector<juce::Component::SafePointer<juce::Label>> valueBoxes;

    JUCE_DECLARE_NON_COPYABLE (KwColourSelectorDelegateLink)
};
