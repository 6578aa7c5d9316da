/*
 * Keeps one colour in two forms, as RGB with alpha and as hue, saturation and brightness, and lets
 * sliders, square, strip and swatches edit it. Each setter stores both forms and calls update,
 * which pushes the result to the sliders and repaints the views. The sliders answer later through
 * sliderValueChanged, where setCurrentColour finds the colour unchanged and stops the loop.
 * Swatches are made in resized, not in the constructor, because their number comes from a virtual
 * method.
 */
#include "dormant/panels/colour/KwColourSelectorBase.h"

namespace
{
    juce::Colour fromHsv (float h, float s, float v, float alpha)
    {
        return juce::Colour::fromHSV (h, s, v, alpha);
    }
}

//==============================================================================
/** The saturation (across) and brightness (down) square of the current hue, with a marker. */
class KwColourSelectorBase::ColourSpaceView : public juce::Component
{
public:
    explicit ColourSpaceView (KwColourSelectorBase& o) : owner (o) {}

    void paint (juce::Graphics& g) override
    {
        const int w = getWidth(), h = getHeight();
        if (w <= 0 || h <= 0)
            return;
        // The picture is costly to fill pixel by pixel, so it is kept until the size or the hue
        // changes. Moving the marker reuses it. The initial pictureHue of -1 lies outside the hue
        // range, so the first paint builds it.
        if (! picture.isValid() || picture.getWidth() != w || picture.getHeight() != h || pictureHue != owner.hue)
        {
            picture = juce::Image (juce::Image::RGB, w, h, false);
            juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < h; ++y)
            {
                // Dividing by h - 1 makes the last row exactly 0, and jmax avoids a division by
                // zero at a height of one pixel. At a height of 158, row 0 gives 1.0 and row 157
                // gives 0.0.
                const float v = 1.0f - (float) y / (float) juce::jmax (1, h - 1);
                for (int x = 0; x < w; ++x)
                    pixels.setPixelColour (x, y, fromHsv (owner.hue, (float) x / (float) juce::jmax (1, w - 1), v, 1.0f));
            }
            pictureHue = owner.hue;
        }
        g.drawImageAt (picture, 0, 0);

        const auto marker = markerPosition();
        g.setColour (juce::Colours::white);
        g.drawEllipse (marker.x - 4.0f, marker.y - 4.0f, 8.0f, 8.0f, 1.5f);
        g.setColour (juce::Colours::black);
        g.drawEllipse (marker.x - 5.0f, marker.y - 5.0f, 10.0f, 10.0f, 1.0f);
    }

    // The inverse of the mapping in mouseDrag, so the marker lands where the mouse was. At a width
    // of 153, x = 76 gives saturation 76 / 152 = 0.5, which maps back to 76.
    juce::Point<float> markerPosition() const
    {
        return { owner.saturation * (float) juce::jmax (1, getWidth() - 1),
                 (1.0f - owner.brightness) * (float) juce::jmax (1, getHeight() - 1) };
    }

    void mouseDown (const juce::MouseEvent& e) override { mouseDrag (e); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // A drag can leave the square and give values outside 0 to 1; the setter clamps them.
        owner.setSaturationAndBrightness ((float) e.x / (float) juce::jmax (1, getWidth() - 1),
                                          1.0f - (float) e.y / (float) juce::jmax (1, getHeight() - 1));
    }

    void refresh() { repaint(); }

private:
    KwColourSelectorBase& owner;
    juce::Image picture;
    float pictureHue = -1.0f;
};

/** The vertical hue strip with a marker at the current hue. */
class KwColourSelectorBase::HueSelectorView : public juce::Component
{
public:
    explicit HueSelectorView (KwColourSelectorBase& o) : owner (o) {}

    void paint (juce::Graphics& g) override
    {
        const int h = getHeight();
        for (int y = 0; y < h; ++y)
        {
            // Divides by the full height, as mouseDrag and the marker do, so the three agree: at a
            // height of 158, row 79 is hue 0.5. Hue 1.0 would be the same red as row 0 and is not
            // drawn.
            g.setColour (fromHsv ((float) y / (float) juce::jmax (1, h), 1.0f, 1.0f, 1.0f));
            g.fillRect (8, y, juce::jmax (0, getWidth() - 16), 1);
        }
        const float y = owner.hue * (float) h;
        g.setColour (juce::Colours::white);
        // Reaches further out than the strip, which is inset by 8 pixels on each side, so the
        // marker's ends stay visible against the hues.
        g.drawRect (juce::Rectangle<float> (2.0f, y - 2.0f, (float) getWidth() - 4.0f, 4.0f), 1.0f);
    }

    void mouseDown (const juce::MouseEvent& e) override { mouseDrag (e); }
    void mouseDrag (const juce::MouseEvent& e) override { owner.setHue ((float) e.y / (float) juce::jmax (1, getHeight())); }

private:
    KwColourSelectorBase& owner;
};

//==============================================================================
KwColourSelectorBase::KwColourSelectorBase (int f, int gap)
    : colour (juce::Colours::white), flags (f), edgeGap (gap)
{
    // All four sliders are made together, so a check of sliders[0] covers the rest. The alpha
    // slider exists even without its flag and is only hidden, because sliderValueChanged reads all
    // four.
    if ((flags & showSliders) != 0)
    {
        const char* const names[] = { "red", "green", "blue", "alpha" };
        for (int i = 0; i < 4; ++i)
        {
            sliders[i] = std::make_unique<juce::Slider> (names[i]);
            sliders[i]->setRange (0.0, 255.0, 1.0);
            sliders[i]->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
            sliders[i]->addListener (this);
            addAndMakeVisible (sliders[i].get());
        }
        sliders[3]->setVisible ((flags & showAlphaChannel) != 0);
    }
    if ((flags & showColourspace) != 0)
    {
        colourSpace = std::make_unique<ColourSpaceView> (*this);
        hueSelector = std::make_unique<HueSelectorView> (*this);
        addAndMakeVisible (colourSpace.get());
        addAndMakeVisible (hueSelector.get());
    }
    colour = colour.withAlpha ((juce::uint8) 255);
    hue = colour.getHue();
    saturation = colour.getSaturation();
    brightness = colour.getBrightness();
    // Puts the starting colour into the sliders. No change message goes out, since
    // notifyOnEveryUpdate is still false here.
    update (false);
}

// Swatches and views hold a reference to this object and go first. All slider listeners are
// removed before any slider is destroyed, because sliderValueChanged reads all four.
KwColourSelectorBase::~KwColourSelectorBase()
{
    removeAllChangeListeners();
    swatchComponents.clear();
    hueSelector.reset();
    colourSpace.reset();
    for (auto& s : sliders)
        if (s != nullptr)
            s->removeListener (this);
    for (auto& s : sliders)
        s.reset();
}

// Defined here because the conversion to Component needs the full view class, which the header
// only declares. The result is null without the showColourspace flag.
juce::Component* KwColourSelectorBase::getColourSpace() const noexcept { return colourSpace.get(); }
juce::Component* KwColourSelectorBase::getHueSelector() const noexcept { return hueSelector.get(); }

juce::Slider* KwColourSelectorBase::getSlider (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, 4) ? sliders[index].get() : nullptr;
}

juce::Colour KwColourSelectorBase::getCurrentColour() const
{
    return (flags & showAlphaChannel) != 0 ? colour : colour.withAlpha ((juce::uint8) 255);
}

void KwColourSelectorBase::setCurrentColour (juce::Colour c)
{
    // Ends the echo from the sliders. It also protects the hue: a grey has none, so deriving it
    // again from RGB would reset a hue just picked on the strip to 0.
    if (c == colour)
        return;
    colour = (flags & showAlphaChannel) != 0 ? c : c.withAlpha ((juce::uint8) 255);
    hue = colour.getHue();
    saturation = colour.getSaturation();
    brightness = colour.getBrightness();
    update (false);
}

// Works from the stored saturation and brightness instead of reading them back from RGB. With
// saturation 0 the colour stays the same grey, yet the new hue is remembered and the square is
// redrawn in it.
void KwColourSelectorBase::setHue (float h)
{
    h = juce::jlimit (0.0f, 1.0f, h);
    if (h == hue)
        return;
    hue = h;
    colour = fromHsv (hue, saturation, brightness, colour.getFloatAlpha());
    update (false);
}

void KwColourSelectorBase::setSaturationAndBrightness (float s, float v)
{
    s = juce::jlimit (0.0f, 1.0f, s);
    v = juce::jlimit (0.0f, 1.0f, v);
    // Exact comparison is enough here, as it only has to catch a repeated value, such as a drag
    // continuing beyond a corner.
    if (s == saturation && v == brightness)
        return;
    saturation = s;
    brightness = v;
    colour = fromHsv (hue, saturation, brightness, colour.getFloatAlpha());
    update (false);
}

// Brings sliders, views and preview in line with the stored colour. Listeners hear of it only when
// forced or when notifyOnEveryUpdate is set.
void KwColourSelectorBase::update (bool forced)
{
    if (sliders[0] != nullptr)
    {
        // The notifications must be asynchronous, because sliderValueChanged reads all four
        // sliders. Going from white to (10, 20, 30), a synchronous call after the first line would
        // set the colour to (10, 255, 255).
        sliders[0]->setValue ((double) colour.getRed(), juce::sendNotificationAsync);
        sliders[1]->setValue ((double) colour.getGreen(), juce::sendNotificationAsync);
        sliders[2]->setValue ((double) colour.getBlue(), juce::sendNotificationAsync);
        sliders[3]->setValue ((double) colour.getAlpha(), juce::sendNotificationAsync);
    }
    if (colourSpace != nullptr)
    {
        colourSpace->refresh();
        hueSelector->repaint();
    }
    if ((flags & showColourAtTop) != 0)
        repaint (previewArea);
    if (forced || notifyOnEveryUpdate)
        sendChangeMessage();
}

void KwColourSelectorBase::sliderValueChanged (juce::Slider*)
{
    if (sliders[0] == nullptr)
        return;
    const auto byte = [this] (int i) { return (juce::uint8) juce::jlimit (0, 255, (int) sliders[i]->getValue()); };
    setCurrentColour (juce::Colour (byte (0), byte (1), byte (2), byte (3)));
}

void KwColourSelectorBase::sliderDragEnded (juce::Slider*)
{
    // Forced, so the end of a drag is reported even if the colour did not change in this call.
    update (true);
}

// Sliders and swatches are stacked downwards from y. With the colour space shown, y is counted
// back from the bottom edge, so they sit at the lower end whatever the height.
void KwColourSelectorBase::resized()
{
    const int n = getNumSwatches();
    const int numSliders = (flags & showAlphaChannel) != 0 ? 4 : 3;
    const int w = getWidth(), h = getHeight();

    // Rounds up to whole rows of eight: 10 swatches give (10 + 7) / 8 = 2 rows, so 44 pixels plus
    // the edge gap.
    const int swatchSpace = n > 0 ? 22 * ((n + 7) / 8) + edgeGap : 0;
    const int sliderSpace = (flags & showSliders) != 0 ? juce::jmin ((int) ((float) h * 0.3f), 22 * numSliders + edgeGap) : 0;
    const int topSpace = (flags & showColourAtTop) != 0 ? juce::jmin ((int) ((float) h * 0.2f), 2 * edgeGap + 30) : edgeGap;

    previewArea = { edgeGap, edgeGap, w - 2 * edgeGap, topSpace - 2 * edgeGap };
    int y = topSpace;

    if ((flags & showColourspace) != 0)
    {
        // Fixed geometry: the square ends at x = 188 and the strip takes the last 40 pixels, so
        // they stay apart from a width of 228 upwards.
        colourSpace->setBounds (35, 0, 153, 158);
        hueSelector->setBounds (w - 40, 0, 40, colourSpace->getHeight());
        previewArea = { 0, 7, 30, colourSpace->getHeight() - 14 };
        // With a height of 400, a gap of 4, four sliders and 10 swatches this is 400 - 4 - 92 - 48
        // = 256. The sliders then end at 348 and the swatch rows start at 354 and 376.
        y = h - edgeGap - sliderSpace - swatchSpace;
    }

    if ((flags & showSliders) != 0)
    {
        int sliderHeight = sliderSpace / numSliders;
        // Keeps a slider at least 2 pixels high after the subtraction below, even when the space
        // is very small.
        if (sliderHeight < 5)
            sliderHeight = 4;
        for (int i = 0; i < numSliders; ++i)
        {
            sliders[i]->setBounds ((int) ((float) w * 0.2f), y, (int) ((float) w * 0.72f), sliderHeight - 2);
            y += sliderHeight;
        }
    }

    if (n > 0)
    {
        // Each cell keeps the index it was made with, so a different count replaces them all. In
        // the base constructor getNumSwatches would still return the base class's 0. A changed
        // count takes effect at the next resize.
        if ((int) swatchComponents.size() != n)
        {
            swatchComponents.clear();
            for (int i = 0; i < n; ++i)
            {
                swatchComponents.push_back (std::make_unique<SwatchComponent> (*this, i));
                addAndMakeVisible (swatchComponents.back().get());
            }
        }
        y += edgeGap + 2;
        int x = 8;
        const int cellWidth = (w - 16) / 8;
        for (int i = 0; i < n; ++i)
        {
            swatchComponents[(size_t) i]->setBounds (x + 2, y, cellWidth - 4, 18);
            // The eighth cell ends a row. At a width of 200 a cell takes 23 pixels and is drawn 19
            // wide, the first at x = 10.
            if ((i % 8) == 7)
            {
                x = 8;
                y += 22;
            }
            else
            {
                x += cellWidth;
            }
        }
    }
}

void KwColourSelectorBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (52, 52, 52));

    if ((flags & showColourAtTop) != 0)
    {
        const auto current = getCurrentColour();
        // The colour is laid over both check tones, so the pattern shows through a translucent
        // colour and disappears under an opaque one.
        g.fillCheckerBoard (previewArea.toFloat(), 10.0f, 10.0f, juce::Colour (0xffdddddd).overlaidWith (current),
                            juce::Colours::white.overlaidWith (current));
    }

    if ((flags & showSliders) != 0)
    {
        g.setColour (findColour (0x1007001));
        g.setFont (11.0f);
        for (int i = 3; i >= 0; --i)
        {
            auto* slider = sliders[i].get();
            // The labels are painted by this component, not by the sliders, so a hidden alpha
            // slider has to be skipped here as well.
            if (slider != nullptr && slider->isVisible() && slider->getAlpha() > 0.0f)
                g.drawText (slider->getName() + ":", 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                            juce::Justification::centredRight, false);
        }
    }
}

//==============================================================================
KwColourSelectorBase::SwatchComponent::SwatchComponent (KwColourSelectorBase& o, int i) : owner (o), index (i) {}

void KwColourSelectorBase::SwatchComponent::paint (juce::Graphics& g)
{
    const auto c = owner.getSwatchColour (index);
    g.fillCheckerBoard (getLocalBounds().toFloat(), 6.0f, 6.0f, juce::Colour (0xffdddddd).overlaidWith (c),
                        juce::Colours::white.overlaidWith (c));
}

void KwColourSelectorBase::SwatchComponent::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Use this swatch as the current colour");
    menu.addSeparator();
    menu.addItem (2, "Set this swatch to the current colour");
    // The menu returns at once and answers later. resized may have replaced the swatches by then,
    // so the answer goes through a pointer that turns null when the cell is deleted.
    juce::Component::SafePointer<SwatchComponent> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int item)
    {
        if (auto* cell = safeThis.getComponent())
            cell->menuItemChosen (item);
    });
}

// Dismissing the menu gives 0, which matches neither branch. Item 1 sends no change message unless
// notifyOnEveryUpdate is set, as it goes through setCurrentColour.
void KwColourSelectorBase::SwatchComponent::menuItemChosen (int item)
{
    if (item == 1)
    {
        owner.setCurrentColour (owner.getSwatchColour (index));
    }
    else if (item == 2 && owner.getCurrentColour() != owner.getSwatchColour (index))
    {
        // Storing is left to the subclass; the base version ignores the call. Only this cell is
        // repainted, since the current colour stays the same.
        owner.setSwatchColour (index, owner.getCurrentColour());
        repaint();
    }
}
