#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** Contrast of text against its background as the usual accessibility rule measures it (header
    only: the widget, panel and workspace tests share it).
*/
namespace Contrast
{
    /** The relative luminance of an opaque colour (sRGB, 0 for black to 1 for white). */
    inline double luminance (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    /** (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white. */
    inline double ratio (juce::Colour a, juce::Colour b)
    {
        const double la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    /** The lowest ratio of text against any pixel of area in background (opaque pixels). */
    inline double worstRatio (juce::Colour text, const juce::Image& background, juce::Rectangle<int> area)
    {
        double worst = 21.0;
        area = area.getIntersection (background.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                worst = juce::jmin (worst, ratio (text, background.getPixelAt (x, y)));

        return worst;
    }
}
