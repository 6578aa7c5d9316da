/*
 * Draws three pictures side by side as one band; getPieceArea alone decides the layout, and paint
 * stretches each whole picture into its area.
 */
#include "widgets/HorizontalTileComponent.h"

HorizontalTileComponent::HorizontalTileComponent (const juce::Image& left, const juce::Image& middle, const juce::Image& right)
    : leftImage (left), middleImage (middle), rightImage (right)
{
}

juce::Rectangle<int> HorizontalTileComponent::getPieceArea (int index) const
{
    // Integer halves: a cap 31 pixels wide takes 15.
    const int l = leftImage.getWidth() / 2;
    const int r = rightImage.getWidth() / 2;
    const int w = getWidth(), h = getHeight();
    switch (index)
    {
        case 0: return { 0, 0, l, h };
        // Negative when the component is narrower than both caps; paint then skips the middle as
        // empty, while the caps overlap.
        case 1: return { l, 0, w - r - l, h };
        default: return { w - r, 0, r, h };
    }
}

void HorizontalTileComponent::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    const juce::Image* pieces[] = { &leftImage, &middleImage, &rightImage };
    for (int i = 0; i < 3; ++i)
    {
        const auto& image = *pieces[i];
        const auto area = getPieceArea (i);
        if (image.isValid() && ! area.isEmpty())
            g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         0, 0, image.getWidth(), image.getHeight());
    }
}
