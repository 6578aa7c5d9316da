/*
 * Tests a picture list that shows thumbnails from one asset pack group and maps the picked index
 * to an entry of a second, full-size group. A Workspace comes first in each test, since the list's
 * panel is put into it beside the effect column. Opening slides the panel in; a thumbnail click
 * travels through the message loop, closes the list, and the owner hears of the pick after the
 * slide-out. The tests therefore pump messages until a state is reached instead of checking
 * straight after a click. The last two tests cover the rows that carry such a list next to one or
 * two sliders.
 */
#include "WidgetTestSupport.h"

#include "imaging/assetpack/AssetPack.h"
#include "panels/KwLabelImageListSlider.h"
#include "widgets/KwBoundsExpression.h"

#include <gtest/gtest.h>

namespace
{
    // The two groups are matched by index: thumbnail 4 stands for entry 4 of the washes.
    const char* const washThumbs = "Morvane_Thumbnail_Washes";
    const char* const washes = "Morvane_Washes";

    // Keeps the sender with the index, so a test can check both how often the owner was told and
    // by which list.
    struct RecordingOwner : public GenericImageListCallback
    {
        void imageListItemSelected (GenericImageList* list, int index) override { picks.push_back ({ list, index }); }
        std::vector<std::pair<GenericImageList*, int>> picks;
    };

    /** The workspace with an effect control column at its right, as the main window lays it out. */
    struct Workspace
    {
        Workspace()
        {
            WidgetTest::ensureKitPictures();
            effect.setComponentID ("effectControlComponent");
            controller.workspace.addAndMakeVisible (effect);
            // The opened panel comes to rest on this column: x 544 = 800 - 256, y 33, height 500.
            effect.setBounds (544, 33, 256, 500);
        }
        // removeAllChildren detaches without deleting, as it must: effect is a member and is
        // destroyed with this struct.
        ~Workspace() { controller.workspace.removeAllChildren(); }

        WidgetTest::FakeController controller;
        juce::Component effect;
    };

    // Asserted before a test indexes entry names or thumbnails, which would run past the end of
    // empty arrays.
    bool packPresent() { return countAssetPackEntries (washThumbs) > 0; }

    /** The bloom row filling its parent, its list picking from the washes and telling owner. */
    struct BloomRow
    {
        BloomRow()
        {
            // A row may have no list (see the empty caption test), so the tests assert the pointer
            // again before using it.
            if (auto* list = row.getImageList())
            {
                list->owner = &owner;
                list->setFullSizeGroup (washes);
            }
        }

        // Declared before row, so it is destroyed after the list that holds a pointer to it.
        RecordingOwner owner;
        KwLabelImageListSlider row { "bloomStrengthSlider", "Bloom Strength", washThumbs, "Bloom",
                                     "0, 0, left + parent.width, top + parent.height" };
    };
}

TEST (GenericImageList, PicksAWashByIndexAndByNameWithBothSeparators)
{
    Workspace ws;
    ASSERT_TRUE (packPresent()) << "the generated asset pack (MORVANE_ASSET_PACK) is needed";

    KwLabelImageListTwoSliders row ("washStrengthSlider", nullptr, "Wash Strength", "Color Shift", washThumbs, "Washes", 0);
    auto* list = row.getImageList();
    ASSERT_NE (list, nullptr);
    list->setFullSizeGroup (washes);
    // getEntryCount() does not follow the full-size group (the refusal test sets a smaller group
    // and the count stays above it), so equality here shows that the groups pair up.
    ASSERT_EQ (list->getEntryCount(), countAssetPackEntries (washes));
    const auto names = listAssetPackEntries (washes, false);

    struct Case { juce::String name; int expected; };
    // A path is cut after its last slash of either kind, loses its extension and is matched
    // without regard to case. "Washes\Sub/" plus names[7] and ".png" has both separators and still
    // gives 7. The unknown name follows that case, so its 0 shows that a miss resets the selection
    // instead of keeping 7.
    const Case cases[] = {
        { names[2], 2 },
        { "/home/user/washes/" + names[5] + ".jpg", 5 },
        { "C:\\Washes\\" + names[5].toLowerCase() + ".JPG", 5 },
        { "Washes\\Sub/" + names[7] + ".png", 7 },
        { "no-such-wash", 0 },
    };
    for (const auto& c : cases)
    {
        list->selectImageNamed (c.name);
        EXPECT_EQ (list->getSelectedIndex(), c.expected) << c.name;
        EXPECT_EQ (list->getSelectedFullSizeEntry(), names[c.expected]) << c.name;
    }

    // The picked entry's full-size picture reads from the pack.
    list->setSelectedIndex (3);
    EXPECT_TRUE (loadAssetPackImage (washes, list->getSelectedFullSizeEntry()).isValid());
}

TEST (GenericImageList, PickSlidesOutAndTellsTheOwnerOnceLater)
{
    Workspace ws;
    ASSERT_TRUE (packPresent());
    BloomRow bloom;
    auto& owner = bloom.owner;
    auto* list = bloom.row.getImageList();
    ASSERT_NE (list, nullptr);

    // Thumbnails exist before the first opening; the click on the opener only brings them into
    // view.
    EXPECT_EQ ((int) list->getThumbnails().size(), list->getEntryCount());
    // In whole numbers: 254 - 16 = 238, 238 / 3 = 79, 79 - 12 = 67.
    EXPECT_EQ (list->thumbnailSize, 67);   // (254 - 16) / 3 - 12
    // The second thumbnail starts at x 93: a margin of 13, the first thumbnail's 67 and a gap of
    // 13.
    EXPECT_EQ (list->getThumbnails()[1]->getBounds(), juce::Rectangle<int> (13 + 67 + 13, 5, 67, 67));

    list->clickOpener();
    // isOpen() turns true with the click, long before the panel has arrived; isSliding() tells the
    // two states apart.
    EXPECT_TRUE (list->isOpen());
    EXPECT_EQ (list->getSlideComponent()->getParentComponent(), &ws.controller.workspace);
    list->clickOpener();            // during the slide-in: ignored
    EXPECT_TRUE (list->isOpen());
    // The panel is 306 wide, 50 more than the column, so at rest it reaches x 850 and its last 50
    // pixels lie beyond the workspace.
    EXPECT_TRUE (WidgetTest::pumpUntil ([list]
                 { return list->getSlideComponent()->getBounds() == juce::Rectangle<int> (800 - 256, 33, 306, 500); }))
        << list->getSlideComponent()->getBounds().toString();

    // Reaching the final bounds does not yet mean the animation has let go. Waiting for it keeps
    // this test apart from the next one, which clicks during the slide.
    ASSERT_TRUE (WidgetTest::pumpUntil ([list] { return ! list->isSliding(); }));
    list->getThumbnails()[4]->triggerClick();
    // triggerClick() only posts the click; this delivers it without waiting for the slide-out, so
    // the moment between closing and telling the owner can be checked.
    TestMessageLoop::deliverPosted();
    EXPECT_FALSE (list->isOpen());
    EXPECT_TRUE (owner.picks.empty());   // told once the panel has slid out
    // Waits for three effects together: the owner told, the panel detached from the workspace, and
    // the end of the panel's session logged last by the controller.
    EXPECT_TRUE (WidgetTest::pumpUntil ([list, &ws, &owner]
                 { return ! owner.picks.empty() && list->getSlideComponent()->getParentComponent() == nullptr
                       && ws.controller.events.back() == "end:slideComponent"; }));
    // Leaves time for a second, unwanted report to arrive before the picks are counted.
    WidgetTest::pumpMessages (50);
    ASSERT_EQ (owner.picks.size(), 1u);
    EXPECT_EQ (owner.picks[0], std::make_pair (list, 4));
    // The border starts 3 pixels left of and above the thumbnail it surrounds.
    EXPECT_EQ (list->getSelectionBorder()->getPosition(), list->getThumbnails()[4]->getPosition() - juce::Point<int> (3, 3));
    EXPECT_EQ (list->getSlideComponent()->getParentComponent(), nullptr);
    EXPECT_EQ (ws.controller.events.back(), "end:slideComponent");
}

// A pick in the last frames of the slide-in slides the panel out as any other pick.
TEST (GenericImageList, PickWhileTheListSlidesInSlidesItOutOnce)
{
    Workspace ws;
    ASSERT_TRUE (packPresent());
    BloomRow bloom;
    auto& owner = bloom.owner;
    auto* list = bloom.row.getImageList();
    ASSERT_NE (list, nullptr);

    list->clickOpener();
    // Guards the premise: were the slide already over, the click below would test the ordinary
    // case.
    ASSERT_TRUE (list->isSliding());
    list->getThumbnails()[2]->triggerClick();   // delivered on the next message, the panel still moving

    EXPECT_TRUE (WidgetTest::pumpUntil ([list, &ws, &owner]
                 { return ! owner.picks.empty() && list->getSlideComponent()->getParentComponent() == nullptr
                       && ws.controller.events.back() == "end:slideComponent"; }))
        << list->getSlideComponent()->getBounds().toString();
    // The slide-in that was cut short must not leave the list marked as sliding, since an opener
    // click is ignored in that state.
    EXPECT_TRUE (WidgetTest::pumpUntil ([list] { return ! list->isSliding(); }));
    ASSERT_EQ (owner.picks.size(), 1u);
    EXPECT_EQ (owner.picks[0], std::make_pair (list, 2));
    EXPECT_FALSE (list->isOpen());
}

TEST (GenericImageList, PickOutsideTheFullSizeGroupIsRefused)
{
    Workspace ws;
    ASSERT_TRUE (packPresent());
    RecordingOwner owner;
    KwLabelImageListSlider row ("bloomStrengthSlider", "Bloom Strength", washThumbs, "Bloom", {});
    auto* list = row.getImageList();
    list->owner = &owner;
    // A full-size group with fewer entries than the thumbnail group.
    list->setFullSizeGroup ("Morvane_Blooms");
    const int blooms = countAssetPackEntries ("Morvane_Blooms");
    // Makes sure that thumbnail number blooms exists although the full-size group has no entry for
    // it.
    ASSERT_LT (blooms, list->getEntryCount());

    list->clickOpener();
    WidgetTest::pumpUntil ([list] { return ! list->isSliding(); });
    // Entries run from 0 to blooms - 1, so this is the first index without a full-size picture.
    list->getThumbnails()[(size_t) blooms]->triggerClick();
    // A refusal gives no event to wait for, so a fixed time is pumped, in which a wrong report or
    // a slide-out would show.
    WidgetTest::pumpMessages (600);
    EXPECT_TRUE (owner.picks.empty());
    EXPECT_EQ (list->getSelectedIndex(), 0);
    EXPECT_TRUE (list->isOpen());

    // Escape with a modifier is not consumed; without one it closes the panel.
    EXPECT_FALSE (list->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), nullptr));
    // The return value tells whether the key was consumed; an unconsumed one is left for other
    // handlers.
    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_FALSE (list->isOpen());
    // Lets the slide-out end before the row and the workspace are destroyed.
    WidgetTest::pumpUntil ([list] { return ! list->isSliding(); });
}

TEST (KwLabelImageListRows, EmptyCaptionRowsAreBareSlidersAndSafe)
{
    Workspace ws;
    KwLabelImageListSlider one ("bloomStrengthSlider", {}, washThumbs, "Bloom", {});
    // The empty first caption decides: the second slider is left out too, although "Color Shift"
    // is given.
    KwLabelImageListTwoSliders two ("washStrengthSlider", nullptr, {}, "Color Shift", washThumbs, "Washes", 0);
    EXPECT_EQ (one.getImageList(), nullptr);
    EXPECT_EQ (two.getImageList(), nullptr);
    EXPECT_EQ (two.getSecondSlider(), nullptr);
    EXPECT_EQ (one.getHeight(), 0);

    juce::String name ("A10");
    one.boundImageName = &name;
    juce::Slider::Listener* none = nullptr;
    struct Listener : public juce::Slider::Listener { void sliderValueChanged (juce::Slider*) override {} } listener;
    // The second round repeats the calls on rows already updated and disabled, and swaps the null
    // listener for a real one. With no list and no second slider, each call has to cope with
    // missing parts.
    for (int round = 0; round < 2; ++round)
    {
        one.update();
        one.selectImageByName ("A11");
        one.setSliderEnabled (false);
        two.update();
        two.selectImageByName ("A11");
        // Off in round 0, on in round 1, so the final check shows that the slider can be enabled
        // again.
        two.setSliderEnabled (round == 1);
        two.addSliderListenerToBoth (round == 0 ? none : &listener);
    }
    EXPECT_TRUE (two.getSlider().isEnabled());
}

TEST (KwLabelImageListRows, TwoSliderGeometryAtPanelWidth)
{
    Workspace ws;
    juce::Component panel;
    panel.setSize (253, 200);
    // A component does not own its children, hence the removal and delete at the end of the test.
    auto* row = new KwLabelImageListTwoSliders ("washStrengthSlider", nullptr, "Wash Strength", "Color Shift", washThumbs, "Washes", 0);
    panel.addAndMakeVisible (row);
    // Set once the row has a parent, because the expression reads parent.width: 253 - 5 = 248.
    setBoundsExpression (*row, "0, 0, left + parent.width - 5, top + 60");

    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 248, 60));
    EXPECT_EQ (row->getImageList()->getBounds(), juce::Rectangle<int> (248 - 51, 7, 50, 50));
    // The row is split at 124, half of 248, shifted left by 26. The first slider spans 5 to 98,
    // the second 98 to 196, one pixel short of the list at 197.
    EXPECT_EQ (row->getSlider().getBounds(), juce::Rectangle<int> (5, 22, 124 - 26 - 5, 30));
    EXPECT_EQ (row->getSecondSlider()->getBounds(), juce::Rectangle<int> (124 - 26, 22, 124 - 26, 30));
    EXPECT_EQ (row->getSecondSlider()->getName(), "washStrengthSlider");

    float shift = 0.3f;
    row->getSecondSlider()->boundFloat = &shift;
    row->update();
    // 0.3f is about 1.2e-8 away from 0.3, more than the tolerance, so this passes only if the
    // value is rounded on its way into the slider.
    EXPECT_NEAR (row->getSecondSlider()->getValue(), 0.3, 1e-9);
    panel.removeChildComponent (row);
    delete row;
}
