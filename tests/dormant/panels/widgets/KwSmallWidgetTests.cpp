/*
 * Paints small widgets into images and checks single pixels, and calls their mouse and state
 * methods directly, so no window has to be on screen. The fake controller is never handed to the
 * button under test: constructing it is enough for the button's notices to reach it, so it has to
 * exist before the first press. Change notices that JUCE posts need a run of the message loop
 * before a listener is checked. Several snapshots are also written out as PNG files, which the
 * tests do not compare with anything.
 */
#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/KwBorderComponent.h"
#include "dormant/panels/widgets/KwCircleTabsComponent.h"
#include "dormant/panels/widgets/KwOriginalButton.h"
#include "dormant/panels/widgets/KwRightArrowThreeImageButton.h"
#include "dormant/panels/widgets/KwSmallDisplayComponents.h"
#include "imaging/embedded/ImageResourceRegistry.h"

#include <gtest/gtest.h>

namespace
{
    // Counts update() calls in an int that belongs to the test. Only a reference is kept, so the
    // int has to outlive the component.
    struct Updatable : public KwComponent
    {
        explicit Updatable (int& counter) : count (counter) {}
        // Frees the children taken through addOwnedChild; in the holder test this is where the
        // grandchild goes.
        ~Updatable() override { deleteOwnedChildren(); }
        void update() override { ++count; }
        int& count;
    };

    /** Records the button's held flag at every notice. */
    struct HeldRecorder : public WidgetTest::FakeController
    {
        void controlChanged (juce::Component* sender) override
        {
            // The notice carries no state of its own, so held is read during the call; reading it
            // after the test's last event would lose the values in between. Senders of another
            // type are skipped by the cast.
            if (auto* button = dynamic_cast<KwOriginalButton*> (sender))
                held.push_back (button->held);
        }
        std::vector<bool> held;
    };

    // Keeps the pointer from each call, so a test can check both how often it was told and which
    // box was named.
    struct ComboListener : public juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox* box) override { boxes.push_back (box); }
        std::vector<juce::ComboBox*> boxes;
    };
}

TEST (KwSmallDisplayComponents, BorderBarAndBadgePaint)
{
    KwBorderComponent border (juce::Colour (150, 150, 150));
    border.setSize (20, 10);
    auto image = DormantWidgetTest::snapshot (border);
    // Two rings, each one pixel wide: the given colour outside and black inside it. The middle
    // stays transparent, so whatever lies under the component shows through.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (150, 150, 150));
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);

    ScColorVerticalBar bar ("bar", 0x0000FFFFu);   // opaque red
    bar.setSize (5, 10);
    image = DormantWidgetTest::snapshot (bar);
    EXPECT_EQ (image.getPixelAt (0, 9), juce::Colour (juce::Colours::red));
    // Only column 0 is painted although the component is 5 pixels wide; the other columns stay
    // fully transparent.
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ (image.getPixelAt (x, 5).getAlpha(), 0) << x;
    bar.setPackedColour (0xFF0000FFu);
    EXPECT_EQ (bar.getPackedColour(), 0xFF0000FFu);

    KwNotificationCircleComponent badge ("badge");
    badge.setSize (40, 40);
    image = DormantWidgetTest::snapshot (badge);
    WidgetTest::writeSnapshot (image, "notification-badge.png");
    EXPECT_EQ (image.getPixelAt (20, 3).getRed(), 255);   // the red disc
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);    // transparent colour behind it
    // Green tells the white text from the disc: white has a high green value, while red and the
    // transparent background have next to none. The limit of 30 pixels is loose, so differences in
    // font rendering do not matter.
    int whitePixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            whitePixels += image.getPixelAt (x, y).getGreen() > 200 ? 1 : 0;
    EXPECT_GT (whitePixels, 30);   // the text is drawn
}

TEST (KwSmallDisplayComponents, BadgeFitStartsFromTheBoxHeight)
{
    // The text box is 90% of the badge in each direction, and the text has to stay below 95% of
    // that box. For 40 x 40 this gives 40 * 0.9 * 0.95 = 34.2 pixels; for 200 x 60 it gives 171 by
    // 51.3. The box is centred, so its top lies 5% down, at 2 and 3 pixels.
    for (const auto size : { juce::Point<float> (40.0f, 40.0f), juce::Point<float> (200.0f, 60.0f) })
    {
        int layouts = 0;
        const auto glyphs = KwNotificationCircleComponent::layoutText (size.x, size.y, &layouts);
        // A glyph count of -1 means all glyphs from the first one, and true includes white space.
        const auto bounds = glyphs.getBoundingBox (0, -1, true);
        EXPECT_LT (layouts, 40) << size.x;
        EXPECT_EQ (glyphs.getNumGlyphs(), 3);
        EXPECT_LT (bounds.getWidth(), size.x * 0.9f * 0.95f) << size.x;
        EXPECT_LT (bounds.getHeight(), size.y * 0.9f * 0.95f) << size.x;
        EXPECT_NEAR (bounds.getY(), size.y * 0.05f, 0.01f);   // the text's top at the box's top
    }

    // Too small to fit: the font shrinks from the box's height (10.8) until it is 7 or below.
    int layouts = 0;
    KwNotificationCircleComponent::layoutText (12.0f, 12.0f, &layouts);
    // The exact count pins the starting height, the shrink step and the stopping size together; a
    // change to one of them is likely to show here.
    EXPECT_EQ (layouts, 10);
}

TEST (KwSmallDisplayComponents, HoldersAndComboRow)
{
    int direct = 0, grandchild = 0;
    KwUIComponent holder ("holder");
    auto* child = holder.addOwnedChild (std::make_unique<Updatable> (direct));
    child->addOwnedChild (std::make_unique<Updatable> (grandchild));
    // A plain Label has no update() of this kind, so the holder has to pass over children that are
    // not KwComponents.
    holder.addOwnedChild (std::make_unique<juce::Label>());
    holder.update();
    EXPECT_EQ (direct, 1);
    EXPECT_EQ (grandchild, 0);   // only direct children

    KwToolHoldingComponent tools ("tools");
    // No tool has been given to the holder. There is nothing to compare: both calls just have to
    // return.
    tools.updateTool();
    tools.update();

    KwLabelComboBox row ("qualityBox", "Quality");
    row.setSize (200, 23);
    ComboListener listener;
    row.listener = &listener;
    // Of these four items two are refused: the one with an empty name, and the one with id 0,
    // which a ComboBox reserves for "nothing selected". Low and High remain.
    row.addItem ("Low", 1);
    row.addItem ("", 2);
    row.addItem ("None", 0);
    row.addItem ("High", 3);
    EXPECT_EQ (row.getComboBox().getNumItems(), 2);
    row.setSelectedId (3);
    EXPECT_EQ (row.getSelectedId(), 3);
    // A ComboBox posts its change notice by default, so the loop has to run first. The listener is
    // then told once, and the box it gets is the inner one, not the row.
    WidgetTest::pumpMessages();
    EXPECT_EQ (listener.boxes, std::vector<juce::ComboBox*> { &row.getComboBox() });
    row.getComboBox().setText ("typed", juce::dontSendNotification);
    // Text that matches no item leaves the box without a selection, which reads as id 0.
    EXPECT_EQ (row.getSelectedId(), 0);
}

TEST (KwCircleTabsComponent, DotsAndActiveTab)
{
    WidgetTest::ensureKitPictures();
    const auto normal = getInterfaceImage ("swipe_dot_normal");
    const auto active = getInterfaceImage ("swipe_dot_active");
    ASSERT_TRUE (normal.isValid() && active.isValid());

    KwCircleTabsComponent tabs ("pageDots");
    tabs.setTabCount (4);   // width 0: nothing built
    EXPECT_EQ (tabs.getHolder(), nullptr);
    EXPECT_TRUE (tabs.getDots().empty());

    tabs.setSize (200, 30);
    // The count of 4 was kept although nothing could be built at width 0, so a rebuild after
    // sizing is enough.
    tabs.rebuild();
    ASSERT_EQ (tabs.getDots().size(), 4u);
    auto* holder = tabs.getHolder();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getName(), "circleTabHolderComponent");
    // The pictures are drawn at half size and each dot takes 5 pixels more than its width. An
    // active picture 20 pixels wide would give a pitch of 15 and a holder of 60, which starts at x
    // = 100 - 30 = 70.
    const int w = (active.getWidth() / 2 + 5) * 4, h = normal.getHeight() / 2 + 3;
    EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> (100 - w / 2, 15 - h / 2, w, h));
    // Comparing two juce::Image objects compares their shared pixel data, not the pixels, so this
    // holds only if the dot uses the very picture that getInterfaceImage returned.
    EXPECT_TRUE (tabs.getDots()[0]->getImage() == active);   // dot 0 active after a build
    EXPECT_EQ (tabs.getDots()[1]->getX(), active.getWidth() / 2 + 5);

    tabs.setActiveTab (2);
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (tabs), "circle-tabs.png");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE (tabs.getDots()[i]->getImage() == (i == 2 ? active : normal)) << i;
    tabs.setActiveTab (9);    // past the count: ignored
    tabs.setActiveTab (-1);
    EXPECT_TRUE (tabs.getDots()[2]->getImage() == active);

    tabs.rebuild();           // a second build replaces the holder
    EXPECT_EQ (tabs.getNumChildComponents(), 1);

    // With a width set, setTabCount rebuilds by itself. A count of 0 still makes a holder, zero
    // wide and without dots, whereas a component without width had none at all.
    tabs.setTabCount (0);
    ASSERT_NE (tabs.getHolder(), nullptr);
    EXPECT_EQ (tabs.getHolder()->getWidth(), 0);
    EXPECT_TRUE (tabs.getDots().empty());
    EXPECT_EQ (tabs.getNumChildComponents(), 1);
}

TEST (KwOriginalButton, PressReleaseAndDragOut)
{
    HeldRecorder controller;
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    KwOriginalButton button ("originalButton");
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 40, 40);

    const auto inside = WidgetTest::mouseEventAt (button, 5.0f, 5.0f);
    const auto outside = WidgetTest::mouseEventAt (button, 60.0f, 5.0f);
    // held changes before the notice goes out, so the recorder sees the new state: true on the
    // press, false on the release.
    button.mouseDown (inside);
    button.mouseUp (inside);
    EXPECT_EQ (controller.held, (std::vector<bool> { true, false }));

    // Dragged out while pressed: a notice with held still set; the release outside another.
    button.mouseDown (inside);
    button.mouseDrag (outside);
    button.mouseExit (outside);
    button.mouseUp (outside);
    EXPECT_EQ (controller.held, (std::vector<bool> { true, false, true, true, false }));

    // A disabled button (here through its parent) sends nothing.
    parent.setEnabled (false);
    button.mouseDown (inside);
    button.mouseExit (inside);
    button.mouseUp (inside);
    EXPECT_EQ (controller.held.size(), 5u);
    // The ignored press must not set held either, or the button would count as pressed once its
    // parent is enabled again.
    EXPECT_FALSE (button.held);
}

TEST (KwRightArrowThreeImageButton, ArrowPlacementAndDisabledOpacity)
{
    WidgetTest::ensureKitPictures();
    // The 24 x 30 picture is halved to 12 x 15. It ends 5 pixels before the right edge, 200 - 12 -
    // 5 = 183, and is centred vertically with the half pixel dropped: (40 - 15) / 2 = 12.
    EXPECT_EQ (KwRightArrowThreeImageButton::arrowBounds ({ 200, 40 }, { 24, 30 }), juce::Rectangle<int> (183, 12, 12, 15));

    // Plain arrows of our own, so the opacity can be read from the pixels.
    juce::Image arrow (juce::Image::ARGB, 20, 20, true), highlighted (juce::Image::ARGB, 20, 20, true);
    arrow.clear (arrow.getBounds(), juce::Colours::white);
    highlighted.clear (highlighted.getBounds(), juce::Colours::yellow);

    {
        KwRightArrowThreeImageButton real ("moreButton", "More", false);   // the interface's own arrows
        real.setBounds (0, 0, 200, 40);
        WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (real), "right-arrow-button-own-arrow.png");
    }

    juce::Component parent;
    parent.setBounds (0, 0, 200, 40);
    KwRightArrowThreeImageButton button ("moreButton", "More", false);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 200, 40);
    button.setArrowImages (arrow, highlighted);
    const auto arrowArea = KwRightArrowThreeImageButton::arrowBounds ({ 200, 40 }, { 20, 20 });
    const auto centre = arrowArea.getCentre();

    auto enabled = DormantWidgetTest::snapshot (button);
    WidgetTest::writeSnapshot (enabled, "right-arrow-button.png");
    EXPECT_EQ (enabled.getPixelAt (centre.x, centre.y), juce::Colour (juce::Colours::white));

    button.setActive (true);   // the highlighted arrow while marked active
    EXPECT_EQ (DormantWidgetTest::snapshot (button).getPixelAt (centre.x, centre.y), juce::Colour (juce::Colours::yellow));
    button.setActive (false);

    parent.setEnabled (false);
    auto disabled = DormantWidgetTest::snapshot (button);
    WidgetTest::writeSnapshot (disabled, "right-arrow-button-disabled.png");
    // Half opacity over the button's own face.
    juce::Image face (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (face);
        // The qualified call skips the override and paints the face without the arrow. The parent
        // is still disabled here, so the face is in the same state as in the snapshot.
        button.KwThreeImageButton::paintButton (g, false, false);
    }
    const auto under = face.getPixelAt (centre.x, centre.y);
    const auto shown = disabled.getPixelAt (centre.x, centre.y);
    const float a = under.getFloatAlpha();
    // Source-over blending of white at half opacity on a face with alpha a, divided by the
    // resulting alpha because getPixelAt returns colours that are not premultiplied. An opaque
    // face with channel 100 gives (127.5 + 50) / 1 = 177.5; a fully transparent one gives 127.5 /
    // 0.5 = 255.
    const auto over = [a] (int channel) { return (255.0f * 0.5f + (float) channel * a * 0.5f) / (0.5f + a * 0.5f); };
    // The tolerance covers rounding to 8 bits, both in the half opacity and in the blend.
    EXPECT_NEAR (shown.getRed(), over (under.getRed()), 3.0f);
    EXPECT_NEAR (shown.getBlue(), over (under.getBlue()), 3.0f);
    EXPECT_NEAR (shown.getFloatAlpha(), 0.5f + a * 0.5f, 0.02f);
}
