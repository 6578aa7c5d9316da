#pragma once

#include "widgets/KwComponent.h"

/** A dark rounded panel (grey 0.21) with a translucent white outline, optionally with a lighter
    top band, a bottom strip and a soft drop shadow. With the shadow the panel is inset 30 pixels
    to leave room for it (the shadow is rendered once, at the first positive size); without it, 2.
*/
class KwRoundedComponent : public KwComponent
{
public:
    struct Options
    {
        bool topBand = false;       // a (77, 77, 77) band over the top 25 pixels
        bool bubbleStyle = false;   // the bubble outline (the same rounded outline with no arrow)
        bool dropShadow = false;    // a black shadow of radius 25 round the panel
        bool bottomStrip = false;   // a grey 0.24 strip above the bottom edge
    };

    /** @param name     component name
        @param options  what to draw besides the panel
    */
    KwRoundedComponent (const juce::String& name, const Options& options);
    ~KwRoundedComponent() override;

    /** Rebuilds the outlines for the current size (and the shadow, once). Runs on every resize. */
    virtual void buildShapes();

    const juce::Path& getMainShape() const noexcept { return mainShape; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float outlineThickness = 3.0f;
    int bottomStripHeight = 30;
    Options options;
    bool rectangular = false;
    juce::Path mainShape, topBandShape, bottomStripShape;
    juce::Image shadowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwRoundedComponent)
};
