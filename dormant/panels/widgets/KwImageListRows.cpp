/*
 * Assembles caption rows with one or two image lists, some with a colour picker inside the list's
 * panel. Each constructor first has buildRow set the bounds and caption, then adds its lists and
 * keeps plain pointers to them, while the component owns them as children. Selection calls are
 * passed straight to the list concerned. The colour variants hand the owner's colour bytes to the
 * list and reach its picker row through getPickerRow, which can be null.
 */
#include "dormant/panels/widgets/KwImageListRows.h"

#include "dormant/panels/widgets/CompoundRowImageLists.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    /** The row's bounds and caption. */
    void buildRow (KwComponent& row, const juce::String& caption)
    {
        setBoundsExpression (row, "0, 0, left + parent.width, top + 60");
        // The caption is positioned once, whereas the row's own bounds are an expression based on
        // its parent's width.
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
    // The list pointer refers to one of these children, so it must not be used after this call.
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
    // The first list takes position 1 and the second position 0, the position the single-list rows
    // use. Swapping the numbers would swap the lists on screen.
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
namespace
{
    /** A colour-picker list set up like the rows' other lists (slide mode, opener). */
    std::unique_ptr<KwColorPickerImageList> makeColourList (const juce::String& rowName, const juce::String& thumbnailGroup,
                                                            const juce::String& listTitle, std::uint8_t* boundColour,
                                                            const juce::String& pickerCaption)
    {
        // The list is set up completely before it is handed over, since the caller passes
        // ownership on to the row and gets back a plain pointer. The colour bytes are passed as a
        // pointer, so picks and the owner's data meet in the same memory.
        auto list = std::make_unique<KwColorPickerImageList> (false, juce::String(), boundColour, pickerCaption);
        CompoundRowParts::setUpImageList (*list, rowName, thumbnailGroup, listTitle);
        return list;
    }
}

KwLabelImageListWithColorPickerInImageList::KwLabelImageListWithColorPickerInImageList (
    const juce::String& name, const juce::String& caption, const juce::String& thumbnailGroup,
    const juce::String& listTitle, std::uint8_t* boundColour, const juce::String& pickerCaption)
    : KwComponent (name)
{
    buildRow (*this, caption);
    // This passes a ready-made list instead of a group and title, which lets the row keep a
    // pointer of the colour-picker type and later ask it for its picker row.
    imageList = CompoundRowParts::addImageListAtRight (*this, 0, 5, makeColourList (name, thumbnailGroup, listTitle,
                                                                                   boundColour, pickerCaption));
}

KwLabelImageListWithColorPickerInImageList::~KwLabelImageListWithColorPickerInImageList()
{
    deleteOwnedChildren();
}

void KwLabelImageListWithColorPickerInImageList::setUseAlpha (bool shouldUseAlpha)
{
    // The setting goes to the current picker row and is not remembered here, so it has to be given
    // again after the panel has been rebuilt.
    if (auto* pickerRow = imageList->getPickerRow())
        pickerRow->getPicker().setShowAlpha (shouldUseAlpha);
}

void KwLabelImageListWithColorPickerInImageList::selectIndex (int index)
{
    imageList->setSelectedIndex (index);
}

void KwLabelImageListWithColorPickerInImageList::selectByName (const juce::String& name)
{
    imageList->selectImageNamed (name);
}

//==============================================================================
KwMobileLabelDualImageListColorPicker::KwMobileLabelDualImageListColorPicker (
    const juce::String& name, const juce::String& caption, const juce::String& firstGroup,
    const juce::String& secondGroup, const juce::String& listTitle, std::uint8_t* boundColour,
    const juce::String& pickerCaption)
    : KwComponent (name)
{
    buildRow (*this, caption);
    firstList = CompoundRowParts::addImageListAtRight (*this, 1, 5, firstGroup, listTitle);
    // Only this second list is bound to the colour; the first is an ordinary image list, which is
    // why update deals with the second alone.
    secondList = CompoundRowParts::addImageListAtRight (*this, 0, 5, makeColourList (name, secondGroup, listTitle,
                                                                                    boundColour, pickerCaption));
}

KwMobileLabelDualImageListColorPicker::~KwMobileLabelDualImageListColorPicker()
{
    deleteOwnedChildren();
}

void KwMobileLabelDualImageListColorPicker::selectFirstByName (const juce::String& name)
{
    firstList->selectImageNamed (name);
}

void KwMobileLabelDualImageListColorPicker::selectSecondByName (const juce::String& name)
{
    secondList->selectImageNamed (name);
}

void KwMobileLabelDualImageListColorPicker::update()
{
    // The picker row is fetched anew on each call because it comes and goes with the panel; a
    // stored pointer could outlive it. With no panel there is nothing to refresh.
    if (auto* pickerRow = secondList->getPickerRow())
        pickerRow->update();
}

//==============================================================================
KwTiledButtons::KwTiledButtons (const juce::String& name)
    : KwComponent (name)
{
}

KwTiledButtons::~KwTiledButtons()
{
    // No buttons are created by this class, so what is deleted here is whatever others added as
    // owned children. Code that keeps pointers to those buttons must drop them before the
    // container goes.
    deleteOwnedChildren();
}
