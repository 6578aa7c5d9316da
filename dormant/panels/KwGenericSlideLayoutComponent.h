#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwCheckbox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwScroller.h"

#include <functional>
#include <memory>

/** A panel 306 pixels wide that a toggle slides in from the right edge of the workspace over
    the effect-panel area: a pick inside it closes it (with the auto-close setting
    "shouldCloseImageList" on) and tells the owner, "ImageListCancel" or the toggle slides it out.

    The product supplies the panel's content (picks are buttons listened to by this component),
    the toggle, the cancel button and the check box; the component keeps the open and close
    protocol. The owner hears of a pick through onPick: 350 ms after the close starts with
    auto-close, at once without. Message thread only.
*/
class KwGenericSlideLayoutComponent : public KwComponent,
                                      public juce::Button::Listener,
                                      public juce::MultiTimer,
                                      public juce::ChangeListener,
                                      public juce::AsyncUpdater,
                                      public KwControlChangedCallback
{
public:
    /** @param panel           the sliding component (owned); its picks report to this component
        @param toggleButton    the toggle (not owned), renamed "ImageButtonClosed" / "ImageButtonOpened"
        @param settings        where "shouldCloseImageList" lives (not owned; null: always on)
    */
    KwGenericSlideLayoutComponent (std::unique_ptr<juce::Component> panel, juce::Button* toggleButton,
                                   juce::PropertiesFile* settings);
    ~KwGenericSlideLayoutComponent() override;

    /** The scroller inside the panel whose view position a reopening restores (not owned). */
    void setScroller (KwScroller* s) noexcept { scroller = s; }
    /** The panel's auto-close check box (not owned); it reports to this component. */
    void setAutoCloseCheckbox (KwCheckbox* box) noexcept { autoCloseCheckbox = box; }

    /** Called when the owner is to take a pick. */
    std::function<void()> onPick;

    bool isOpen() const noexcept { return open; }
    juce::Component* getPanel() const noexcept { return panel.get(); }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    juce::Point<int> getSavedViewPosition() const noexcept { return savedViewPosition; }

    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* sender) override;
    void timerCallback (int timerID) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void handleAsyncUpdate() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    static constexpr int slideDistance = 257;

private:
    void openPanel();
    void closePanel();
    bool autoClose() const;
    juce::Component* mainComponent() const;

    EaseComponentAnimator animator;
    std::unique_ptr<juce::Component> panel;
    juce::Button* toggleButton;
    juce::PropertiesFile* settings;
    KwScroller* scroller = nullptr;
    KwCheckbox* autoCloseCheckbox = nullptr;
    juce::Point<int> savedViewPosition;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwGenericSlideLayoutComponent)
};
