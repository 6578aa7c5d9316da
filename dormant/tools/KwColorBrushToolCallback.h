#pragma once

#include "dormant/tools/KwBrushToolCallback.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** The owner of a colour brush tool: the brush tool owner's operations (the tool asks mapPoint
    and getDabSpacing) and the colour picture it paints into.
*/
class KwColorBrushToolCallback : public KwBrushToolCallback
{
public:
    /** The picture the tool paints into (not owned by the tool), or null: no dab is stamped then. */
    virtual KwImageRgbaBytes* getTargetPicture() { return nullptr; }
};
