/*
 * Draws the bar that divides the layer panel from the effect controls and, after a move, has the
 * owner lay itself out, where the inherited version would turn to the bar's parent.
 */
#include "app/GenericAppComponentStretchableLayoutResizerBar.h"

#include "app/GenericAppComponent.h"
#include "imaging/embedded/ImageResourceRegistry.h"

GenericAppComponentStretchableLayoutResizerBar::GenericAppComponentStretchableLayoutResizerBar (juce::StretchableLayoutManager& splitter,
                                                                                                GenericAppComponent& o)
    : juce::StretchableLayoutResizerBar (&splitter, 1, false), owner (o)
{
}

void GenericAppComponentStretchableLayoutResizerBar::paint (juce::Graphics& g)
{
    if (gradient.isNull())
    {
        gradient = getInterfaceImage ("tab_breaker_bar_gradient");
        dot = getInterfaceImage ("tab_breaker_bar_dot");
    }

    g.drawImage (gradient, getLocalBounds().toFloat());
    // The grip is 6 by 6, one pixel from the top: a bar 300 wide puts it at x 147 to 153.
    g.drawImage (dot, juce::Rectangle<float> ((float) (getWidth() / 2 - 3), 1.0f, 6.0f, 6.0f), juce::RectanglePlacement::centred);
}

void GenericAppComponentStretchableLayoutResizerBar::hasBeenMoved()
{
    owner.resized();
}
