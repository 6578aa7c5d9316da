/*
 * Draws a handle as two stacked discs, the lower one showing as a 1-pixel rim: radius 5 gives 12
 * pixels across under 10.
 */
#include "dormant/tools/ToolHandles.h"

namespace ToolHandles
{
    void paintHandle (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour fill)
    {
        const float outer = radius + 1.0f;
        g.setColour (juce::Colour (128, 128, 128));
        g.fillEllipse (centre.x - outer, centre.y - outer, 2.0f * outer, 2.0f * outer);
        g.setColour (fill);
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }
}
