#pragma once

// layers/ and widgets/ both declare this interface with the same tokens; whichever header comes
// first in a file defines it (the interface libraries include both).
#ifndef MORVANE_KW_UPDATE_COMPONENT_DEFINED
#define MORVANE_KW_UPDATE_COMPONENT_DEFINED
/** The refresh side of the kit's control contract.

    update() re-reads every model value the control is bound to and shows it without notifying
    anyone: implementations set their inner framework controls with the no-notification form of
    their setters, so an update never writes back into the model, never pushes an undo snapshot and
    never starts a render. Called on the message thread by whoever changed the model behind the
    control's back (undo, redo, a preset, a new effect type), by the layout container on each control
    it holds, and by composite controls on their parts.
*/
class KwUpdateComponent
{
public:
    virtual ~KwUpdateComponent() = default;

    /** Re-reads the bound model values into the control, silently. Does nothing by default. */
    virtual void update() {}
};
#endif

