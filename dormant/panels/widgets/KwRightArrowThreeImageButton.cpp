/*
 * Paints the ordinary three-image button and lays an arrow over its right end. The constructor
 * fetches both arrow pictures, setArrowImages can replace them, and paintButton chooses one on
 * each repaint and places it with arrowBounds.
 */
#include "dormant/panels/widgets/KwRightArrowThreeImageButton.h"

#include "imaging/embedded/ImageResourceRegistry.h"

KwRightArrowThreeImageButton::KwRightArrowThreeImageButton (const juce::String& name, const juce::String& captionText,
                                                            bool activeLook)
    : KwThreeImageButton (name, captionText, activeLook),
      arrowImage (getInterfaceImage ("ui_arrow-right")),
      arrowHighlightImage (getInterfaceImage ("ui_arrow-right_down"))
{
}

KwRightArrowThreeImageButton::~KwRightArrowThreeImageButton() = default;

void KwRightArrowThreeImageButton::setArrowImages (const juce::Image& arrow, const juce::Image& highlightedArrow)
{
    arrowImage = arrow;
    arrowHighlightImage = highlightedArrow;
    repaint();
}

juce::Rectangle<int> KwRightArrowThreeImageButton::arrowBounds (juce::Point<int> buttonSize, juce::Point<int> pictureSize) noexcept
{
    const float iw = (float) pictureSize.x, ih = (float) pictureSize.y;
    // Half size, with results truncated to whole pixels: a 20 x 16 picture in a 120 x 24 button
    // gives x = 120 - 10 - 5 = 105, y = (24 - 8) / 2 = 8 and a size of 10 x 8.
    return { (int) ((float) buttonSize.x - iw * 0.5f - 5.0f), (int) (((float) buttonSize.y - ih * 0.5f) * 0.5f),
             (int) (iw * 0.5f), (int) (ih * 0.5f) };
}

void KwRightArrowThreeImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // The base paints first, or it would cover the arrow.
    KwThreeImageButton::paintButton (g, isMouseOver, isButtonDown);

    const auto& arrow = isButtonDown || isActive() ? arrowHighlightImage : arrowImage;
    // A null picture leaves the button without an arrow.
    if (! arrow.isValid())
        return;

    const auto area = arrowBounds ({ getWidth(), getHeight() }, { arrow.getWidth(), arrow.getHeight() });
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    g.drawImage (arrow, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, arrow.getWidth(), arrow.getHeight());
}
