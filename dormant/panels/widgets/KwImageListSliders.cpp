/*
 * Lays out slider rows that carry one or two image lists at the right. Each constructor sizes the
 * row and the inherited inner slider through buildListRow, then adds its lists, so the list count
 * passed there must match the lists added. The list pointers are views of children, which the
 * destructors release through deleteOwnedChildren. Selection by name goes straight to the list
 * concerned.
 */
#include "dormant/panels/widgets/KwImageListSliders.h"

#include "dormant/panels/widgets/CompoundRowImageLists.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    /** A 60-high row: caption at the top left, the slider left of listCount lists. */
    void buildListRow (KwSlider& row, KwSliderBase& inner, const juce::String& caption, int listCount)
    {
        setBoundsExpression (row, "0, 0, left + parent.width, top + 60");
        row.addOwnedChild (CompoundRowParts::makeCaption ("KwLabelSliderLabel", caption))->setTopLeftPosition (0, 5);
        // The third term sets the width: 10 pixels plus 55 for each list are given up. In a row
        // 300 wide, one list leaves the slider 235 pixels (5 to 240) and two lists leave 180 (5 to
        // 185).
        setBoundsExpression (inner, "5, 18, left + parent.width - " + juce::String (10 + 55 * listCount) + ", top + 34");
    }
}

KwLabelMultiSelectionImageListSlider::KwLabelMultiSelectionImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                                            const juce::String& caption, const juce::String& thumbnailGroup,
                                                                            const juce::String& listTitle)
    : KwSlider (name, popupParent)
{
    buildListRow (*this, *slider, caption, 1);
    imageList = CompoundRowParts::addImageListAtRight (*this, 0, 10, thumbnailGroup, listTitle);
}

KwLabelMultiSelectionImageListSlider::~KwLabelMultiSelectionImageListSlider()
{
    deleteOwnedChildren();
}

void KwLabelMultiSelectionImageListSlider::selectImageByName (const juce::String& name)
{
    imageList->selectImageNamed (name);
}

void KwLabelMultiSelectionImageListSlider::update()
{
    imageList->update();
    slider->updateFromModel();
}

//==============================================================================
KwLabelDualImageListSlider::KwLabelDualImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& caption, const juce::String& firstGroup,
                                                        const juce::String& secondGroup, const juce::String& listTitle)
    : KwSlider (name, popupParent)
{
    buildListRow (*this, *slider, caption, 2);
    // The first list takes index 1 and the second index 0, the index the one-list row uses for its
    // single list.
    firstList = CompoundRowParts::addImageListAtRight (*this, 1, 10, firstGroup, listTitle);
    secondList = CompoundRowParts::addImageListAtRight (*this, 0, 10, secondGroup, listTitle);
}

KwLabelDualImageListSlider::~KwLabelDualImageListSlider()
{
    deleteOwnedChildren();
}

void KwLabelDualImageListSlider::selectFirstImageByName (const juce::String& name)
{
    firstList->selectImageNamed (name);
}

void KwLabelDualImageListSlider::selectSecondImageByName (const juce::String& name)
{
    secondList->selectImageNamed (name);
}
