#include "DormantWidgetTestSupport.h"

#include "dormant/panels/widgets/CompoundRowImageLists.h"
#include "dormant/panels/widgets/KwColorChipImageListSlider.h"
#include "dormant/panels/widgets/KwButtonSliders.h"
#include "dormant/tools/widgets/KwColorChipSliders.h"
#include "dormant/panels/widgets/KwImageListRows.h"
#include "dormant/panels/widgets/KwImageListSliders.h"
#include "dormant/tools/widgets/KwMultiSliders.h"

#include <gtest/gtest.h>

namespace
{
    struct ColourReceiver : public KwColorPickerCallback
    {
        void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override
        {
            senders.push_back (picker);
            colours.push_back (colour);
        }
        std::vector<KwColorPicker*> senders;
        std::vector<KwArgbBytes> colours;
    };

    struct ChangeReceiver : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { senders.push_back (sender); }
        std::vector<juce::Component*> senders;
    };

    /** A panel of 300 x 200 holding one row. */
    template <typename Row>
    struct Panel
    {
        template <typename... Args>
        explicit Panel (Args&&... args) : row (std::forward<Args> (args)...)
        {
            panel.setBounds (0, 0, 300, 200);
            panel.addAndMakeVisible (row);
        }

        juce::Component panel;
        Row row;
    };

    const KwArgbBytes red { 255, 255, 0, 0 };
    const KwArgbBytes blue { 255, 0, 0, 255 };
}

TEST (CompoundRowParts, PackedColours)
{
    EXPECT_EQ (CompoundRowParts::unpack (0xFACE87FFu), (KwArgbBytes { 0xFF, 135, 206, 250 }));
    EXPECT_EQ (CompoundRowParts::pack ({ 0xFF, 135, 206, 250 }), 0xFACE87FFu);
}

TEST (KwLabelThreeSliders, LayoutAndEnableSwitch)
{
    WidgetTest::FakeController controller;
    Panel<KwLabelThreeSliders> p ("lightSliders", nullptr, "Red", "Green", "Blue");
    auto& row = p.row;
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 300, 44));
    const KwSliderBase* sliders[] = { &row.getSlider(), &row.getSecondSlider(), &row.getThirdSlider() };
    const int xs[] = { 5, 105, 200 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (sliders[i]->getX(), xs[i]) << i;
        EXPECT_EQ (sliders[i]->getY(), 10) << i;
        EXPECT_EQ (row.getCaption (i).getX(), xs[i] - 5) << i;
        EXPECT_EQ (sliders[i]->getName(), "lightSliders") << i;
    }
    EXPECT_EQ (row.getCaption (1).getName(), "secondaryButtonLabel");

    float values[3] = { 0.1f, 0.2f, 0.3f };
    for (int i = 0; i < 3; ++i)
        const_cast<KwSliderBase*> (sliders[i])->boundFloat = &values[i];
    row.update();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (sliders[i]->getValue(), values[i], 1e-6) << i;

    WidgetTest::ensureKitPictures();
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (p.panel), "three-sliders.png");
    row.setSliderEnabled (false);
    for (auto* s : sliders)
        EXPECT_FALSE (s->isEnabled());
}

TEST (KwMultiSliders, EnableSwitchesAndUpdates)
{
    WidgetTest::FakeController controller;
    Panel<KwRGBSlider> rgb ("rgbSlider", nullptr, "Colour");
    rgb.row.setSliderEnabled (false);   // only the first slider
    EXPECT_FALSE (rgb.row.getSlider().isEnabled());
    EXPECT_TRUE (rgb.row.getSecondSlider().isEnabled());
    EXPECT_TRUE (rgb.row.getThirdSlider().isEnabled());
    std::uint8_t g = 0, b = 0;
    rgb.row.getSecondSlider().setRange (0.0, 255.0, 1.0);
    rgb.row.getThirdSlider().setRange (0.0, 255.0, 1.0);
    rgb.row.getSecondSlider().boundByte = &g;
    rgb.row.getThirdSlider().boundByte = &b;
    g = 40;
    b = 200;
    rgb.row.update();
    EXPECT_DOUBLE_EQ (rgb.row.getSecondSlider().getValue(), 40.0);
    EXPECT_DOUBLE_EQ (rgb.row.getThirdSlider().getValue(), 200.0);

    Panel<KwLabelTwoSliders> two ("twoSliders", nullptr, "Size", "Softness");
    two.row.setSliderEnabled (false);
    EXPECT_FALSE (two.row.getSlider().isEnabled());
    EXPECT_FALSE (two.row.getSecondSlider().isEnabled());
    EXPECT_LT (two.row.getSlider().getRight(), two.row.getSecondSlider().getX());

    Panel<KwLabelRoundSlider> round ("angleSlider", nullptr, "Angle");
    EXPECT_TRUE (round.row.getSlider().isRotary());
    EXPECT_EQ (round.row.getSlider().getWidth(), 34);

    Panel<KwNegativeToOneLabelSlider> signedRow ("shiftSlider", nullptr, "Shift");
    EXPECT_DOUBLE_EQ (signedRow.row.getSlider().getMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (signedRow.row.getSlider().getMaximum(), 1.0);
    EXPECT_EQ (signedRow.row.getSlider().getTextFromValue (-0.25), "-25");
}

TEST (KwColorChipSelectionSlider, PickWithoutReceiverLandsInTheModel)
{
    WidgetTest::FakeController controller;
    std::uint32_t colour = 0x000000FFu;
    Panel<KwColorChipSelectionSlider> p ("strokeSlider", nullptr, "Stroke", &colour);
    auto& row = p.row;
    EXPECT_EQ (row.getChip().getName(), "strokeSliderColor");
    EXPECT_EQ (row.getChip().getBounds(), juce::Rectangle<int> (255, 16, 44, 23));
    EXPECT_EQ (row.getCaptionLabel().getName(), "KwLabelSliderLabel");
    EXPECT_EQ (row.getChip().getColour(), juce::Colour (135, 206, 250));   // before the first update

    ASSERT_EQ (row.getChip().callback, &row);
    row.colourChanged (&row.getChip(), red);   // what the chip reports for a pick
    EXPECT_EQ (colour, CompoundRowParts::pack (red));
    EXPECT_EQ (row.getChip().getColour(), juce::Colour (juce::Colours::red));

    ColourReceiver receiver;
    row.colorReceiver = &receiver;
    row.colourChanged (&row.getChip(), blue);
    EXPECT_EQ (colour, CompoundRowParts::pack (blue));
    ASSERT_EQ (receiver.senders.size(), 1u);
    EXPECT_EQ (receiver.senders[0], &row.getChip());   // the sender is the row's chip
    EXPECT_EQ (receiver.colours[0], blue);

    colour = CompoundRowParts::pack (red);
    row.update();
    EXPECT_EQ (row.getChip().getColour(), juce::Colour (juce::Colours::red));
    WidgetTest::ensureKitPictures();
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (p.panel), "colour-chip-slider.png");
}

TEST (KwColorChipRows, ColourDispatch)
{
    WidgetTest::FakeController controller;
    {
        std::uint32_t first = 0, second = 0;
        Panel<KwTwoColorChipSelectionSlider> p ("fillSlider", nullptr, "Fill", &first, &second);
        p.row.colourChanged (&p.row.getSecondChip(), blue);
        p.row.colourChanged (&p.row.getFirstChip(), red);
        EXPECT_EQ (first, CompoundRowParts::pack (red));
        EXPECT_EQ (second, CompoundRowParts::pack (blue));
        EXPECT_EQ (p.row.getSecondChip().getColour(), juce::Colour (juce::Colours::blue));
    }
    {
        std::uint32_t first = 0, second = 0;
        ChangeReceiver receiver;
        Panel<KwLabelSliderDualColorPickerRoundSlider> p ("shade", nullptr, "Shade", &first, &second);
        p.row.receiver = &receiver;
        EXPECT_EQ (p.row.getSecondChip().getName(), "shadecolor2");
        p.row.colourChanged (&p.row.getSecondChip(), blue);   // "color2" although it contains "color"
        EXPECT_EQ (second, CompoundRowParts::pack (blue));
        EXPECT_EQ (first, 0u);
        p.row.colourChanged (&p.row.getFirstChip(), red);
        EXPECT_EQ (first, CompoundRowParts::pack (red));

        KwColorPicker stranger ("tint", juce::Colours::white, juce::Colours::white);
        p.row.colourChanged (&stranger, blue);                // neither name: no colour, receiver told
        EXPECT_EQ (first, CompoundRowParts::pack (red));
        EXPECT_EQ (second, CompoundRowParts::pack (blue));
        EXPECT_EQ (receiver.senders, (std::vector<juce::Component*> { &p.row.getSecondChip(), &p.row.getFirstChip(), &stranger }));
        EXPECT_TRUE (p.row.getRoundSlider().isRotary());

        float angle = 0.25f;
        p.row.getRoundSlider().boundFloat = &angle;
        p.row.update();
        EXPECT_NEAR (p.row.getRoundSlider().getValue(), 0.25, 1e-6);
    }
    {
        std::uint32_t colour = 0;
        ChangeReceiver receiver;
        Panel<KwColorChipImageListSlider> p ("textureSlider", nullptr, "Texture", &colour, juce::String(), "Textures");
        p.row.receiver = &receiver;
        p.row.colourChanged (&p.row.getChip(), red);
        EXPECT_EQ (colour, CompoundRowParts::pack (red));
        EXPECT_EQ (receiver.senders, (std::vector<juce::Component*> { &p.row.getChip() }));
        EXPECT_EQ (p.row.getImageList().getName(), "textureSlider");
    }
    {
        std::uint32_t colour = 0;
        ColourReceiver receiver;
        Panel<KwColorChipDualSelectionSlider> p ("edgeSlider", nullptr, "Edge", &colour);
        p.row.colorReceiver = &receiver;
        p.row.colourChanged (&p.row.getChip(), blue);
        EXPECT_EQ (colour, CompoundRowParts::pack (blue));
        EXPECT_EQ (receiver.senders.size(), 1u);
        p.row.setSliderEnabled (false);
        EXPECT_FALSE (p.row.getSecondSlider().isEnabled());
    }
    {
        std::uint32_t colour = 0;
        Panel<KwLabelSliderColorPickerRoundSlider> p ("glowSlider", nullptr, "Glow", &colour);
        p.row.colourChanged (&p.row.getChip(), red);   // no receiver
        EXPECT_EQ (colour, CompoundRowParts::pack (red));
    }
}

TEST (KwButtonSliders, ButtonClicksReachTheReceiver)
{
    WidgetTest::FakeController controller;
    ChangeReceiver receiver;
    Panel<KwLabelSliderButton> plain ("hueSlider", nullptr, "Hue", "Reset");
    plain.row.getButton().triggerClick();
    WidgetTest::pumpMessages();   // no receiver: nothing happens
    plain.row.receiver = &receiver;
    plain.row.getButton().triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (receiver.senders, (std::vector<juce::Component*> { &plain.row.getButton() }));

    Panel<KwBlackAndWhiteButtonSlider> bw ("greySlider", nullptr, "Grey");
    bw.row.receiver = &receiver;
    bw.row.getButton().triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (receiver.senders.back(), &bw.row.getButton());

    Panel<KwHueSelectionSlider> hue ("hueSelection", nullptr, "Hue", "Pick");
    hue.row.receiver = &receiver;
    hue.row.controlChanged (&hue.row);   // told things, it ignores them
    hue.row.getButton().triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (receiver.senders.size(), 3u);
    EXPECT_EQ (receiver.senders.back(), &hue.row.getButton());
}

TEST (KwImageListRows, SelectionsReachTheLists)
{
    WidgetTest::FakeController controller;
    const juce::String washes ("Morvane_Thumbnail_Washes");
    Panel<KwLabelImageListSliderWithColorPickerInImageList> picker ("washSlider", nullptr, "Wash", washes, "Washes");
    Panel<KwLabelMultiSelectionImageListSlider> multi ("bloomSlider", nullptr, "Bloom", washes, "Blooms");
    Panel<KwLabelDualImageListSlider> dual ("paperSlider", nullptr, "Paper", washes, washes, "Papers");
    Panel<KwLabelImageList> one ("textureList", "Texture", washes, "Textures");
    Panel<KwLabelDualImageList> two ("paperLists", "Papers", washes, washes, "Papers");

    const auto names = one.row.getImageList().getEntryNames();
    ASSERT_GT (names.size(), 4) << "the asset pack's wash thumbnails";

    picker.row.selectImageByName (names[1]);
    multi.row.selectImageByName (names[2].toUpperCase());
    dual.row.selectFirstImageByName (names[3]);
    dual.row.selectSecondImageByName (names[4]);
    one.row.selectIndex (2);
    EXPECT_EQ (one.row.getImageList().getSelectedIndex(), 2);
    one.row.selectByName (names[4]);
    two.row.selectFirstByName (names[1]);
    two.row.selectSecondByName (names[2]);
    EXPECT_EQ (picker.row.getImageList().getSelectedIndex(), 1);
    EXPECT_EQ (multi.row.getImageList().getSelectedIndex(), 2);
    EXPECT_EQ (dual.row.getFirstImageList().getSelectedIndex(), 3);
    EXPECT_EQ (dual.row.getSecondImageList().getSelectedIndex(), 4);
    EXPECT_EQ (one.row.getImageList().getSelectedIndex(), 4);
    EXPECT_EQ (two.row.getFirstList().getSelectedIndex(), 1);
    EXPECT_EQ (two.row.getSecondList().getSelectedIndex(), 2);

    EXPECT_EQ (one.row.getImageList().getBounds(), juce::Rectangle<int> (249, 5, 50, 50));
    EXPECT_EQ (two.row.getFirstList().getRight() + 5, two.row.getSecondList().getX());
    EXPECT_LT (dual.row.getSlider().getRight(), dual.row.getFirstImageList().getX());
    EXPECT_EQ (dual.row.getFirstImageList().getName(), "paperSlider");

    // update() reads each slider's bound value back and leaves the lists' selections.
    float pickerValue = 0.3f, multiValue = 0.7f;
    picker.row.getSlider().boundFloat = &pickerValue;
    multi.row.getSlider().boundFloat = &multiValue;
    picker.row.update();
    multi.row.update();
    EXPECT_NEAR (picker.row.getSlider().getValue(), 0.3, 1e-6);
    EXPECT_NEAR (multi.row.getSlider().getValue(), 0.7, 1e-6);
    EXPECT_EQ (picker.row.getImageList().getSelectedIndex(), 1);
    EXPECT_EQ (multi.row.getImageList().getSelectedIndex(), 2);

    // The picker is its list's affair: the row's alpha switch leaves the row as it was.
    const auto beforeAlpha = picker.row.createComponentSnapshot (picker.row.getLocalBounds());
    const int children = picker.row.getNumChildComponents();
    picker.row.setUseAlpha (true);
    EXPECT_EQ (picker.row.getNumChildComponents(), children);
    EXPECT_EQ (DormantWidgetTest::countDifferentPixels (beforeAlpha, picker.row.createComponentSnapshot (picker.row.getLocalBounds())), 0);
}

TEST (KwTiledButtons, AClickReachesTheButtonsOwnerAndTheTilesDeleteTheirButtons)
{
    struct Owner : public juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } owner;

    auto tiles = std::make_unique<KwTiledButtons> ("tiles");
    auto* tile = tiles->addOwnedChild (std::make_unique<juce::TextButton> ("tile"));
    juce::Component::SafePointer<juce::Component> alive (tile);
    tile->addListener (tiles.get());
    tile->addListener (&owner);
    tile->triggerClick();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return owner.clicks == 1; }));
    EXPECT_EQ (tiles->getNumChildComponents(), 1) << "the tiles' own handler changes nothing";

    tiles.reset();
    EXPECT_EQ (alive, nullptr);
}
