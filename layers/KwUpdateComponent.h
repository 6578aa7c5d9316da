#pragma once

// layers/ and widgets/ both declare this interface with the same tokens; whichever header comes
// first in a file defines it (the interface libraries include both).
#ifndef MORVANE_KW_UPDATE_COMPONENT_DEFINED
#define MORVANE_KW_UPDATE_COMPONENT_DEFINED
/** A control bound to a model value: update() reads the value into the control again without
    reporting a change. Message thread only.
*/
class KwUpdateComponent
{
public:
    virtual ~KwUpdateComponent() = default;

    /** Re-reads the bound value into the control, without notification. */
    virtual void update() {}
};
#endif

