/*
 * Checks how a placed picture is stored, restored, copied and measured, without a tool around it.
 * Values go from an item through saveItem into a KwPropertySet and from there through load into a
 * second item, whose controller supplies the working picture that lengths are scaled to. Where
 * that size matters, the controller is set before saving or loading. Copies take two calls,
 * createInstance and then copyFrom.
 */
#include "dormant/tools/placement/KwFunItem.h"
#include "platform/AppFolders.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"
#include "widgets/KwPanelComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    /** A controller whose working picture has a settable size. */
    struct WorkingPictureOwner : RecordingLayerCallback
    {
        // Null until setSize has run. getWorkingPicture lends the raw pointer out, and ownership
        // stays here.
        KwRef<KwImageRgbaBytes> working;

        // Replaces the whole picture, so a test can change the size between saving and loading
        // while the items keep the same controller.
        void setSize (int w, int h) { working = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h)); }
        KwImageRgbaBytes* getWorkingPicture() override { return working.get(); }
    };

    KwRef<KwImageRgbaBytes> picture (int w, int h, std::uint32_t pixel)
    {
        auto p = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->setPixel (pixel, x, y);
        return p;
    }
}

TEST (KwFunItem, ASavedItemLandsOnTheSameSpotOfAPictureOfAnotherSize)
{
    WorkingPictureOwner owner;
    owner.setSize (1000, 500);
    KwFunItem saved;
    saved.setController (&owner);
    saved.center = { 500, 250 };
    saved.scale = { 100, 50 };
    saved.orientation = 0.25;
    KwPropertySet set;
    saved.saveItem (set);

    struct Case { int w, h; float cx, cy, sw, sh; };
    // The centre scales by the ratio of its own axis, the size by one factor for both sides. From
    // 1000 x 500 to 1000 x 1000 the centre's y goes from 250 to 500, but the size stays 100 x 50,
    // so the picture is not stretched. At 2000 x 1000 centre and size both double.
    for (auto c : { Case { 2000, 1000, 1000, 500, 200, 100 }, Case { 1000, 1000, 500, 500, 100, 50 } })
    {
        owner.setSize (c.w, c.h);
        KwFunItem loaded;
        loaded.setController (&owner);
        loaded.load (set);
        EXPECT_FLOAT_EQ (loaded.center.x, c.cx);
        EXPECT_FLOAT_EQ (loaded.center.y, c.cy);
        EXPECT_FLOAT_EQ (loaded.scale.x, c.sw);
        EXPECT_FLOAT_EQ (loaded.scale.y, c.sh);
        // An angle does not depend on the picture's size, so it comes back unscaled.
        EXPECT_FLOAT_EQ ((float) loaded.orientation, 0.25f);
    }
}

TEST (KwFunItem, StoredKeysComeInOrderAndTheFileNameOnlyWhenSet)
{
    WorkingPictureOwner owner;
    owner.setSize (640, 480);
    KwFunItem item;
    item.setController (&owner);

    KwPropertySet withoutName;
    item.saveItem (withoutName);
    // Pins the set of keys as well as their order: a key added to saveItem, or moved within it,
    // fails here.
    EXPECT_EQ (withoutName.getAllKeys().joinIntoString (","),
               "imageSize.x,imageSize.y,scaleX,scaleY,centerX,centerY,orientation,isCurrentlyLocked,isFreeFormAspect");

    item.setPictureFileName ("sticker.png");
    item.toggleLock();
    item.freeFormAspect = true;
    KwPropertySet withName;
    item.saveItem (withName);
    EXPECT_EQ (withName.getAllKeys()[0], "placementImageFileName");

    KwFunItem loaded;
    loaded.setController (&owner);
    loaded.load (withName);
    EXPECT_EQ (loaded.getPictureFileName(), "sticker.png");
    EXPECT_TRUE (loaded.locked);
    EXPECT_TRUE (loaded.freeFormAspect);

    KwFunItem fromBare;
    // Neither a key nor a controller is there, and load has to cope with both being absent.
    fromBare.load (KwPropertySet());
    EXPECT_TRUE (fromBare.getPictureFileName().isEmpty());
    EXPECT_TRUE (fromBare.freeFormAspect);   // missing key reads as free-form
}

TEST (KwFunItem, HostileStoredValuesGiveABareNameAndNoNaN)
{
    WorkingPictureOwner owner;
    owner.setSize (800, 600);

    // Both kinds of slash have to end a folder part, whichever one the platform itself uses, so
    // that just the last part of the name remains.
    for (auto* name : { "../../x.png", "..\\..\\x.png", "/etc/x.png", "x.png" })
    {
        KwPropertySet set;
        set.setStringValue ("placementImageFileName", name);
        KwFunItem item;
        item.load (set);
        EXPECT_EQ (item.getPictureFileName(), "x.png") << name;
        EXPECT_EQ (item.getPictureFile().getParentDirectory(),
                   AppFolders::getPicturesFolder()) << name;
    }

    // A stored width of 0 gives no ratio to scale by, so the values are taken as they are: 40
    // stays 40 and 30 stays 30.
    KwPropertySet zeroSize;
    zeroSize.setFloatValue ("imageSize.x", 0.0f);
    zeroSize.setFloatValue ("scaleX", 40.0f);
    zeroSize.setFloatValue ("centerX", 30.0f);
    zeroSize.setStringValue ("centerY", "nan");
    KwFunItem item;
    item.setController (&owner);
    item.load (zeroSize);
    EXPECT_FLOAT_EQ (item.scale.x, 40.0f);
    EXPECT_FLOAT_EQ (item.center.x, 30.0f);
    // No particular replacement value is required, just a finite one, because a NaN would spread
    // through any arithmetic done with the centre.
    EXPECT_TRUE (std::isfinite (item.center.y));
}

TEST (KwFunItem, AnOwningCopyHasItsOwnPictureAndASharingCopySharesIt)
{
    // Held by pointer so that it can be destroyed before the copy's picture is read.
    auto original = std::make_unique<KwFunItem>();
    original->setPicture (picture (4, 3, 0xff102030u), true);
    original->center = { 10, 20 };
    original->cloneButtonEnabled = true;

    auto copy = original->createInstance();
    copy->copyFrom (*original);
    EXPECT_NE (copy->getImage(), original->getImage());
    EXPECT_EQ (copy->center.y, 20.0f);
    EXPECT_TRUE (copy->cloneButtonEnabled);
    EXPECT_NE (copy->getOptionPanel(), nullptr);
    EXPECT_NE (copy->getOptionPanel(), original->getOptionPanel());

    // Once the original is gone, the copy can answer from its own pixels alone. (3, 2) is the last
    // pixel of the 4 x 3 picture.
    original.reset();
    ASSERT_NE (copy->getImage(), nullptr);
    EXPECT_EQ (copy->getImage()->getPixel (3, 2), 0xff102030u);

    KwFunItem sharing;
    sharing.setPicture (picture (2, 2, 1u), false);
    auto shared = sharing.createInstance();
    shared->copyFrom (sharing);
    EXPECT_EQ (shared->getImage(), sharing.getImage());
    EXPECT_EQ (shared->getTypeName(), "FunItem");
}

TEST (KwFunItem, SizesLockAndPanelFit)
{
    KwFunItem item;
    EXPECT_EQ (item.getDefaultSize(), juce::Point<float> (150.0f, 150.0f));   // no picture, no canvas

    FakeToolCanvas canvas (2048, 1024);   // preview scale 2
    item.setCanvas (&canvas);
    item.setPicture (picture (40, 20, 0u), true);
    // The default keeps the picture's 2:1 shape, and its shorter side, 300, equals the plain
    // default of 150 times the preview scale of 2.
    EXPECT_EQ (item.getDefaultSize(), juce::Point<float> (600.0f, 300.0f));

    // toggleLock returns the new state, and a fresh item starts unlocked.
    EXPECT_TRUE (item.toggleLock());
    EXPECT_FALSE (item.toggleLock());

    // The limit is inclusive: 470 is enough, 469 is one short.
    EXPECT_FALSE (item.optionPanelFits (469));
    EXPECT_TRUE (item.optionPanelFits (470));

    item.buildOptionPanel();
    ASSERT_NE (item.getOptionPanel(), nullptr);
    EXPECT_EQ (item.getOptionPanel()->getBounds().getWidth(), 320);
    EXPECT_TRUE (item.isOptionPanelBuilt());
}
