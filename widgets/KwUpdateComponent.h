#pragma once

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
