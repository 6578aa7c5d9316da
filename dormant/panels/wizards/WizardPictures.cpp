/*
 * Draws small wizard pictures in code and keeps each one after its first use. The public functions
 * pass a key, a size and a drawing routine to drawOnce, which runs the routine only when the key
 * has no valid image yet.
 */
#include "dormant/panels/wizards/WizardPictures.h"

#include <map>

namespace WizardPictures
{
namespace
{
    // The key must name everything that changes the result, since a later call with the same key
    // ignores its size and routine. Returned images share their pixels with the cached one, so
    // callers must not draw into them.
    juce::Image drawOnce (const juce::String& key, int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        static std::map<juce::String, juce::Image> cache;
        auto& image = cache[key];
        if (! image.isValid())
        {
            image = juce::Image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            draw (g);
        }
        return image;
    }
}

juce::Image stepBadge (int number)
{
    return drawOnce ("step" + juce::String (number), 82, 82, [number] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (81, 196, 212));
        g.fillEllipse (2.0f, 2.0f, 78.0f, 78.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (50.0f, juce::Font::bold));
        g.drawText (juce::String (number), 0, 0, 82, 82, juce::Justification::centred);
    });
}

juce::Image selectionRing()
{
    return drawOnce ("ring", 22, 22, [] (juce::Graphics& g)
    {
        // The outline is 2 pixels thick and lies inside the image; the middle stays transparent.
        g.setColour (juce::Colours::white);
        g.drawRect (0, 0, 22, 22, 2);
    });
}

juce::Image pageDot (bool selected)
{
    // Each state needs its own key, or the first colour drawn would serve both.
    return drawOnce (selected ? "dotOn" : "dotOff", 18, 18, [selected] (juce::Graphics& g)
    {
        g.setColour (selected ? juce::Colours::white : juce::Colour (150, 150, 150).withAlpha (0.6f));
        g.fillEllipse (3.0f, 3.0f, 12.0f, 12.0f);
    });
}
}
