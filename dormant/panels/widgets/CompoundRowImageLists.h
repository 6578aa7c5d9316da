#pragma once

#include "dormant/tools/widgets/CompoundRowParts.h"
#include "panels/GenericImageList.h"

/** The image lists some compound slider rows carry at their right edge. */
namespace CompoundRowParts
{
    /** A 50 x 50 image list with its opener, named like the row, thumbnails from an asset-pack group. */
    std::unique_ptr<GenericImageList> makeImageList (const juce::String& rowName, const juce::String& thumbnailGroup,
                                                     const juce::String& listTitle);

    /** Sets list up as makeImageList does (name, thumbnails, 3 columns of 65-pixel thumbnails,
        its opener, the title, 50 x 50).
    */
    void setUpImageList (GenericImageList& list, const juce::String& rowName, const juce::String& thumbnailGroup,
                         const juce::String& listTitle);

    /** Adds a makeImageList list to row, 50 x 50 at y, at the right edge: place 0 is 1 pixel from
        the edge, each further place 55 pixels farther left. The list is built (refresh).
    */
    GenericImageList* addImageListAtRight (KwComponent& row, int place, int y, const juce::String& thumbnailGroup,
                                           const juce::String& listTitle);

    /** Builds list (refresh) and places it 50 x 50 at y, at place from its parent's right edge. */
    void placeImageListAtRight (GenericImageList& list, int place, int y);

    /** Adds list (set up already) to row, builds and places it as addImageListAtRight does. */
    template <class List>
    List* addImageListAtRight (KwComponent& row, int place, int y, std::unique_ptr<List> list)
    {
        auto* added = row.addOwnedChild (std::move (list));
        placeImageListAtRight (*added, place, y);
        return added;
    }

}
