#pragma once

namespace juce { class Component; }

/** The receiver of a control's change report.

    A control reports a user change synchronously, on the message thread, by calling controlChanged
    with itself as the sender; receivers tell senders apart by the sender's component name, so two
    controls reporting to one receiver must carry different names. (Sliders report their inner
    framework slider, which carries the slider row's name.)

    Objects are never deleted through this interface, hence the protected destructor.
*/
class KwControlChangedCallback
{
public:
    /** The user changed sender. Does nothing by default.
        @param sender  the reporting control; never null
    */
    virtual void controlChanged (juce::Component* sender) { (void) sender; }

protected:
    ~KwControlChangedCallback() = default;
};
