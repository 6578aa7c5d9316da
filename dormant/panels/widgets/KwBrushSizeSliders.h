#pragma once

#include "dormant/panels/widgets/KwBrushSizeComponent.h"
#include "dormant/panels/widgets/KwHorizontalCallOutBox.h"
#include "dormant/panels/widgets/KwLabelSliderPro.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwSlider.h"

#include <functional>
#include <memory>

/** The pop-up of a brush-size slider: a black 150 x 150 square holding the brush disc, shown in a
    KwHorizontalCallOutBox (border 20, no arrow) beside the slider on the workspace controller's
    component. The preview owns the square and the box; dismiss closes the box as a click outside
    would and deletes both. Message thread only.
*/
class BrushSizePreview
{
public:
    /** Makes the disc for a size (the slider's own disc class). */
    using DiscFactory = std::function<std::unique_ptr<KwBrushSizeComponent> (int size)>;

    explicit BrushSizePreview (DiscFactory makeDisc);
    ~BrushSizePreview();

    /** Opens the pop-up beside slider when it is closed (nothing without a workspace controller),
        then shows value (truncated) as the disc's size and repaints the disc.
    */
    void showOrRefresh (juce::Component& slider, double value);

    /** Closes and deletes the pop-up; nothing when it is closed. */
    void dismiss();

    /** The timer of the slider that closes the pop-up one second after the last change. */
    static constexpr int timerId = 1000;

    /** A value change of slider: showOrRefresh, then (re)starts timer's timerId for 1000 ms. */
    void valueChanged (juce::MultiTimer& timer, juce::Component& slider, double value);

    /** The slider's timer callback: stops firedId; timerId dismisses the pop-up. */
    void timerFired (juce::MultiTimer& timer, int firedId);

    bool isOpen() const noexcept { return box != nullptr; }
    KwHorizontalCallOutBox* getCallOut() const noexcept { return box.getComponent(); }
    KwColorComponent* getBackground() const noexcept { return background.get(); }
    KwBrushSizeComponent* getDisc() const noexcept { return disc; }

private:
    DiscFactory makeDisc;
    std::unique_ptr<KwColorComponent> background;
    KwBrushSizeComponent* disc = nullptr;   // child of background
    // Owned: deleted by dismiss, unless its kit parent has deleted it already.
    juce::Component::SafePointer<KwHorizontalCallOutBox> box;

    JUCE_DECLARE_NON_COPYABLE (BrushSizePreview)
};

/** A brush-size row with caption and number box (KwLabelSliderPro) whose every value change shows
    the brush disc beside it; the pop-up closes one second after the last change (timer 1000).
*/
class KwProBrushSizeSlider : public KwLabelSliderPro,
                             public juce::MultiTimer
{
public:
    static constexpr int previewTimerId = BrushSizePreview::timerId;

    KwProBrushSizeSlider (const juce::String& name, const juce::String& caption);
    ~KwProBrushSizeSlider() override;

    /** Shows or refreshes the preview, then the number. */
    void sliderValueChanged (juce::Slider*) override;

    /** Timer 1000 closes the preview. */
    void timerCallback (int timerId) override;

    const BrushSizePreview& getPreview() const noexcept { return preview; }

private:
    BrushSizePreview preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwProBrushSizeSlider)
};

/** A plain brush-size slider (KwSlider) with the same pop-up. It keeps the kit slider's settings,
    so its listeners, and the pop-up, hear of a change when the thumb is released (or the value is
    set with notification).
*/
class KwBrushSizeSlider : public KwSlider,
                          public juce::MultiTimer
{
public:
    static constexpr int previewTimerId = BrushSizePreview::timerId;

    /** @param popupParent  as KwSlider */
    KwBrushSizeSlider (const juce::String& name, juce::Component* popupParent);
    ~KwBrushSizeSlider() override;

    /** Shows or refreshes the preview. */
    void sliderValueChanged (juce::Slider*) override;

    /** Timer 1000 closes the preview. */
    void timerCallback (int timerId) override;

    const BrushSizePreview& getPreview() const noexcept { return preview; }

private:
    BrushSizePreview preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBrushSizeSlider)
};
