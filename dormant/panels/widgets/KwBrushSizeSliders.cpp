/*
 * Pops up a brush disc beside a slider while its value changes and takes it away after a pause.
 * Both sliders pass their value changes and timer callbacks to a BrushSizePreview, which builds
 * the pop-up on the first change and afterwards only resizes the disc. The timer belongs to the
 * slider, so the slider stops it and dismisses the preview before its own children go.
 */
#include "dormant/panels/widgets/KwBrushSizeSliders.h"

#include "widgets/KwWorkspaceController.h"

#include <limits>

namespace
{
    int truncatedSize (double value) noexcept
    {
        // Only NaN differs from itself; casting it, or a value outside int's range, would be
        // undefined. In range, 12.9 becomes 12.
        if (! (value == value))
            return 0;
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
    }
}

BrushSizePreview::BrushSizePreview (DiscFactory factory)
    : makeDisc (std::move (factory))
{
}

BrushSizePreview::~BrushSizePreview()
{
    dismiss();
}

void BrushSizePreview::showOrRefresh (juce::Component& slider, double value)
{
    const int size = truncatedSize (value);

    // An open box is not placed again, even if the slider has moved. A box deleted elsewhere reads
    // as null here, so the next change builds a new pop-up.
    if (box == nullptr)
    {
        auto* controller = KwWorkspaceController::getInstance();
        // Returning here also keeps the code below from using a disc that was not made.
        if (controller == nullptr || controller->isShuttingDown())
            return;
        auto& main = controller->getWorkspaceComponent();

        background = std::make_unique<KwColorComponent>();
        const std::uint8_t opaqueBlack[4] { 255, 0, 0, 0 };
        background->setFillColour (opaqueBlack);
        background->setBounds (0, 0, 150, 150);

        auto newDisc = makeDisc (size);
        newDisc->setBounds (0, 0, 150, 150);
        disc = background->addOwnedChild (std::move (newDisc));

        const auto target = main.getLocalArea (&slider, slider.getLocalBounds());
        auto* newBox = new KwHorizontalCallOutBox (*background, target, &main);
        box = newBox;
        newBox->setBorderAndArrow (20, 0.0f);
    }

    disc->setBrushSize (size);
    disc->repaint();
}

void BrushSizePreview::dismiss()
{
    if (auto* open = box.getComponent())
    {
        open->requestClose();
        // The safe pointer is read again because open may be stale by now; deleting null does
        // nothing. The box goes before the background, which it was given by reference.
        delete box.getComponent();   // the close may have let a kit parent delete it already
    }
    box = nullptr;
    disc = nullptr;
    background.reset();
}

void BrushSizePreview::valueChanged (juce::MultiTimer& timer, juce::Component& slider, double value)
{
    showOrRefresh (slider, value);
    // Starting a running timer restarts its interval: changes at 0, 400 and 900 ms close the
    // pop-up at 1900 ms.
    timer.startTimer (timerId, 1000);
}

void BrushSizePreview::timerFired (juce::MultiTimer& timer, int firedId)
{
    timer.stopTimer (firedId);
    if (firedId == timerId)
        dismiss();
}

//==============================================================================
KwProBrushSizeSlider::KwProBrushSizeSlider (const juce::String& name, const juce::String& caption)
    : KwLabelSliderPro (name, caption),
      preview ([] (int size) { return std::make_unique<KwBrushSizeComponent> (size); })
{
}

KwProBrushSizeSlider::~KwProBrushSizeSlider()
{
    stopTimer (previewTimerId);
    preview.dismiss();
    deleteOwnedChildren();
}

void KwProBrushSizeSlider::sliderValueChanged (juce::Slider* changed)
{
    // The sender only decides where the pop-up opens; the value is read from the row's own slider.
    preview.valueChanged (*this, changed != nullptr ? *changed : getSlider(), getSlider().getValue());
    refreshNumber();
}

void KwProBrushSizeSlider::timerCallback (int timerId)
{
    preview.timerFired (*this, timerId);
}

//==============================================================================
KwBrushSizeSlider::KwBrushSizeSlider (const juce::String& name, juce::Component* popupParent)
    : KwSlider (name, popupParent),
      preview ([] (int size) { return std::make_unique<KwBrushPreviewBox> (size); })
{
}

KwBrushSizeSlider::~KwBrushSizeSlider()
{
    stopTimer (previewTimerId);
    preview.dismiss();
    deleteOwnedChildren();
}

void KwBrushSizeSlider::sliderValueChanged (juce::Slider* changed)
{
    preview.valueChanged (*this, changed != nullptr ? *changed : getSlider(), getSlider().getValue());
}

void KwBrushSizeSlider::timerCallback (int timerId)
{
    preview.timerFired (*this, timerId);
}
