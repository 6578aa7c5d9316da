/*
 * Builds the rows that combine one or two sliders with a 50 x 50 picture picker at the right edge.
 * Each constructor lays out its children against the row's width, and creates the list through
 * makeList() before calling refresh() on it. An empty caption stops construction early, leaving
 * the child pointers null, which is why the later methods test them. The slider inherited from
 * KwSlider is used without such a test.
 */
#include "panels/KwLabelImageListSlider.h"

#include "widgets/KwBoundsExpression.h"

namespace
{
    std::unique_ptr<juce::Label> caption (const char* name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        styleRowCaption (*label);
        return label;
    }

    // Sets the source and the layout options but does not build thumbnails; the constructors call
    // refresh() for that. As refresh() builds only once, options that shape the thumbnails have to
    // be set before it.
    std::unique_ptr<GenericImageList> makeList (const juce::String& rowName, const juce::String& group,
                                                const juce::String& title, const juce::String& panelBounds)
    {
        auto list = std::make_unique<GenericImageList> (false, panelBounds);
        list->setName (rowName);
        list->setSource (group, {});
        list->columns = 3;
        list->thumbnailSize = 65;
        list->hasOpener = true;
        list->title = title;
        list->setSize (50, 50);
        return list;
    }
}

KwLabelImageListSlider::KwLabelImageListSlider (const juce::String& name, const juce::String& captionText,
                                                const juce::String& thumbnailGroup, const juce::String& listTitle,
                                                const juce::String& panelBounds)
    : KwSlider (name, nullptr)
{
    if (captionText.isEmpty())
        return;

    setBoundsExpression (*this, "0, 0, left + parent.width, top + 60");
    captionLabel = addOwnedChild (caption ("KwLabelImageListSliderLabel", captionText));
    captionLabel->setBounds (0, 5, 190, 23);

    auto list = makeList (name, thumbnailGroup, listTitle, panelBounds);
    list->showNumbers = true;
    list->showSelectionBorder = true;
    imageList = addOwnedChild (std::move (list));
    imageList->refresh();
    // For a row 300 wide the list spans x 249 to 299 and the slider x 5 to 245, which leaves 4
    // pixels between them.
    setBoundsExpression (*imageList, "parent.width - 50 - 1, 10, left + 50, top + 50");
    setBoundsExpression (*slider, "5, 18, left + parent.width - 50 - 10, top + 34");
}

KwLabelImageListSlider::~KwLabelImageListSlider()
{
    deleteOwnedChildren();
}

void KwLabelImageListSlider::selectImageByName (const juce::String& name)
{
    if (imageList != nullptr)
        imageList->selectImageNamed (name);
}

void KwLabelImageListSlider::update()
{
    if (imageList != nullptr)
        imageList->update();
    slider->updateFromModel();
    // Read again on each update, so the picker follows the string when its owner changes it. The
    // string is not owned and must stay valid for as long as the pointer is set.
    if (boundImageName != nullptr)
        selectImageByName (*boundImageName);
}

//==============================================================================
KwLabelImageListTwoSliders::KwLabelImageListTwoSliders (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& captionText, const juce::String& secondCaption,
                                                        const juce::String& thumbnailGroup, const juce::String& listTitle, int)
    : KwSlider (name, popupParent)
{
    if (captionText.isEmpty())
        return;

    setBoundsExpression (*this, "0, 0, left + parent.width - 5, top + 60");
    addOwnedChild (caption ("KwLabelImageListTwoSlidersLabel", captionText))->setBounds (0, 5, 190, 23);
    auto* second = addOwnedChild (caption ("KwLabelImageListTwoSlidersLabelSecondary", secondCaption));
    setBoundsExpression (*second, "(parent.width / 2) - 30 - 5, 5, left + 190, top + 23");

    secondSlider = addOwnedChild (std::make_unique<KwSliderBase> (name));
    // A starting size only; the bounds expression below replaces it.
    secondSlider->setSize (getWidth(), getHeight());
    // The second slider's value bubble goes where the first one's does (the workspace when null).
    secondSlider->applyKitSettings (popupParent);

    imageList = addOwnedChild (makeList (name, thumbnailGroup, listTitle, "0, 0, left + parent.width, top + parent.height"));
    imageList->refresh();
    setBoundsExpression (*imageList, "parent.width - 50 - 1, 7, left + 50, top + 50");

    // In a row 300 wide the first slider runs from x 5 to 124, the second from 124 to 248, and the
    // list starts at 249.
    setBoundsExpression (*slider, "5, 22, left + (parent.width / 2) - 26 - 5, top + 30");
    setBoundsExpression (*secondSlider, "(parent.width / 2) - 26, 22, left + (parent.width/2) - 26, top + 30");
}

KwLabelImageListTwoSliders::~KwLabelImageListTwoSliders()
{
    deleteOwnedChildren();
}

void KwLabelImageListTwoSliders::setSliderEnabled (bool shouldBeEnabled)
{
    slider->setSliderEnabled (shouldBeEnabled);
    if (secondSlider != nullptr)
        secondSlider->setSliderEnabled (shouldBeEnabled);
}

void KwLabelImageListTwoSliders::selectImageByName (const juce::String& name)
{
    if (imageList != nullptr)
        imageList->selectImageNamed (name);
}

// JUCE hands the moved slider to the listener, so one listener can tell the two apart by comparing
// it with getSecondSlider().
void KwLabelImageListTwoSliders::addSliderListenerToBoth (juce::Slider::Listener* listener)
{
    if (listener == nullptr)
        return;
    slider->addListener (listener);
    if (secondSlider != nullptr)
        secondSlider->addListener (listener);
}

// A changed picture choice does not arrive here; the caller passes it through selectImageByName().
void KwLabelImageListTwoSliders::update()
{
    slider->updateFromModel();
    if (secondSlider != nullptr)
        secondSlider->updateFromModel();
}
