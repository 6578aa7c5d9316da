/*
 * Checks the colour widgets by driving them directly: it paints into images, triggers clicks and
 * moves sliders, then reads pixels, positions, a bound word or recorded callbacks. Changes are
 * reported through callbacks that receive the widget concerned, and through JUCE change messages,
 * for which the message loop is pumped before the count is read. Colours cross these interfaces as
 * juce::Colour, as four bytes with alpha first, or packed into 32 bits with alpha lowest. Expected
 * positions hold for one fixed width each, so a layout change shows up as different numbers.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/colour/KwColorButtons.h"
#include "dormant/panels/colour/KwColourSelectorBase.h"

namespace
{
    struct Recorder : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { senders.push_back (sender); }
        std::vector<juce::Component*> senders;
    };

    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // n is set only after the base constructor has finished, and a base constructor does not reach
    // this override, so the base cannot learn the count while it is being built. The swatches have
    // to exist once the selector has bounds. Hues step by 1/12, which keeps twelve swatches
    // distinct.
    struct SwatchSelector : public KwColourSelectorBase
    {
        SwatchSelector (int selectorFlags, int swatches) : KwColourSelectorBase (selectorFlags, 4), n (swatches) {}
        int getNumSwatches() const override { return n; }
        juce::Colour getSwatchColour (int i) const override { return juce::Colour::fromHSV ((float) i / 12.0f, 1.0f, 1.0f, 1.0f); }
        int n;
    };
}

TEST (KwColorButton, ShadingTable)
{
    struct Case { int amount, in, out; };
    // A bright 200 is darkened by the full amount (200 - 40 = 160, 200 - 90 = 110), while a dark
    // 30 is lifted to 120 at both amounts. A middle 100 becomes 150 at amount 40 and stays 100 at
    // amount 90.
    for (const auto& c : std::vector<Case> { { 40, 30, 120 }, { 40, 100, 150 }, { 40, 200, 160 },
                                             { 90, 30, 120 }, { 90, 100, 100 }, { 90, 200, 110 } })
    {
        const auto shaded = KwColorButton::shade (juce::Colour ((juce::uint8) c.in, (juce::uint8) c.in, (juce::uint8) c.in), c.amount);
        EXPECT_EQ (shaded.getRed(), c.out) << c.amount << " " << c.in;
        EXPECT_EQ (shaded.getBlue(), c.out) << c.amount << " " << c.in;
    }
    // A fully transparent colour must come out visible: alpha 0 becomes 40 here. On the next line
    // an alpha of 77 passes through unchanged.
    EXPECT_EQ (KwColorButton::shade (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 0), 40).getAlpha(), 40);
    EXPECT_EQ (KwColorButton::shade (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 77), 90).getAlpha(), 77);
}

TEST (KwColorButton, AnInactiveSwatchDrawsNothingWhenHoveredAndAnActiveOneIsFramed)
{
    WidgetTest::FakeController controller;
    // The last colour decides whether a button is active: transparent black makes it inactive, and
    // an opaque colour is drawn as its frame.
    KwColorButton inactive ("a", juce::Colours::red, juce::Colours::transparentBlack);
    KwColorButton framed ("b", juce::Colours::red, juce::Colours::black);
    for (auto* b : { &inactive, &framed })
        b->setBounds (0, 0, 20, 20);

    const auto draw = [] (KwColorButton& b, bool over, bool down)
    {
        // The image starts cleared, so an alpha of 0 afterwards proves that paintButton drew
        // nothing at that pixel.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        b.paintButton (g, over, down);
        return image;
    };
    EXPECT_EQ (draw (inactive, true, false).getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (draw (inactive, false, true).getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (draw (inactive, false, false).getPixelAt (0, 0), juce::Colours::red) << "no frame at rest";

    const auto rest = draw (framed, false, false);
    EXPECT_EQ (rest.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (rest.getPixelAt (1, 1), juce::Colours::red);
    // Hovering moves the frame inward: white takes pixel 0, the black frame goes to pixel 1, and
    // the middle is filled with the shaded colour.
    const auto hovered = draw (framed, true, false);
    EXPECT_EQ (hovered.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (hovered.getPixelAt (1, 1), juce::Colours::black);
    EXPECT_EQ (hovered.getPixelAt (10, 10), KwColorButton::shade (juce::Colours::red, 40));
}

TEST (KwColorRows, SwatchesSitWhereTheRowWidthPutsThem)
{
    WidgetTest::FakeController controller;
    KwLabelSevenColorButton seven ("seven", "Seven", { juce::Colours::red, juce::Colours::green, juce::Colours::blue,
                                                       juce::Colours::white, juce::Colours::black, juce::Colours::grey,
                                                       juce::Colours::yellow });
    seven.setBounds (0, 0, 171, 50);
    std::vector<int> xs;
    for (auto* b : seven.getButtons())
    {
        xs.push_back (b->getX());
        EXPECT_EQ (b->getBounds().withX (0), juce::Rectangle<int> (0, 25, 23, 23));
    }
    // At width 171 the swatches start at 11 with a step of 23, so the last is at 11 + 6 x 23 =
    // 149. At width 183 the step grows to 25 and the last lands on 161.
    EXPECT_EQ (xs, (std::vector<int> { 11, 34, 57, 80, 103, 126, 149 }));
    EXPECT_EQ (KwLabelSevenColorButton::buttonPositions (183), (std::vector<int> { 11, 36, 61, 86, 111, 136, 161 }));

    // The rows are given the addresses of these words, so the words are declared first and outlive
    // the rows.
    std::uint32_t five[5] {}, six[6] {};
    KwLabelFiveColorPickers fiveRow ("five", "Five", { &five[0], &five[1], &five[2], &five[3], &five[4] });
    KwLabelSixColorPickers sixRow ("six", "Six", { &six[0], &six[1], &six[2], &six[3], &six[4], &six[5] });
    EXPECT_EQ (fiveRow.chipPositions (133), (std::vector<int> { 11, 35, 59, 83, 107 }));
    // The steps are 25 except for the last, which is 23: 111 + 23 = 134. Evenly spaced chips would
    // end at 136.
    EXPECT_EQ (sixRow.chipPositions (158), (std::vector<int> { 11, 36, 61, 86, 111, 134 }));

    // A click reports the clicked swatch itself.
    Recorder recorder;
    seven.listener = &recorder;
    seven.getButtons()[3]->triggerClick();
    WidgetTest::pumpMessages();
    ASSERT_EQ (recorder.senders.size(), 1u);
    EXPECT_EQ (recorder.senders[0], seven.getButtons()[3]);
}

TEST (KwColorPickerStandAlone, ItsOwnColourReportsNothingAnotherIsStoredAndReportedOnce)
{
    WidgetTest::FakeController controller;
    std::uint32_t bound = 0xffffffff;
    juce::Component parent;
    parent.setBounds (0, 0, 53, 53);
    auto picker = std::make_unique<KwColorPickerStandAlone> ("backgroundColorPicker", "unused", &bound);
    Recorder recorder;
    picker->listener = &recorder;
    // The given name goes to the inner picker with "Color" appended, and the outer widget stays
    // nameless.
    EXPECT_EQ (picker->getName(), "");
    EXPECT_EQ (picker->getPicker().getName(), "backgroundColorPickerColor");

    picker->colourChanged (&picker->getPicker(), PackedColour::toBytes (0xffffffff));
    EXPECT_TRUE (recorder.senders.empty());

    // Alpha sits in the lowest byte, then red, green and blue upwards: this is 0x140ac8ff, with
    // 0xc8 = 200 for red.
    const std::uint32_t red = 0xff | (200u << 8) | (10u << 16) | (20u << 24);
    picker->colourChanged (&picker->getPicker(), PackedColour::toBytes (red));
    EXPECT_EQ (bound, red);
    ASSERT_EQ (recorder.senders.size(), 1u);
    // The sender is the stand-alone widget, not the inner picker that the change came from.
    EXPECT_EQ (recorder.senders[0], picker.get());
    EXPECT_EQ (picker->getPicker().getColour(), juce::Colour (200, 10, 20));
}

TEST (KwColourSelectorBase, SwatchGridSliderDragsAndOpaqueColours)
{
    WidgetTest::FakeController controller;
    SwatchSelector selector (KwColourSelectorBase::showColourAtTop | KwColourSelectorBase::showSliders
                                 | KwColourSelectorBase::showColourspace, 12);
    selector.setBounds (0, 0, 216, 330);
    const auto& cells = selector.getSwatchComponents();
    ASSERT_EQ (cells.size(), 12u);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        EXPECT_EQ (cells[i]->getWidth(), 21) << i;
        EXPECT_EQ (cells[i]->getHeight(), 18) << i;
    }
    EXPECT_EQ (cells[0]->getX(), 10);
    // Eight cells of 21 with gaps of 4 take 196 pixels, which is 216 less a margin of 10 on both
    // sides. Cell 8 therefore starts the second row, 18 + 4 = 22 pixels lower.
    EXPECT_EQ (cells[7]->getX(), 10 + 7 * 25);
    EXPECT_EQ (cells[7]->getY(), cells[0]->getY());
    EXPECT_EQ (cells[8]->getX(), 10);
    EXPECT_EQ (cells[8]->getY(), cells[0]->getY() + 22);
    EXPECT_EQ (selector.getColourSpace()->getBounds(), juce::Rectangle<int> (35, 0, 153, 158));
    EXPECT_EQ (selector.getHueSelector()->getBounds(), juce::Rectangle<int> (176, 0, 40, 158));

    ChangeCounter changes;
    // changes is declared after selector and so destroyed before it, which is why the listener has
    // to be removed at the end of the test.
    selector.addChangeListener (&changes);

    // Without the alpha flag the colour stays opaque, and setting it never sends a message.
    selector.setCurrentColour (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 128));
    EXPECT_EQ (selector.getCurrentColour(), juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30));
    selector.setCurrentColour (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30));
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ ((int) selector.getSlider (0)->getValue(), 10);

    // A drag moves the colour on every step and sends one message, at its end.
    auto* red = selector.getSlider (0);
    for (int v : { 40, 80, 120 })
    {
        // The synchronous notification runs the listeners before setValue returns, so the colour
        // can be read on the next line with no pumping.
        red->setValue (v, juce::sendNotificationSync);
        EXPECT_EQ (selector.getCurrentColour().getRed(), v);
    }
    selector.sliderDragEnded (red);
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (changes.count, 1);

    // The swatch menu's items: use the swatch, set the swatch (only when it differs).
    cells[4]->menuItemChosen (1);
    EXPECT_EQ (selector.getCurrentColour(), selector.getSwatchColour (4));
    selector.removeChangeListener (&changes);
}

TEST (KwColourSelectorBase, WithTheAlphaFlagTheAlphaIsKept)
{
    WidgetTest::FakeController controller;
    KwColourSelectorBase selector (KwColourSelectorBase::showAlphaChannel | KwColourSelectorBase::showSliders, 4);
    selector.setBounds (0, 0, 200, 200);
    selector.setCurrentColour (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 128));
    EXPECT_EQ (selector.getCurrentColour().getAlpha(), 128);
    // The plain base class offers no swatches, and without the showColourspace flag there is no
    // colour space either, so callers must allow for nullptr.
    EXPECT_TRUE (selector.getSwatchComponents().empty());
    EXPECT_EQ (selector.getColourSpace(), nullptr);
}

#include "dormant/panels/colour/KwTransparentColorPicker.h"
#include "widgets/KwPanelComponent.h"

TEST (KwTransparentColorPicker, ClearColourShowsTheCheckerboardAndTheDialogReportsAlpha)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    struct Reports : public KwColorPickerCallback
    {
        void colourChanged (KwColorPicker*, KwArgbBytes c) override { colours.push_back (c); }
        std::vector<KwArgbBytes> colours;
    } reports;

    KwTransparentColorPicker picker ("clear", juce::Colours::transparentBlack, juce::Colours::white);
    picker.setBounds (0, 0, 23, 23);
    picker.setPickerEnabled (false);
    juce::Image image (juce::Image::ARGB, 23, 23, true);
    {
        juce::Graphics g (image);
        picker.paintButton (g, false, false);
    }
    // In a 2-pixel pattern, two pixels that lie two apart on a row fall in neighbouring squares
    // wherever the pattern starts.
    EXPECT_NE (image.getPixelAt (5, 5), image.getPixelAt (7, 5)) << "a 2-pixel checkerboard even when disabled";
    picker.setPickerEnabled (true);

    // In dialog mode a click opens "Select Color"; Escape closes it and reports all four channels.
    picker.showInDialog = true;
    picker.callback = &reports;
    picker.handleClick (&picker);
    ASSERT_NE (picker.getDialogPanel(), nullptr);
    EXPECT_EQ (picker.getDialogPanel()->getTitle(), "Select Color");
    EXPECT_EQ (picker.getDialogPanel()->getParentComponent(), &host.workspace);
    picker.getSelector().setCurrentColour (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 99),
                                           juce::sendNotificationAsync);
    WidgetTest::pumpMessages (30);
    EXPECT_TRUE (picker.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (picker.getDialogPanel(), nullptr);
    ASSERT_FALSE (reports.colours.empty());
    // Looks at the last report, because the colour change itself may have produced earlier ones.
    // The bytes are alpha, red, green, blue.
    EXPECT_EQ (reports.colours.back(), (KwArgbBytes { 99, 10, 20, 30 }));
    EXPECT_EQ (picker.getSelector().getParentComponent(), nullptr) << "the selector survives the dialog";
}
