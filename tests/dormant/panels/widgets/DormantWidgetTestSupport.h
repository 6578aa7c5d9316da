#pragma once

#include "WidgetTestSupport.h"

#include "canvas/GenericAppDocument.h"

/** Helpers shared by the dormant widget tests. */
namespace DormantWidgetTest
{
    /** A fake workspace controller with a canvas (not a child of the workspace) and an effect
        control panel child ("effectControlComponent", 300 x 500 at the right of an 800 x 600
        workspace).
    */
    class CanvasController : public WidgetTest::FakeController
    {
    public:
        CanvasController()
        {
            canvas.setBounds (0, 0, 500, 600);
            effectControl.setComponentID ("effectControlComponent");
            effectControl.setName ("effectControlComponent");
            effectControl.setBounds (500, 0, 300, 600);
            workspace.addAndMakeVisible (effectControl);
        }

        ~CanvasController() override
        {
            workspace.removeChildComponent (&effectControl);
        }

        juce::Component* getCanvasComponent() override { return &canvas; }

        GenericAppDocument canvas;
        juce::Component effectControl;
    };

    /** A snapshot of component (its own size, no scaling). */
    inline juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    /** How many pixels of a and b differ (all of them when the sizes differ). */
    inline int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight(), 1);
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }
}
