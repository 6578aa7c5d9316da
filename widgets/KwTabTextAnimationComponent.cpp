/*
 * Shows a short title over the workspace and takes it away again, paced by the timers of one
 * self-deleting object. The background is a child of the workspace and is held here through a safe
 * pointer, so its existence is checked before use. Callers set the text, place it, then show it;
 * the end of the hold starts the fade-out, and a last timer deletes the object.
 */
#include "widgets/KwTabTextAnimationComponent.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    enum { showTimer = 100, holdTimer = 101, goneTimer = 103 };

    /** The stretched background picture; owns the title label. */
    class Background : public KwImageComponent
    {
    public:
        Background() : KwImageComponent ({}) {}
        ~Background() override { deleteChildrenLastFirst (*this); }
    };
}

KwTabTextAnimationComponent::KwTabTextAnimationComponent()
{
    auto bg = std::make_unique<Background>();
    bg->setImage (getInterfaceImage ("activity-window_small"), juce::RectanglePlacement::stretchToFit);
    bg->setSize (150, 20);
    bg->setAlpha (0.0f);
    bg->setInterceptsMouseClicks (false, false);

    label = new KwLabel ("KwTabControllerMessageLabel", {});
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (190, 40);
    label->setInterceptsMouseClicks (false, false);
    bg->addAndMakeVisible (label);
    label->setCentrePosition (bg->getLocalBounds().getCentre());

    if (auto* controller = KwWorkspaceController::getInstance())
    {
        background = bg.get();
        controller->getWorkspaceComponent().addChildComponent (bg.release());
    }
}

KwTabTextAnimationComponent::~KwTabTextAnimationComponent()
{
    for (int id : { showTimer, holdTimer, goneTimer })
        stopTimer (id);
    animator.cancelAllAnimations (false);
    delete background.getComponent();   // it lives in the workspace; nobody else deletes it
    deleteOwnedChildren();
}

void KwTabTextAnimationComponent::setText (const juce::String& text)
{
    label->setText (text, juce::dontSendNotification);
}

// Needs the text set first, because the width is measured from it: a 70-pixel title gives 100, 15
// pixels on each side.
void KwTabTextAnimationComponent::placeAbove (juce::Component& button, int offset)
{
    auto* bg = background.getComponent();
    auto* controller = KwWorkspaceController::getInstance();
    if (bg == nullptr || controller == nullptr)
        return;

    auto& workspace = controller->getWorkspaceComponent();
    const int w = label->getTextWidth() + 30;
    bg->setSize (w, bg->getHeight());
    const auto area = workspace.getLocalArea (&button, button.getLocalBounds());
    // With w 100 in an 800-pixel workspace, a button centred at 780 gives x 730, ending at 830, so
    // x moves back to 700. The clamp to 0 comes last, so a title wider than the workspace keeps
    // its left edge in view.
    int x = area.getCentreX() - w / 2;
    if (x + w > workspace.getWidth())
        x -= x + w - workspace.getWidth();
    x = juce::jmax (0, x);
    bg->setTopLeftPosition (x, area.getY() + offset - bg->getHeight() - 4);
    label->setCentrePosition (bg->getLocalBounds().getCentre());
}

void KwTabTextAnimationComponent::show (int ms)
{
    // A gone timer still pending from an earlier hide would delete the object during the new
    // showing.
    animator.cancelAllAnimations (false);
    for (int id : { showTimer, holdTimer, goneTimer })
        stopTimer (id);
    hiding = false;

    auto* bg = background.getComponent();
    if (bg == nullptr)
        return;
    if (bg->isVisible() && bg->getAlpha() >= 1.0f)
    {
        startTimer (holdTimer, ms + holdTime);
        return;
    }
    bg->setVisible (true);
    animator.animateComponent (bg, bg->getBounds(), 1.0f, ms, false, 1.0, 1.0);
    // The hold counts from the end of the fade-in: show (200) with holdTime 1000 calls hide after
    // 1200 ms.
    startTimer (holdTimer, ms + holdTime);
}

void KwTabTextAnimationComponent::hide (int ms)
{
    hiding = true;
    if (auto* bg = background.getComponent())
        animator.fadeOut (bg, ms);
    // Outlasts the fade, and runs without a background too, so the object still goes.
    startTimer (goneTimer, ms + 50);
}

void KwTabTextAnimationComponent::timerCallback (int timerID)
{
    // JUCE timers repeat until stopped.
    stopTimer (timerID);
    if (timerID == holdTimer)
    {
        hide (300);
    }
    else if (timerID == goneTimer)
    {
        hiding = false;
        delete this;
    }
}
