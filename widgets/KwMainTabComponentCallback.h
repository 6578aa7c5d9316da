#pragma once

namespace juce { class Component; }

/** Told when an option page of a side panel is shown. Message thread only. */
class KwMainTabComponentCallback
{
public:
    virtual ~KwMainTabComponentCallback() = default;

    /** page was brought to the front of its tab controller. */
    virtual void pageShown (juce::Component* page) { (void) page; }
};
