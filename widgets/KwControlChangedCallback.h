#pragma once

namespace juce { class Component; }

/** The one operation through which a control reports a change: the control passes itself, and
    the receiver tells controls apart by their component names. Message thread only.
*/
class KwControlChangedCallback
{
public:
    virtual ~KwControlChangedCallback() = default;

    /** A control changed its value (or was pressed). @param control the reporting control */
    virtual void controlChanged (juce::Component* control) { (void) control; }
};
