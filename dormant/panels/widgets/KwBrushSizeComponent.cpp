/*
 * Paints the brush preview's disc, working out its diameter afresh at each paint from the stored
 * size and the canvas's zoom. Storing a size does not repaint, so the caller has to ask for that.
 */
#include "dormant/panels/widgets/KwBrushSizeComponent.h"

#include "canvas/GenericAppDocument.h"
#include "dormant/panels/widgets/HorizontalCallOutGeometry.h"
#include "widgets/KwWorkspaceController.h"

#include <cmath>

KwBrushSizeComponent::KwBrushSizeComponent (int size)
    : KwComponent (juce::String()), brushSize (size)
{
    setBounds (0, 0, 0, 0);
    setInterceptsMouseClicks (false, false);
}

KwBrushSizeComponent::~KwBrushSizeComponent()
{
    deleteOwnedChildren();
}

void KwBrushSizeComponent::setBrushSize (int size)
{
    brushSize = size;
}

float KwBrushSizeComponent::canvasZoom()
{
    auto* controller = KwWorkspaceController::getInstance();
    auto* canvas = controller != nullptr ? dynamic_cast<GenericAppDocument*> (controller->getCanvasComponent()) : nullptr;
    return canvas != nullptr ? canvas->getZoom() : 1.0f;
}

void KwBrushSizeComponent::paint (juce::Graphics& g)
{
    const float d = brushDiscDiameter (brushSize, canvasZoom());
    // Written as a negated test so that NaN is refused too. Size 2 at zoom 1 gives 1.8 - 2 = -0.2,
    // so nothing is drawn.
    if (! (d > 0.0f) || ! std::isfinite (d))
        return;
    g.setColour (juce::Colours::white);
    g.fillEllipse ((float) (getWidth() / 2) - d * 0.5f, (float) (getHeight() / 2) - d * 0.5f, d, d);
}
