#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwImageAlphaByte.h"

class KwBrushTool;

/** The owner of a brush tool: the mask it paints into, how canvas points map into that mask,
    how far apart the dabs of a drag lie, and the end of each press. Every operation has a
    default, so an owner implements only what it needs. Message thread only.
*/
class KwBrushToolCallback
{
public:
    virtual ~KwBrushToolCallback() = default;

    /** The mask the tool paints into (not owned by the tool), or null: no dab is stamped then. */
    virtual KwImageAlphaByte* getMask() { return nullptr; }

    /** A picture point (pressure 1) mapped into the mask's pixels; unchanged by default. */
    virtual KwStrokePoint mapPoint (const KwStrokePoint& point) { return point; }

    /** The distance between the dabs of a drag for a dab of dabWidth pixels; dabWidth x 0.125 by
        default. The tools use the default instead of a spacing below 0.1 or not finite.
    */
    virtual float getDabSpacing (float dabWidth) { return dabWidth * 0.125f; }

    /** A press of tool ended (after its closing dab, if any). */
    virtual void strokeEnded (KwBrushTool* tool) { (void) tool; }
};
