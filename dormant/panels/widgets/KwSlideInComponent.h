#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwPanelComponent.h"

#include <memory>

class KwSlideInComponent;

/** Told how a slide-in panel was closed. Both do nothing by default. */
class KwSlideInComponentCallback
{
public:
    virtual ~KwSlideInComponentCallback() = default;

    /** The close button closed the panel. */
    virtual void slideInClosed (KwSlideInComponent* panel) { (void) panel; }
    /** A click outside the panel closed it. */
    virtual void slideInCancelled (KwSlideInComponent* panel) { (void) panel; }
};

/** A modal side panel that slides in from the right edge of the workspace's effect control panel
    (the child with ID "effectControlComponent"; the workspace component itself when there is
    none), holds one content component under a title with a close button at the bottom, and slides
    out again when the close button is pressed or the user clicks outside it.

    The panel owns itself: show adds it to the container, and it deletes itself one second after
    it starts to close. It closes once; the listener hears once. Message thread only.
*/
class KwSlideInComponent : public KwComponent,
                           public juce::Button::Listener,
                           public juce::MultiTimer
{
public:
    static constexpr int slideInTimerId = 50;
    static constexpr int anchorTimerId = 51;
    static constexpr int deleteTimerId = 200;

    explicit KwSlideInComponent (const juce::String& name);
    ~KwSlideInComponent() override;

    /** Adds the panel just right of the container, builds it around content (which it then owns;
        may be null) and makes it modal; it slides in 100 ms later. Nothing without a workspace
        controller.
    */
    virtual void show (const juce::String& title, std::unique_ptr<juce::Component> content, const juce::String& closeCaption);

    /** The close button: tells the listener (slideInClosed) and slides out. */
    virtual void close();

    /** A click outside while modal: tells the listener (slideInCancelled) and slides out. */
    void inputAttemptWhenModal() override;

    /** A button named "closeButton" closes the panel. */
    void buttonClicked (juce::Button* clicked) override;

    /** 50 slides in, 51 anchors the panel over the container, 200 deletes it. */
    void timerCallback (int timerId) override;

    bool isClosing() const noexcept { return closing; }
    juce::Component* getInsideComponent() const noexcept { return insideComponent; }
    KwPanelComponent* getPanel() const noexcept { return panel; }
    juce::Button* getCloseButton() const noexcept { return closeButton; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    KwSlideInComponentCallback* listener = nullptr;   ///< not owned

protected:
    /** The container the panel slides over, or null without a workspace controller. */
    static juce::Component* container();

private:
    /** Tells the listener once (closed by the button, or cancelled) and slides out. */
    void closeOnce (bool cancelled);

    EaseComponentAnimator animator;
    KwPanelComponent* panel = nullptr;          // child
    KwComponent* insideComponent = nullptr;     // child "PanelInsideComponent"
    juce::Button* closeButton = nullptr;        // child
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSlideInComponent)
};

/** The slide-in panel that lets the workspace canvas keep receiving mouse events while it is open. */
class KwSlideInComponentDocumentActive : public KwSlideInComponent
{
public:
    using KwSlideInComponent::KwSlideInComponent;

    /** True for the workspace canvas (and what lies inside it). */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
};
