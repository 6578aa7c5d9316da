/*
 * Paints colour swatches and arranges them singly or in captioned rows, some bound directly to
 * colours in the owner's model. The bound controls hold raw pointers to packed colours: update
 * copies model to chip, while colourChanged copies chip to model, tells the listener and then
 * calls update. Chip clicks take a separate path through buttonClicked and are reported even when
 * no colour changed. Rows create their children in the constructor but place the chips in resized,
 * once a width is known. The destructors unregister from the children before deleting them.
 */
#include "dormant/panels/colour/KwColorButtons.h"

#include "widgets/KwBoundsExpression.h"

namespace
{
    void drawDoubleFrame (juce::Graphics& g, int w, int h)
    {
        g.setColour (juce::Colours::black);
        g.drawRect (1, 1, w - 2, h - 2, 1);
        g.setColour (juce::Colours::white);
        g.drawRect (0, 0, w, h, 1);
    }

    std::unique_ptr<juce::Label> makeCaption (const juce::String& caption)
    {
        auto label = std::make_unique<juce::Label> ("KwLabelColorRowLabel", caption);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }
}

//==============================================================================
KwColorButton::KwColorButton (const juce::String& name, juce::Colour c, juce::Colour second)
    : juce::Button (name), colour (c), secondColour (second)
{
    repaint();
}

KwColorButton::~KwColorButton() = default;

juce::Colour KwColorButton::shade (juce::Colour c, int amount) noexcept
{
    // With amount 40, 200 becomes 160, 100 becomes 60 and then 150, and 30 skips the subtraction
    // and becomes 120. Subtracting only above amount keeps the value positive, and the lift from
    // below 90 ends at 179 at most, so the cast loses nothing.
    const auto channel = [amount] (int value)
    {
        if (value > amount)
            value -= amount;
        if (value < 90)
            value += 90;
        return (juce::uint8) value;
    };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()),
                         c.getAlpha() == 0 ? (juce::uint8) 40 : c.getAlpha());
}

void KwColorButton::setColours (juce::Colour newColour, juce::Colour newSecondColour)
{
    colour = newColour;
    secondColour = newSecondColour;
    repaint();
}

void KwColorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    const bool inactive = secondColour.getAlpha() == 0;

    if (isButtonDown || isMouseOver)
    {
        // An inactive swatch draws nothing while hovered or pressed, and only its plain colour at
        // rest.
        if (inactive)
            return;
        g.setColour (shade (colour, isButtonDown ? 90 : 40));
        g.fillAll();
    }
    else
    {
        g.setColour (colour);
        g.fillAll();
        if (! drawFrame || inactive)
            return;
        // Only opaque black ends here with a single frame; another visible second colour goes on
        // to the double frame, even at rest.
        if (secondColour == juce::Colours::black)
        {
            g.setColour (juce::Colours::black);
            g.drawRect (0, 0, w, h, 1);
            return;
        }
    }

    if (drawFrame)
        drawDoubleFrame (g, w, h);
}

//==============================================================================
KwTransparencyColorButton::KwTransparencyColorButton (const juce::String& name) : juce::Button (name) {}

KwTransparencyColorButton::~KwTransparencyColorButton() = default;

void KwTransparencyColorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    // Half the size in whole pixels: a width of 23 gives cells of 11, and the odd last pixel lies
    // under the white outer frame. A side below 2 gives a cell of 0, and the board is skipped.
    const float cellW = (float) (int) ((float) w * 0.5f), cellH = (float) (int) ((float) h * 0.5f);
    if (cellW > 0.0f && cellH > 0.0f)
        g.fillCheckerBoard (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), cellW, cellH,
                            juce::Colours::white, juce::Colours::black);

    if (isButtonDown)
        g.fillAll (juce::Colour::greyLevel (0.2f).withAlpha (0.35f));
    else if (isMouseOver)
        g.fillAll (juce::Colours::white.withAlpha (0.35f));

    drawDoubleFrame (g, w, h);
}

//==============================================================================
KwColorPickerStandAlone::KwColorPickerStandAlone (const juce::String& name, const juce::String&, std::uint32_t* bound)
    : boundColour (bound)
{
    auto chip = std::make_unique<KwColorPicker> (name + "Color", juce::Colours::white, juce::Colours::white);
    picker = addOwnedChild (std::move (chip));
    setBoundsExpression (*picker, "0, 0, left + parent.width, top + parent.height");
    // The chip reports by two routes: callback brings colour changes, the button listener brings
    // clicks.
    picker->callback = this;
    picker->addListener (this);
    if (boundColour != nullptr)
        picker->setColor (PackedColour::toBytes (*boundColour));
}

KwColorPickerStandAlone::~KwColorPickerStandAlone()
{
    picker->removeListener (this);
    deleteOwnedChildren();
}

void KwColorPickerStandAlone::update()
{
    if (boundColour != nullptr)
        picker->setColor (PackedColour::toBytes (*boundColour));
    picker->repaint();
}

void KwColorPickerStandAlone::buttonClicked (juce::Button*)
{
    if (listener != nullptr)
        listener->controlChanged (this);
}

void KwColorPickerStandAlone::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    const auto packed = PackedColour::fromBytes (colour);
    // An unbound chip or an unchanged value stops here, so the listener hears only real changes by
    // this route.
    if (boundColour == nullptr || *boundColour == packed)
        return;
    *boundColour = packed;
    if (listener != nullptr)
        listener->controlChanged (this);
    // The value was stored before the listener ran, and the chip is refreshed after it, so a
    // correction the listener makes to the bound colour shows at once.
    update();
}

//==============================================================================
KwLabelColorPickerRow::KwLabelColorPickerRow (const juce::String& name, const juce::String& caption,
                                              std::vector<std::uint32_t*> bound)
    : KwComponent (name), boundColours (std::move (bound))
{
    auto* label = addOwnedChild (makeCaption (caption));
    setBoundsExpression (*label, "0, 0, left + parent.width, top + 23");

    // pickers[i] and boundColours[i] belong together; update and colourChanged rely on both lists
    // having the same order and length.
    for (size_t i = 0; i < boundColours.size(); ++i)
    {
        auto* chip = addOwnedChild (std::make_unique<KwColorPicker> (name + "Color" + juce::String ((int) i),
                                                                     juce::Colours::black, juce::Colours::white));
        chip->callback = this;
        chip->addListener (this);
        pickers.push_back (chip);
    }
    update();
}

void KwLabelColorPickerRow::resized()
{
    // Chips are placed here and not in the constructor, because chipPositions belongs to the
    // derived row, which isn't built yet at that point. A width of 0 would give a negative gap.
    if (pickers.empty() || getWidth() == 0)
        return;
    const auto xs = chipPositions (getWidth());
    for (size_t i = 0; i < pickers.size() && i < xs.size(); ++i)
        pickers[i]->setBounds (xs[i], 25, 23, 23);
}

void KwLabelColorPickerRow::update()
{
    for (size_t i = 0; i < pickers.size(); ++i)
    {
        if (boundColours[i] != nullptr)
            pickers[i]->setColor (PackedColour::toBytes (*boundColours[i]));
        pickers[i]->repaint();
    }
}

void KwLabelColorPickerRow::buttonClicked (juce::Button*)
{
    if (listener != nullptr)
        listener->controlChanged (this);
}

void KwLabelColorPickerRow::colourChanged (KwColorPicker* sender, KwArgbBytes colour)
{
    const auto packed = PackedColour::fromBytes (colour);
    for (size_t i = 0; i < pickers.size(); ++i)
    {
        if (pickers[i] != sender)
            continue;
        if (boundColours[i] == nullptr || *boundColours[i] == packed)
            return;
        *boundColours[i] = packed;
        break;
    }
    // The listener receives the row, not the chip, so it has to look at the bound colours to learn
    // which one changed.
    if (listener != nullptr)
        listener->controlChanged (this);
    update();
}

KwLabelFiveColorPickers::KwLabelFiveColorPickers (const juce::String& name, const juce::String& caption,
                                                  std::array<std::uint32_t*, 5> bound)
    : KwLabelColorPickerRow (name, caption, { bound.begin(), bound.end() })
{
}

// The base row does no cleanup of its own, so a concrete row must unregister from the chips and
// delete them itself.
KwLabelFiveColorPickers::~KwLabelFiveColorPickers()
{
    for (auto* p : pickers)
        p->removeListener (this);
    deleteOwnedChildren();
}

std::vector<int> KwLabelFiveColorPickers::chipPositions (int width) const
{
    // A width of 225 gives c = 25 and chips at 11, 58, 105, 152 and 199. In a narrow row c turns
    // negative and the chips overlap.
    const int c = (width - 125) / 4;
    return { 11, 33 + c, 55 + 2 * c, 77 + 3 * c, 99 + 4 * c };
}

KwLabelSixColorPickers::KwLabelSixColorPickers (const juce::String& name, const juce::String& caption,
                                                std::array<std::uint32_t*, 6> bound)
    : KwLabelColorPickerRow (name, caption, { bound.begin(), bound.end() })
{
}

KwLabelSixColorPickers::~KwLabelSixColorPickers()
{
    for (auto* p : pickers)
        p->removeListener (this);
    deleteOwnedChildren();
}

std::vector<int> KwLabelSixColorPickers::chipPositions (int width) const
{
    // A width of 248 gives c = 20 and chips at 11, 54, 97, 140, 183 and 224; the last step is 2
    // pixels shorter than the others.
    const int c = (width - 148) / 5;
    return { 11, 34 + c, 57 + 2 * c, 80 + 3 * c, 103 + 4 * c, 124 + 5 * c };
}

//==============================================================================
KwLabelSevenColorButton::KwLabelSevenColorButton (const juce::String& name, const juce::String& caption,
                                                  std::array<juce::Colour, 7> colours)
    : KwComponent (name)
{
    auto* label = addOwnedChild (makeCaption (caption));
    setBoundsExpression (*label, "0, 0, left + parent.width, top + 23");
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Opaque black as the second colour gives each swatch a single black frame at rest. The
        // colours are fixed here and nothing is bound, so update has no work to do.
        auto* button = addOwnedChild (std::make_unique<KwColorButton> (name + "Color" + juce::String ((int) i),
                                                                       colours[i], juce::Colours::black));
        button->addListener (this);
        buttons.push_back (button);
    }
}

KwLabelSevenColorButton::~KwLabelSevenColorButton()
{
    for (auto* b : buttons)
        b->removeListener (this);
    deleteOwnedChildren();
}

std::vector<int> KwLabelSevenColorButton::buttonPositions (int width)
{
    // A width of 300 gives c = 21 (129 / 6, rounded down) and swatches at 11, 55, 99, 143, 187,
    // 231 and 275.
    const int c = (width - 171) / 6;
    std::vector<int> xs;
    for (int i = 0; i < 7; ++i)
        xs.push_back (11 + 23 * i + c * i);
    return xs;
}

void KwLabelSevenColorButton::resized()
{
    if (buttons.empty() || getWidth() == 0)
        return;
    const auto xs = buttonPositions (getWidth());
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (xs[i], 25, 23, 23);
}

void KwLabelSevenColorButton::buttonClicked (juce::Button* clicked)
{
    // The listener can tell the swatch by its name, which ends in Color0 to Color6.
    if (listener != nullptr)
        listener->controlChanged (clicked);
}
