/*
 * Draws the kit's linear sliders and supplies the colours and text boxes that go with them. The
 * framework enters through drawLinearSlider, which paints the bar styles itself and hands the
 * other styles to the track and thumb methods in turn. Colours set in the constructor act as
 * defaults: drawing and text box creation read most of them back through the slider, so a colour
 * set on one slider takes precedence. The single shared instance keeps no state about any slider,
 * and everything needed for drawing arrives as arguments.
 */
#include "widgets/KwSliderLookAndFeel.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwSharedLookAndFeels.h"

KwSliderLookAndFeel::KwSliderLookAndFeel()
{
    setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white);

    // The colour selector's labels are white: it sits on the panels' dark grey, and its value
    // boxes are light text on near black (contrast above 4.5:1 both).
    setColour (juce::ColourSelector::backgroundColourId, juce::Colour (52, 52, 52));
    // These slider colours are what createSliderTextBox later finds and copies to the label,
    // unless the slider has its own.
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (250, 250, 250));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (30, 30, 30));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (96, 96, 96));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (79, 195, 212).withAlpha (0.5f));
    setColour (juce::TextEditor::textColourId, juce::Colour (250, 250, 250));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (30, 30, 30));
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}

KwSliderLookAndFeel& KwSliderLookAndFeel::getShared()
{
    return KwSharedLookAndFeels::get<KwSliderLookAndFeel>();
}

bool KwSliderLookAndFeel::isDrawnDisabled (const juce::Slider& slider)
{
    return ! slider.isEnabled();   // isEnabled is false when an ancestor is disabled
}

void KwSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // The bar styles have no thumb: the filled area itself shows the value, so they are finished
    // here and return early.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        auto base = slider.findColour (juce::Slider::thumbColourId);
        if (isDrawnDisabled (slider))
            base = base.withMultipliedSaturation (0.5f);
        // This applies on top of the disabled factor, so a disabled bar ends at 0.5 x 0.9 = 0.45
        // of the thumb colour's saturation.
        base = base.withMultipliedSaturation (0.9f);
        if (slider.isMouseButtonDown())
            base = base.interpolatedWith (base.contrasting(), 0.2f);
        else if (slider.isMouseOverOrDragging())
            base = base.interpolatedWith (base.contrasting(), 0.1f);
        g.setColour (base);
        // A horizontal bar grows from the left edge to sliderPos, a vertical one from the bottom
        // up: with y 0, height 100 and sliderPos 30 it fills the lower 70 pixels.
        if (style == juce::Slider::LinearBar)
            g.fillRect ((float) x, (float) y, sliderPos - (float) x, (float) height);
        else
            g.fillRect ((float) x, sliderPos, (float) width, (float) (y + height) - sliderPos);
        return;
    }

    // The track goes first so that the thumb is painted over it.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void KwSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                      float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The 2 added here is taken off again in the next line, so w equals the thumb radius; the
    // track runs w / 2 past both ends of the slider area.
    const float r = (float) getSliderThumbRadius (slider) + 2.0f;
    const float w = r - 2.0f;
    const bool disabled = isDrawnDisabled (slider);
    const juce::Colour valueColour = disabled ? juce::Colour (28, 112, 131) : juce::Colour (79, 195, 212);
    const juce::Colour restColour = disabled ? juce::Colour (115, 120, 122) : juce::Colour (168, 173, 176);

    if (slider.isHorizontal())
    {
        // The 2-pixel line ends at the vertical centre: with y 0 and height 20 it covers 8 to 10.
        const float top = (float) y + (float) height / 2.0f - 2.0f;
        g.setColour (valueColour);
        g.fillRoundedRectangle ((float) x - w / 2.0f, top, (float) width + w, 2.0f, 1.0f);
        g.setColour (restColour);
        // The whole track is already in the value colour, and the rest is painted over its right
        // part. With x 10, width 100, w 9 and sliderPos 60, it runs from 64.5 to 114.5. At
        // sliderPos 110 both ends are 114.5, so the test below skips the empty rectangle.
        const float restLeft = sliderPos + w / 2.0f;
        const float restRight = (float) x - w / 2.0f + (float) width + w;
        if (restRight > restLeft)
            g.fillRoundedRectangle (restLeft, top, restRight - restLeft, 2.0f, 1.0f);
    }
    else
    {
        juce::ignoreUnused (style);
        // A vertical track is w wide and has one colour along its whole length, so only the thumb
        // marks the value.
        g.setColour (valueColour);
        g.fillRoundedRectangle ((float) x + (float) width / 2.0f - w / 2.0f, (float) y - w / 2.0f, w, (float) height + w, 2.0f);
    }
}

void KwSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        return;

    // The picture is scaled to a square whose side is half its width, for example 38 pixels to 19,
    // so only a square picture keeps its proportions.
    const auto thumb = getInterfaceImage ("ui_slider_thumb_phone");
    const int size = thumb.isValid() ? thumb.getWidth() / 2 : 19;
    const float cx = style == juce::Slider::LinearHorizontal ? sliderPos : (float) x + (float) width / 2.0f;
    const float cy = style == juce::Slider::LinearHorizontal ? (float) y + (float) height / 2.0f : sliderPos;
    // The cast drops the fraction: a centre of 60 with size 19 gives 50.5, so the picture starts
    // at pixel 50.
    const int left = (int) (cx - (float) size / 2.0f);
    const int top = (int) (cy - (float) size / 2.0f);

    // drawImage uses the opacity current in the graphics context, so it has to be set before the
    // picture is drawn.
    g.setOpacity (isDrawnDisabled (slider) ? 0.5f : 1.0f);
    if (thumb.isValid())
        g.drawImage (thumb, left, top, size, size, 0, 0, thumb.getWidth(), thumb.getHeight());
}

juce::Label* KwSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Returned as a raw pointer because the framework's slider takes ownership of its text box.
    auto* l = new KwSliderLabelComp();
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar
                     || slider.getSliderStyle() == juce::Slider::LinearBarVertical;

    l->setFont (juce::Font (11.0f));
    l->setJustificationType (juce::Justification::centred);
    l->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // In the bar styles the text box lies over the bar, so its background is clear to let the
    // filled area show.
    l->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack
                                                       : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    l->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    // The label passes its explicitly set colours to the editor it opens, which is why TextEditor
    // colours are set on a label. For a bar the editor background is 0.7 opaque, so the bar stays
    // faintly visible while typing.
    l->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    l->setColour (juce::TextEditor::backgroundColourId,
                  slider.findColour (juce::Slider::textBoxBackgroundColourId).withAlpha (bar ? 0.7f : 1.0f));
    l->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    l->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    return l;
}

int KwSliderLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // The placements are bit flags; allowing all four sides lets the bubble choose one with enough
    // room.
    return juce::BubbleComponent::above | juce::BubbleComponent::below
         | juce::BubbleComponent::left | juce::BubbleComponent::right;
}
