#pragma once

class KwComponent;

/** Told when a kit component that it watches has been closed (see KwComponent::requestClose).
    Owners that do not care leave the component's callback null.
*/
class KwModelInputCallback
{
public:
    virtual ~KwModelInputCallback() = default;

    /** The component was asked to close. It is still alive during the call. Does nothing by default.
        @param closedComponent  the component that received the close request
    */
    virtual void inputClosed (KwComponent* closedComponent) { (void) closedComponent; }
};
