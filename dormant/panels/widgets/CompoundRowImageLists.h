#pragma once

#include "dormant/tools/widgets/CompoundRowParts.h"
#include "panels/GenericImageList.h"

/** The image lists some compound slider rows carry at their right edge. */
namespace CompoundRowParts
{
    /** A 50 x 50 image list with its opener, named like the row, thumbnails from an asset-pack group. */
    std::unique_ptr<GenericImageList> makeImageList (const juce::String& rowName, const juce::String& thumbnailGroup,
                                                     const juce::String& listTitle);

    /** Adds a makeImageList list to row, 50 x 50 at y, at the right edge: place 0 is 1 pixel from
        the edge, each further place 55 pixels farther left. The list is built (refresh).
    */
    GenericImageList* addImageListAtRight (KwComponent& row, int place, int y, const juce::String& thumbnailGroup,
                                           const juce::String& listTitle);

}
