/*
 * Builds a picture tile from layered children and fills it with the first picture of an asset-pack
 * group. The order in build matters: the button must exist before showEntryPicture can give it a
 * picture, and the shadow and border come afterwards so that they lie over it. Decoded pictures
 * pass through ImageListCache, so tiles of one group can share them. The two list classes add just
 * their teardown here.
 */
#include "dormant/panels/presets/CategoryImageList.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "panels/GenericImageList.h"
#include "widgets/KwImageButton.h"

CategoryImageListButton::CategoryImageListButton (const juce::String& name)
    : KwComponent (name)
{
}

CategoryImageListButton::~CategoryImageListButton()
{
    deleteOwnedChildren();
}

void CategoryImageListButton::setEntries (const std::vector<CategoryEntry>& entries)
{
    if (! entries.empty())
        build (std::vector<CategoryEntry> (entries));
}

void CategoryImageListButton::build (const std::vector<CategoryEntry>& entries)
{
    if (entries.empty())
        return;

    createPictureButton();
    showEntryPicture (std::vector<CategoryEntry> (entries));
    addShadowOverlay();
    addBorderOverlay();
}

void CategoryImageListButton::createPictureButton()
{
    if (pictureButton != nullptr)
    {
        // The member is cleared before the delete, so it does not point at a half-destroyed button
        // while the old one goes.
        auto* old = pictureButton;
        pictureButton = nullptr;
        delete old;
    }

    pictureButton = addOwnedChild (std::make_unique<KwImageButton> ("ImageButtonClosed"));
    // The inset leaves a 2-pixel frame on each side: a 100 x 60 component gets a 96 x 56 button.
    pictureButton->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
    pictureButton->addListener (this);
}

void CategoryImageListButton::setButtonPicture (const juce::Image& picture)
{
    if (! picture.isValid() || pictureButton == nullptr)
        return;

    pictureButton->setImages (false, false, false,
                              picture, 0.9f, juce::Colour(),
                              picture, 0.9f, juce::Colour(),
                              picture, 1.0f, juce::Colour());
}

void CategoryImageListButton::addShadowOverlay()
{
    auto* shadow = addOwnedChild (std::make_unique<juce::ImageComponent> (juce::String()));
    shadow->setImage (getInterfaceImage ("shadow-image-list"), juce::RectanglePlacement::stretchToFit);
    shadow->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
    // The shadow covers the button's whole area, so it must let clicks through for the button to
    // receive them.
    shadow->setInterceptsMouseClicks (false, false);
}

void CategoryImageListButton::addBorderOverlay()
{
    auto* border = addOwnedChild (std::make_unique<juce::ImageComponent> ("TempImageComp"));
    border->setImage (getInterfaceImage ("ImageListBorder"), juce::RectanglePlacement::stretchToFit);
    border->setBounds (0, 0, getWidth(), getHeight());
    border->setInterceptsMouseClicks (false, false);
}

void CategoryImageListButton::showEntryPicture (const std::vector<CategoryEntry>& entries)
{
    if (entries.empty())
        return;

    const auto& group = entries.front().second;
    const auto names = listAssetPackEntries (group, false);

    // A missing or empty group has no first picture: the button stays without one.
    if (names.isEmpty())
        return;

    const auto& key = names[0];
    auto picture = ImageListCache::find (key);

    if (! picture.isValid())
    {
        picture = loadAssetPackImage (group, key);

        // Only a decoded picture is cached; after a failure the next call tries to load it again.
        if (picture.isValid())
            ImageListCache::add (picture, key);
    }

    setButtonPicture (picture);
}

//==============================================================================
CategoryImageList::~CategoryImageList()
{
    deleteOwnedChildren();
    // Cancelling after the children are gone also drops an update requested while they were being
    // deleted.
    cancelPendingUpdate();
}

CategoryImageListSlideComponent::~CategoryImageListSlideComponent()
{
    deleteOwnedChildren();
    cancelPendingUpdate();
}
