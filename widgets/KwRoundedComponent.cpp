/*
 * Keeps a panel's outlines as paths that are rebuilt on every resize and only filled or stroked
 * when painting. The drop shadow is costlier, so it is rendered into an image that later paints
 * reuse. All the shapes derive from the component's current size and the options given at
 * construction.
 */
#include "widgets/KwRoundedComponent.h"

KwRoundedComponent::KwRoundedComponent (const juce::String& name, const Options& opts)
    : KwComponent (name), options (opts)
{
    buildShapes();
}

KwRoundedComponent::~KwRoundedComponent()
{
    deleteOwnedChildren();
}

void KwRoundedComponent::buildShapes()
{
    repaint();
    mainShape.clear();
    topBandShape.clear();
    bottomStripShape.clear();

    const auto local = getLocalBounds().toFloat();
    // The inset applies on all four sides: a 300 x 200 component with a shadow gets a 240 x 140
    // panel at (30, 30). Sizes too small for the inset give an empty area, not a negative one.
    const float inset = options.dropShadow ? 30.0f : 2.0f;
    const juce::Rectangle<float> work (local.getX() + inset, local.getY() + inset,
                                       juce::jmax (0.0f, local.getWidth() - 2.0f * inset),
                                       juce::jmax (0.0f, local.getHeight() - 2.0f * inset));
    const juce::Point<float> noArrow (0.0f, 0.0f);

    if (rectangular)
        mainShape.addRectangle (work);
    else if (! work.isEmpty())
        mainShape.addBubble (work, local, noArrow, 10.0f, 0.0f);

    if (! work.isEmpty())
        topBandShape.addBubble (work.withHeight (juce::jmin (25.0f, work.getHeight())), local, noArrow, 10.0f, 0.0f);

    // At height 200 the strip runs from y 140 to 170, which is the bottom edge of a panel inset by
    // 30.
    bottomStripShape.addRectangle (25.0f, (float) (getHeight() - 30 - bottomStripHeight),
                                   (float) (getWidth() - 50), (float) bottomStripHeight);

    if (options.dropShadow && getWidth() > 0 && getHeight() > 0 && shadowImage.isNull())
    {
        shadowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g (shadowImage);
        juce::DropShadow (juce::Colours::black, 25, {}).drawForPath (g, mainShape);
    }
}

void KwRoundedComponent::resized()
{
    buildShapes();
}

void KwRoundedComponent::paint (juce::Graphics& g)
{
    if (options.dropShadow && shadowImage.isValid())
        g.drawImage (shadowImage, getLocalBounds().toFloat());

    g.setColour (juce::Colour::greyLevel (0.21f));
    g.fillPath (mainShape);

    if (options.bottomStrip)
    {
        // The strip is a plain rectangle starting at x 25, so with the 30-pixel inset it reaches 5
        // pixels past the panel on each side; the clip cuts that off.
        g.reduceClipRegion (mainShape);
        g.setColour (juce::Colour::greyLevel (0.24f));
        g.fillPath (bottomStripShape);
    }

    if (options.topBand)
    {
        g.setColour (juce::Colour (77, 77, 77));
        g.fillPath (topBandShape);
    }

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (mainShape, juce::PathStrokeType (outlineThickness));
}
