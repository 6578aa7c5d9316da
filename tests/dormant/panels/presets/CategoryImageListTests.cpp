/*
 * Checks the button that stands for a group of asset pack entries with one picture. The helper
 * builds it at 80 x 60, and the tests read its child components by index, so the order picture,
 * plain overlay, named overlay is part of what is checked. The first test needs the generated
 * asset pack; the second passes no entries, then a group that does not exist.
 */
#include "dormant/panels/presets/CategoryImageList.h"

#include "WidgetTestSupport.h"
#include "imaging/assetpack/AssetPack.h"
#include "widgets/KwImageButton.h"

#include <gtest/gtest.h>

namespace
{
    const char* const washThumbs = "Morvane_Thumbnail_Washes";

    /** A built button of 80 x 60 for entries. */
    std::unique_ptr<CategoryImageListButton> builtButton (const std::vector<CategoryEntry>& entries)
    {
        WidgetTest::ensureKitPictures();
        auto button = std::make_unique<CategoryImageListButton>();
        button->setSize (80, 60);
        button->setEntries (entries);
        return button;
    }
}

TEST (CategoryImageListButton, ShowsTheGroupsFirstPictureSharedBetweenButtonsUnderItsOverlays)
{
    ASSERT_GT (countAssetPackEntries (washThumbs), 0) << "the generated asset pack (MORVANE_ASSET_PACK) is needed";

    auto first = builtButton ({ { "Washes", washThumbs }, { "Ignored", "NoSuchGroup" } });
    ASSERT_EQ (first->getNumChildComponents(), 3);
    auto* picture = first->getPictureButton();
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (first->getChildComponent (0), picture);
    EXPECT_EQ (picture->getName(), "ImageButtonClosed");
    EXPECT_EQ (picture->getBounds(), juce::Rectangle<int> (2, 2, 76, 56));
    EXPECT_EQ (first->getChildComponent (1)->getBounds(), juce::Rectangle<int> (2, 2, 76, 56));
    EXPECT_EQ (first->getChildComponent (2)->getName(), "TempImageComp");
    EXPECT_EQ (first->getChildComponent (2)->getBounds(), juce::Rectangle<int> (0, 0, 80, 60));
    // Both flags start true, so a false afterwards can only come from the call. The top overlay
    // covers the whole button, and letting clicks through keeps the picture beneath it clickable.
    bool clicks = true, childClicks = true;
    first->getChildComponent (2)->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    const auto expected = loadAssetPackImage (washThumbs, listAssetPackEntries (washThumbs, false)[0]);
    ASSERT_TRUE (picture->getNormalImage().isValid());
    EXPECT_EQ (picture->getNormalImage().getBounds(), expected.getBounds());

    // A second button of the group finds the decoded picture in the cache: the same object.
    auto second = builtButton ({ { "Again", washThumbs } });
    EXPECT_EQ (second->getPictureButton()->getNormalImage(), picture->getNormalImage());

    // Building again replaces the picture button and adds two more overlays.
    juce::Component::SafePointer<juce::Component> old (picture);
    first->build ({ { "Washes", washThumbs } });
    EXPECT_EQ (old, nullptr);
    // The old picture's removal leaves two of the three children; a new picture and two overlays
    // make five. The new picture therefore sits at index 2, after the two old overlays.
    EXPECT_EQ (first->getNumChildComponents(), 5);
    EXPECT_EQ (first->getChildComponent (2), first->getPictureButton());
}

TEST (CategoryImageListButton, NoEntriesBuildNothingAndAMissingGroupLeavesTheButtonBlank)
{
    auto empty = builtButton ({});
    EXPECT_EQ (empty->getNumChildComponents(), 0);
    EXPECT_EQ (empty->getPictureButton(), nullptr);

    auto missing = builtButton ({ { "Nothing", "NoSuchGroup" } });
    // An unknown group still gets its picture button and two overlays, but with an invalid image;
    // an empty list gets no child at all.
    ASSERT_NE (missing->getPictureButton(), nullptr);
    EXPECT_FALSE (missing->getPictureButton()->getNormalImage().isValid());
    EXPECT_EQ (missing->getNumChildComponents(), 3);
}
