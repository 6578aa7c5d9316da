/*
 * Configures image lists and puts them at the right edge of a row. A list gets its settings first,
 * then joins the row, and is refreshed and placed last, since its position is counted from the
 * parent's width. Both ways of adding a list end in placeImageListAtRight.
 */
#include "dormant/panels/widgets/CompoundRowImageLists.h"

#include "widgets/KwBoundsExpression.h"

namespace CompoundRowParts
{
    void setUpImageList (GenericImageList& list, const juce::String& rowName, const juce::String& thumbnailGroup,
                         const juce::String& listTitle)
    {
        list.setName (rowName);
        // An empty group leaves the list's source as it was.
        if (thumbnailGroup.isNotEmpty())
            list.setSource (thumbnailGroup, {});
        list.columns = 3;
        list.thumbnailSize = 65;
        list.hasOpener = true;
        list.title = listTitle;
        list.setSize (50, 50);
    }

    std::unique_ptr<GenericImageList> makeImageList (const juce::String& rowName, const juce::String& thumbnailGroup,
                                                     const juce::String& listTitle)
    {
        auto list = std::make_unique<GenericImageList> (false, juce::String());
        setUpImageList (*list, rowName, thumbnailGroup, listTitle);
        return list;
    }

    void placeImageListAtRight (GenericImageList& list, int place, int y)
    {
        list.refresh();
        // Place 0 starts at parent.width - 51 and place 2 at parent.width - 161; lists 50 wide at
        // a step of 55 stay 5 pixels apart.
        setBoundsExpression (list, juce::String::formatted ("parent.width - %d, %d, left + 50, top + 50", 51 + 55 * place, y));
    }

    GenericImageList* addImageListAtRight (KwComponent& row, int place, int y, const juce::String& thumbnailGroup,
                                           const juce::String& listTitle)
    {
        return addImageListAtRight (row, place, y, makeImageList (row.getName(), thumbnailGroup, listTitle));
    }
}
