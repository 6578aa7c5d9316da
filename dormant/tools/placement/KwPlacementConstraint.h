#pragma once

#include "dormant/items/KwPlacement.h"

#include <vector>

class KwPlacementTool;

/** A rule a placement tool's creator registers (KwPlacementTool::addConstraint): after each step
    of a drag or nudge the tool asks its constraints in order and stops at the first that answers
    true. Each operation may correct the items it is given; all answer false by default.
*/
class KwPlacementConstraint
{
public:
    virtual ~KwPlacementConstraint() = default;

    /** After a single-item corner or edge step; before is the item's placement before the step. */
    virtual bool constrainTransform (KwPlacement& item, const KwPlacement& before) { (void) item; (void) before; return false; }

    /** After a single-item move step and after each arrow-key nudge of each item. */
    virtual bool constrainMove (KwPlacement& item, const KwPlacement& before) { (void) item; (void) before; return false; }

    /** After a group corner or edge step: the selected items, their placements before the step,
        the selection frame and the frame before the step.
    */
    virtual bool constrainGroupTransform (std::vector<KwPlacement*>& items, const std::vector<KwPlacement>& before,
                                          KwPlacement& frame, const KwPlacement& frameBefore)
    {
        (void) items; (void) before; (void) frame; (void) frameBefore;
        return false;
    }

    /** After a group move step (the same arguments). */
    virtual bool constrainGroupMove (std::vector<KwPlacement*>& items, const std::vector<KwPlacement>& before,
                                     KwPlacement& frame, const KwPlacement& frameBefore)
    {
        (void) items; (void) before; (void) frame; (void) frameBefore;
        return false;
    }

    /** The tool this constraint is registered with (set by addConstraint), or null. */
    KwPlacementTool* tool = nullptr;
};
