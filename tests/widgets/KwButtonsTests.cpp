/*
 * Checks the label, checkbox and image button widgets by sending mouse events straight to them and
 * reading back names, bounds, callbacks and rendered pixels. The press, release and click helpers
 * play the user, a local receiver notes what a checkbox reports, and a fake controller notes what
 * a menu button reports. Looks are judged from component snapshots, either compared pixel by pixel
 * or sampled at chosen points. Tests that depend on the kit pictures call ensureKitPictures before
 * they create a widget, and two of them also paste their snapshots into one sheet and write it to
 * a file.
 */
#include "WidgetTestSupport.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwCheckbox.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwMainMenuButton.h"
#include "widgets/KwRoundRectangleButton.h"
#include "widgets/KwThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
    // Reads the checkbox state inside the callback, not afterwards, so the recorded states show
    // whether the toggle came before the report.
    struct Receiver : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override
        {
            names.add (sender->getName());
            // The checkbox and its inner box share one name, so the name alone cannot tell which
            // of them was sent. The cast can: a state is only recorded when the sender is the
            // KwCheckbox itself.
            if (auto* box = dynamic_cast<KwCheckbox*> (sender))
                states.push_back (box->isChecked());
        }
        juce::StringArray names;
        std::vector<bool> states;
    };

    // Calls the handler directly, so no window or hit test is involved. Press and release use the
    // same point inside the component, which lets the pair count as a click.
    void press (juce::Component& c)   { c.mouseDown (WidgetTest::mouseEventAt (c, 5.0f, 5.0f)); }
    void release (juce::Component& c) { c.mouseUp (WidgetTest::mouseEventAt (c, 5.0f, 5.0f)); }
    void click (juce::Component& c)   { press (c); release (c); }

    /** Pastes snapshots side by side on a dark background, each at 2x so that details show. */
    juce::Image sheet (const std::vector<juce::Image>& parts, int gap = 8)
    {
        // The width starts with one gap and each part adds twice its width plus another gap. For
        // parts of 190x31 and 180x15 with a gap of 8 that is 8 + 388 + 368 = 764, and the height
        // is 62 + 16 = 78. An empty list still gives a valid image of 8x16.
        int w = gap, h = 0;
        for (const auto& p : parts)
        {
            w += p.getWidth() * 2 + gap;
            h = juce::jmax (h, p.getHeight() * 2);
        }
        juce::Image out (juce::Image::ARGB, w, h + 2 * gap, true);
        juce::Graphics g (out);
        g.fillAll (juce::Colour (48, 48, 48));
        // Repeats the steps of the width sum above, so the two loops must stay in line. In that
        // example the parts land at x = 8 and x = 396.
        int x = gap;
        for (const auto& p : parts)
        {
            g.drawImage (p, x, gap, p.getWidth() * 2, p.getHeight() * 2, 0, 0, p.getWidth(), p.getHeight());
            x += p.getWidth() * 2 + gap;
        }
        return out;
    }

    // Exact comparison with no tolerance. The bounds are compared first, so the loops never read a
    // pixel outside either image; two empty images count as the same.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}

TEST (KwLabel, NameTextAndTextWidth)
{
    KwLabel label ("washBarLabel", "Wash");
    EXPECT_EQ (label.getName(), "washBarLabel");
    EXPECT_EQ (label.getText(), "Wash");
    // The text width is cut to a whole number before the border is added, so a text 30.7 wide
    // would give 30 + 5 = 35.
    EXPECT_EQ (label.getTextWidth(), (int) label.getFont().getStringWidthFloat ("Wash") + 5);
    label.setBorderSize ({ 1, 9, 1, 9 });
    // Only one of the two side borders counts: with 9 on the left and 9 on the right the result
    // grows by 9, not 18.
    EXPECT_EQ (label.getTextWidth(), (int) label.getFont().getStringWidthFloat ("Wash") + 9);

    KwImageComponent view ("barBackground");
    EXPECT_EQ (view.getName(), "barBackground");
    EXPECT_EQ (view.getImagePlacement().getFlags(), juce::RectanglePlacement::centred);
}

TEST (KwCheckbox, EachClickTogglesFirstThenReportsAndPressingShowsTheOppositeState)
{
    WidgetTest::ensureKitPictures();
    Receiver receiver;
    KwCheckbox box ("useImageLocationCheckbox", "Use Image Location", &receiver);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 190, 31));
    EXPECT_EQ (box.getBox().getName(), "useImageLocationCheckbox");
    EXPECT_EQ (box.getBox().getBounds(), box.getLocalBounds());
    EXPECT_EQ (box.getCaptionLabel().getName(), "KwPanelComponentTitleLabel");
    // The caption starts at 32, one pixel past the 31 pixel square that holds the picture.
    EXPECT_EQ (box.getCaptionLabel().getBounds(), juce::Rectangle<int> (32, 1, 126, 30));
    EXPECT_FALSE (box.isChecked());

    // The mouse goes to the inner box, since that is the part that handles clicks; the outer
    // checkbox does the reporting.
    click (box.getBox());
    click (box.getBox());
    EXPECT_EQ (receiver.names, juce::StringArray ("useImageLocationCheckbox", "useImageLocationCheckbox"));
    // The box starts unchecked, so the first report must already see true and the second false.
    // Reporting before toggling would give false, true.
    EXPECT_EQ (receiver.states, (std::vector<bool> { true, false }));
    EXPECT_FALSE (box.isChecked());

    // The square of the box's height at the left shows the state; pressing shows the opposite.
    const auto square = [&box] { return box.createComponentSnapshot ({ 0, 0, 31, 31 }); };
    const auto uncheckedLook = square();
    box.setChecked (true);   // silent
    // Still the two reports from the clicks, so setChecked added none.
    EXPECT_EQ (receiver.names.size(), 2);
    const auto checkedLook = square();
    EXPECT_FALSE (samePixels (uncheckedLook, checkedLook));
    // Pressed but not yet released: the box is still checked while it is drawn with the unchecked
    // look.
    press (box.getBox());
    EXPECT_TRUE (samePixels (square(), uncheckedLook));
    // Completes the click, and only now does the state change from checked to unchecked.
    release (box.getBox());
    EXPECT_FALSE (box.isChecked());

    // A null receiver is allowed: the click still toggles the box, there is just nobody to tell.
    KwCheckbox silent ("renderingModeCheckbox", "Manual Render", nullptr);
    click (silent.getBox());
    EXPECT_TRUE (silent.isChecked());
}

TEST (KwCheckbox, SnapshotsWithCaption)
{
    // The result picks the file name at the end, so runs with different picture sets do not
    // overwrite each other's sheet.
    const bool ownPictures = WidgetTest::ensureKitPictures();
    std::vector<juce::Image> parts;
    // Two heights are used because the picture square follows the height: 31 pixels wide in the
    // first size, 15 in the second.
    for (const auto& size : { juce::Rectangle<int> (0, 0, 190, 31), juce::Rectangle<int> (0, 0, 180, 15) })
        for (bool checked : { false, true })
        {
            juce::Component background;
            background.setBounds (size);
            KwCheckbox box ("showTooltips", "Show Tooltips", nullptr);
            box.setBounds (size);
            box.setChecked (checked);
            // Taken before the state is flipped below, so the sheet shows the state named by the
            // loop variable.
            auto image = box.createComponentSnapshot (box.getLocalBounds());
            // The picture stays in the square of the box's height at the left, never under the
            // caption: right of it both states look the same.
            box.setChecked (! checked);
            const auto other = box.createComponentSnapshot (box.getLocalBounds());
            // Everything right of the square, leaving out one column next to it. For 190x31 this
            // is x = 32 and width 158, for 180x15 it is x = 16 and width 164; both end at the
            // right edge.
            const juce::Rectangle<int> caption (size.getHeight() + 1, 0, size.getWidth() - size.getHeight() - 1, size.getHeight());
            EXPECT_TRUE (samePixels (image.getClippedImage (caption), other.getClippedImage (caption)));
            const juce::Rectangle<int> picture (0, 0, size.getHeight(), size.getHeight());
            // The counterpart of the caption check: without it, a checkbox that drew no state at
            // all would pass.
            EXPECT_FALSE (samePixels (image.getClippedImage (picture), other.getClippedImage (picture)));
            parts.push_back (image);
        }
    WidgetTest::writeSnapshot (sheet (parts), ownPictures ? "checkbox_with_caption.png" : "checkbox_with_caption_standins.png");
}

TEST (KwMainMenuButton, PressReleaseAndLeavingReportToTheController)
{
    WidgetTest::ensureKitPictures();
    // The button is never handed this controller, yet its reports arrive here. Declared before the
    // button, it also outlives it.
    WidgetTest::FakeController controller;
    juce::Image icon (juce::Image::ARGB, 40, 40, true);
    icon.clear (icon.getBounds(), juce::Colours::white);

    KwMainMenuButton original ("originalButton", icon, "Show the original");
    original.setVisible (true);   // the framework's button ignores presses while hidden
    EXPECT_EQ (original.getName(), "originalButton");
    EXPECT_EQ (original.getTooltip(), "Show the original");
    EXPECT_EQ (original.getBounds(), juce::Rectangle<int> (0, 0, 51, 30));
    EXPECT_EQ (original.getIconComponent().getBounds(), juce::Rectangle<int> (15, 5, 20, 20));
    bool clicksSelf = true, clicksChildren = true;
    original.getIconComponent().getInterceptsMouseClicks (clicksSelf, clicksChildren);
    // The icon must let the mouse through, otherwise a click on the middle of the button would end
    // at the icon and not reach the button.
    EXPECT_FALSE (clicksSelf);

    int clicks = 0;
    original.onClick = [&clicks] { ++clicks; };
    click (original);   // no press-and-release reporting: only the framework click
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (controller.events.empty());

    // From here on the press, the release and leaving while pressed each add one report, on top of
    // the framework's own click.
    original.setReportsPressAndRelease (true);
    press (original);
    EXPECT_TRUE (original.isPressed());
    release (original);
    EXPECT_TRUE (original.isPressed());   // the release does not clear it
    // x = 60 lies outside the 51 pixel wide button. Leaving is what clears the pressed state, and
    // it sends the third report.
    original.mouseExit (WidgetTest::mouseEventAt (original, 60.0f, 5.0f));
    EXPECT_FALSE (original.isPressed());
    // The button is no longer pressed, so this second exit must add nothing; the list below stays
    // at three entries.
    original.mouseExit (WidgetTest::mouseEventAt (original, 60.0f, 5.0f));
    EXPECT_EQ (controller.events, (std::vector<juce::String> { "changed:originalButton", "changed:originalButton", "changed:originalButton" }));
    // One click from before reporting was switched on and one after it, so reporting does not
    // replace onClick.
    EXPECT_EQ (clicks, 2);

    controller.events.clear();
    original.setEnabled (false);
    press (original);
    release (original);
    EXPECT_TRUE (controller.events.empty());
}

TEST (KwImageButtons, StatesSnapshot)
{
    const bool ownPictures = WidgetTest::ensureKitPictures();
    std::vector<juce::Image> parts;

    const auto icon = getInterfaceImage ("tool_undo");
    KwMainMenuButton toolbar ("undoButton", icon, "Undo");
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        // Sets the look directly, with no mouse events, in the order normal, over, down; the
        // indexes used below rely on that order.
        toolbar.setState (state);
        parts.push_back (toolbar.createComponentSnapshot (toolbar.getLocalBounds()));
    }
    // This point and the next lie outside the icon area the previous test finds at (15, 5) with
    // size 20x20, so they sample the background and not the icon.
    EXPECT_EQ (parts[0].getPixelAt (3, 15).getAlpha(), 0);   // the background is invisible at rest
    EXPECT_GT (parts[1].getPixelAt (25, 2).getAlpha(), 0);

    KwThreeImageButton done ("savePreferenceDoneButton", "Done", false);
    done.setSize (100, 27);
    KwThreeImageButton random ("TwoToneRandomButton", "Randomize Colors", true);
    random.setSize (130, 31);
    parts.push_back (done.createComponentSnapshot (done.getLocalBounds()));
    // A button made with false as its last argument changes its look through setActive, while the
    // one made with true is changed through its enablement below.
    done.setActive (true);
    parts.push_back (done.createComponentSnapshot (done.getLocalBounds()));
    parts.push_back (random.createComponentSnapshot (random.getLocalBounds()));
    random.setEnabled (false);
    parts.push_back (random.createComponentSnapshot (random.getLocalBounds()));

    KwRoundRectangleButton ok ("savePresetDoneButton", "Ok", "Save the preset", {});
    ok.setSize (80, 24);
    parts.push_back (ok.createComponentSnapshot (ok.getLocalBounds()));
    ok.setState (juce::Button::buttonDown);
    parts.push_back (ok.createComponentSnapshot (ok.getLocalBounds()));
    // Reads the last part, so no other snapshot may be added between the pressed look and this
    // check. The colour must match exactly.
    EXPECT_EQ (parts.back().getPixelAt (40, 4), juce::Colour (61, 176, 192));

    WidgetTest::writeSnapshot (sheet (parts), ownPictures ? "image_button_states.png" : "image_button_states_standins.png");
}

TEST (KwThreeImageButton, AlwaysActiveLookFollowsEnablementAndCaption)
{
    WidgetTest::ensureKitPictures();
    // Comparing juce::Image objects with == asks whether they share the same pixel data, not
    // whether they look alike. The checks below therefore need the button and this call to get the
    // very same image from the registry.
    const auto cyan = getInterfaceImage ("Button_Cyan_Center");
    const auto cyanActive = getInterfaceImage ("Button_Cyan_Center_Active");

    juce::Component parent;
    auto button = std::make_unique<KwThreeImageButton> ("TwoToneRandomButton", "Randomize Colors", true);
    parent.addAndMakeVisible (*button);
    // Index 1 is the centre piece, as the comparison with the centre images shows.
    EXPECT_EQ (button->getRestImage (1), cyanActive);
    parent.setEnabled (false);   // an ancestor counts
    EXPECT_EQ (button->getRestImage (1), cyan);
    parent.setEnabled (true);
    EXPECT_EQ (button->getRestImage (1), cyanActive);

    // An assertion and not an expectation, because the lines after it use the pointer.
    ASSERT_NE (button->getCaptionLabel(), nullptr);
    EXPECT_EQ (button->getCaptionLabel()->getName(), "label");
    button->setSize (100, 31);
    EXPECT_EQ (button->getCaptionLabel()->getBounds(), juce::Rectangle<int> (0, 0, 100, 31));
    bool clicksSelf = true, clicksChildren = true;
    button->getCaptionLabel()->getInterceptsMouseClicks (clicksSelf, clicksChildren);
    // The caption covers the whole button, so if it took clicks the button itself would receive
    // none.
    EXPECT_FALSE (clicksSelf);

    // An empty caption creates no label, so callers must be ready for a null pointer. This button
    // is enabled but still rests on the plain image, because it was not made always active.
    KwThreeImageButton plain ("plain", {}, false);
    EXPECT_EQ (plain.getCaptionLabel(), nullptr);
    EXPECT_EQ (plain.getRestImage (1), cyan);

    // Caps at half their pixel width, the centre from there, 12 narrower than the button.
    plain.setSize (100, 27);
    const auto snapshot = plain.createComponentSnapshot (plain.getLocalBounds());
    EXPECT_GT (snapshot.getPixelAt (50, 13).getAlpha(), 0);
    // Only 3 pixels from the right edge of the 100 pixel wide button, so the picture has to reach
    // that far.
    EXPECT_GT (snapshot.getPixelAt (97, 13).getAlpha(), 0);
}

TEST (KwScaleToFillImageButton, CoversTheButtonAndFiltersDroppedFiles)
{
    // Two halves in different colours, so the snapshot shows which part of the picture is visible
    // and whether it is centred.
    juce::Image picture (juce::Image::ARGB, 200, 100, true);
    picture.clear ({ 0, 0, 100, 100 }, juce::Colours::red);
    picture.clear ({ 100, 0, 100, 100 }, juce::Colours::blue);

    KwScaleToFillImageButton thumb ("3", "ignored");
    thumb.setSize (50, 50);
    // The leading false keeps the button at 50x50 instead of taking the picture's size. The empty
    // overlay colours are transparent, which leaves red and blue unchanged for the exact checks
    // below.
    thumb.setImages (false, true, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
    // The larger of 50/200 and 50/100 is used, so the picture is scaled by 0.5 to 100x50. Centring
    // gives x = (50 - 100) / 2 = -25, and the colour border falls at x = 25.
    EXPECT_EQ (thumb.getPictureArea (picture), juce::Rectangle<int> (-25, 0, 100, 50));
    const auto snapshot = thumb.createComponentSnapshot (thumb.getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (1, 25), juce::Colours::red);
    EXPECT_EQ (snapshot.getPixelAt (48, 25), juce::Colours::blue);
    // Fitting the whole picture inside would make it 50x25 and leave the top row empty; an opaque
    // pixel here rules that out.
    EXPECT_EQ (snapshot.getPixelAt (25, 1).getAlpha(), 255);

    struct Drop : public KwFileDropReceiver
    {
        void fileDropped (const juce::File& f) override { files.push_back (f); }
        std::vector<juce::File> files;
    } receiver;

    const juce::StringArray jpeg ("/tmp/a.txt", "/tmp/photo.JpEg");
    EXPECT_FALSE (thumb.isInterestedInFileDrag (jpeg));   // drops are off by default
    thumb.setAcceptsFileDrops (true);
    struct Case { const char* name; bool accepted; };
    // Only the last extension counts, in upper or lower case, so x.jpg.txt is refused.
    for (const auto& c : { Case { "/p/x.JPG", true }, Case { "/p/x.png", true }, Case { "/p/x.Tiff", true },
                           Case { "/p/x.tif", true }, Case { "/p/x.jpeg", true }, Case { "/p/x.gif", false },
                           Case { "/p/x.jpg.txt", false } })
        EXPECT_EQ (thumb.isInterestedInFileDrag (juce::StringArray (c.name)), c.accepted) << c.name;
    // One fitting file is enough, even though the first path in the list is a text file.
    EXPECT_TRUE (thumb.isInterestedInFileDrag (jpeg));

    thumb.filesDropped (jpeg, 1, 1);   // no receiver yet: nothing
    thumb.setDropReceiver (&receiver);
    thumb.filesDropped (jpeg, 1, 1);
    // An empty drop still reaches the receiver, as an empty juce::File, so receivers must expect
    // one.
    thumb.filesDropped ({}, 1, 1);
    // Two calls for two drops: the drop made before the receiver was set is not kept for later,
    // and a list of two paths gives a single call.
    ASSERT_EQ (receiver.files.size(), 2u);
    // The first path is handed over as it stands; the extension check belongs to the drag
    // question, not to the drop.
    EXPECT_EQ (receiver.files[0], juce::File ("/tmp/a.txt"));
    EXPECT_EQ (receiver.files[1], juce::File());
}
