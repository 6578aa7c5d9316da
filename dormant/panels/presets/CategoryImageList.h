#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class KwImageButton;

/** One picture category: a display name and the name of its asset-pack group. */
using CategoryEntry = std::pair<juce::String, juce::String>;

/** One picture category shown as a framed, shadowed picture button: the picture is the first
    picture of the first entry's asset-pack group, shared through the image-list cache under that
    picture's name (every button of a group shows the same picture object).

    Empty until setEntries (or build); every build makes a new picture button "ImageButtonClosed"
    at (2, 2, width - 4, height - 4), then a shadow ("shadow-image-list") over it and a border
    ("ImageListBorder", named "TempImageComp") over the whole component, neither taking clicks.
    Size the component before building. A group that is missing, empty or whose first picture does
    not decode leaves the button without a picture. The component deletes its children.
    Message thread only.
*/
class CategoryImageListButton : public KwComponent,
                                public juce::Button::Listener
{
public:
    explicit CategoryImageListButton (const juce::String& name = {});
    ~CategoryImageListButton() override;

    /** build with a copy of entries; an empty list does nothing. */
    virtual void setEntries (const std::vector<CategoryEntry>& entries);
    /** For a non-empty list: createPictureButton, showEntryPicture, addShadowOverlay, addBorderOverlay. */
    virtual void build (const std::vector<CategoryEntry>& entries);
    /** A valid picture becomes the button's normal, over and down picture (opacities 0.9, 0.9 and
        1.0); an invalid one changes nothing.
    */
    virtual void setButtonPicture (const juce::Image& picture);
    /** Deletes an earlier picture button and adds a new one. */
    virtual void createPictureButton();
    virtual void addShadowOverlay();
    virtual void addBorderOverlay();
    /** Shows the first picture of the first entry's group (see the class notes). */
    virtual void showEntryPicture (const std::vector<CategoryEntry>& entries);

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    /** The picture button, or null before the first build. */
    KwImageButton* getPictureButton() const noexcept { return pictureButton; }

private:
    KwImageButton* pictureButton = nullptr;   ///< a child; deleted with the others

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryImageListButton)
};

/** The listener set of a slide-in list of picture categories, without behaviour: a product that
    lists categories derives from it and supplies what clicks, timers, notifications and keys do.
    The destructor deletes every child, last first, then cancels a pending asynchronous update
    and stops the timers. Message thread only.
*/
class CategoryImageList : public KwComponent,
                          public juce::Button::Listener,
                          public juce::MultiTimer,
                          public juce::ChangeListener,
                          public juce::AsyncUpdater,
                          public KwControlChangedCallback,
                          public juce::KeyListener
{
public:
    explicit CategoryImageList (const juce::String& name = {}) : KwComponent (name) {}
    ~CategoryImageList() override;

    JUCE_DECLARE_NON_COPYABLE (CategoryImageList)
};

/** The slide component of a list of picture categories: the same listener set as
    CategoryImageList (and not derived from it), without behaviour of its own.
*/
class CategoryImageListSlideComponent : public KwComponent,
                                        public juce::Button::Listener,
                                        public juce::MultiTimer,
                                        public juce::ChangeListener,
                                        public juce::AsyncUpdater,
                                        public KwControlChangedCallback,
                                        public juce::KeyListener
{
public:
    explicit CategoryImageListSlideComponent (const juce::String& name = {}) : KwComponent (name) {}
    ~CategoryImageListSlideComponent() override;

    JUCE_DECLARE_NON_COPYABLE (CategoryImageListSlideComponent)
};
