#pragma once

#include "widgets/KwComponent.h"

/** The disc of the brush-size preview: a white disc as large as a brush dab of brushSize picture
    pixels appears on the canvas at the canvas's current zoom (see brushDiscDiameter), centred in
    the component. It draws nothing else (the black comes from the preview's background) and
    nothing at all when the diameter is not above 0. It takes no clicks.
*/
class KwBrushSizeComponent : public KwComponent
{
public:
    /** @param brushSize  the brush diameter in picture pixels */
    explicit KwBrushSizeComponent (int brushSize);
    ~KwBrushSizeComponent() override;

    /** Stores the size (shown at the next repaint). */
    virtual void setBrushSize (int size);
    int getBrushSize() const noexcept { return brushSize; }

    /** The zoom of the workspace canvas; 1 when there is no canvas. */
    static float canvasZoom();

    void paint (juce::Graphics& g) override;

private:
    int brushSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBrushSizeComponent)
};

/** The same disc under the name the plain brush-size slider uses. */
class KwBrushPreviewBox : public KwBrushSizeComponent
{
public:
    using KwBrushSizeComponent::KwBrushSizeComponent;
};
