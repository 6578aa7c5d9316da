#include "dormant/panels/widgets/KwImageListRows.h"

#include "dormant/panels/widgets/CompoundRowImageLists.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    /** The row's bounds and caption. */
    void buildRow (KwComponent& row, const juce::String& caption)
    {
        setBoundsExpression (row, "0, 0, left + parent.width, top + 60");
        row.addOwnedChild (CompoundRowParts::makeCaption ("KwLabelImageListLabel", caption))->setTopLeftPosition (0, 18);
    }
}

KwLabelImageList::KwLabelImageList (const juce::String& name, const juce::String& caption,
                                    const juce::String& thumbnailGroup, const juce::String& listTitle)
    : KwComponent (name)
{
    buildRow (*this, caption);
    imageList = CompoundRowParts::addImageListAtRight (*this, 0, 5, thumbnailGroup, listTitle);
}

KwLabelImageList::~KwLabelImageList()
{
    deleteOwnedChildren();
}

void KwLabelImageList::selectIndex (int index)
{
    imageList->setSelectedIndex (index);
}

void KwLabelImageList::selectByName (const juce::String& name)
{
    imageList->selectImageNamed (name);
}

//==============================================================================
KwLabelDualImageList::KwLabelDualImageList (const juce::String& name, const juce::String& caption,
                                            const juce::String& firstGroup, const juce::String& secondGroup,
                                            const juce::String& listTitle)
    : KwComponent (name)
{
    buildRow (*this, caption);
    firstList = CompoundRowParts::addImageListAtRight (*this, 1, 5, firstGroup, listTitle);
    secondList = CompoundRowParts::addImageListAtRight (*this, 0, 5, secondGroup, listTitle);
}

KwLabelDualImageList::~KwLabelDualImageList()
{
    deleteOwnedChildren();
}

void KwLabelDualImageList::selectFirstByName (const juce::String& name)
{
    firstList->selectImageNamed (name);
}

void KwLabelDualImageList::selectSecondByName (const juce::String& name)
{
    secondList->selectImageNamed (name);
}

//==============================================================================
KwTiledButtons::KwTiledButtons (const juce::String& name)
    : KwComponent (name)
{
}

KwTiledButtons::~KwTiledButtons()
{
    deleteOwnedChildren();
}
