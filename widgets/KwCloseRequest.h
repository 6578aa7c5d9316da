#pragma once

namespace juce { class Component; }

/** The close request of the system's pop-ups.

    Every kit component answers it (KwComponent), and so do the framework-derived pop-ups of the kit
    that are not KwComponents (the call-out box, the colour picker). Callers that only hold a
    juce::Component use requestCloseOf().
*/
class KwCloseRequest
{
public:
    virtual ~KwCloseRequest() = default;

    /** Asks the pop-up to close. Empty by default. An implementation may delete the object, so a
        caller must not touch it after the call.
    */
    virtual void requestClose() {}
};

/** Calls requestClose on component when it answers close requests; otherwise does nothing.
    @returns true when the request was delivered (the component may be gone afterwards)
*/
bool requestCloseOf (juce::Component* component);
