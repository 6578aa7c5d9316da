/*
 * Shows a passing message as a chain of one-shot timers, each starting the next, with the last one
 * deleting the object. The constructor places the message over its parent, builds a picture with a
 * label on it and starts the chain. A click takes the same exit as the last timer, so both end in
 * deleteNow. The object must therefore be on the heap, and a caller's pointer to it goes stale
 * without notice.
 */
#include "dormant/panels/widgets/KwAlertFadeMessage.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwChildOwnership.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    /** The message's background picture; it deletes the label it carries. */
    class MessagePicture : public juce::ImageComponent
    {
    public:
        MessagePicture() : juce::ImageComponent (juce::String()) {}
        ~MessagePicture() override { deleteChildrenLastFirst (*this); }
    };
}

KwAlertFadeMessage::KwAlertFadeMessage (const juce::String& name, const juce::String& message, juce::Component* parent)
    : KwComponent (name)
{
    // With neither a parent nor a controller the message is added nowhere, yet the timers still
    // run and delete it.
    if (parent == nullptr)
        if (auto* controller = KwWorkspaceController::getInstance())
            parent = &controller->getWorkspaceComponent();

    if (parent != nullptr)
    {
        parent->addAndMakeVisible (this);
        toFront (false);
        setBoundsExpression (*this, "0, 0, left + parent.width, top + parent.height");
    }
    setAlpha (0.0f);

    const auto background = getInterfaceImage ("activity-window2");
    auto picture = std::make_unique<MessagePicture>();
    picture->setImage (background, juce::RectanglePlacement::stretchToFit);
    picture->setSize (background.getWidth() / 2, background.getHeight() / 2);
    auto* shownPicture = addOwnedChild (std::move (picture));
    // The centre is computed once from the parent's current size, so the picture has to be added
    // and sized before this call.
    shownPicture->setCentreRelative (0.5f, 0.45f);

    auto label = std::make_unique<juce::Label> ("KwAlertFadeMessageLabel", message);
    label->setFont (juce::Font (26.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (190, 40);
    messageLabel = adoptChild (*shownPicture, std::move (label), true, -1);
    messageLabel->setCentreRelative (0.5f, 0.5f);

    startTimer (1, 1);
}

KwAlertFadeMessage::~KwAlertFadeMessage()
{
    for (int id = 1; id <= 3; ++id)
        stopTimer (id);
    deleteOwnedChildren();
}

void KwAlertFadeMessage::deleteNow()
{
    for (int id = 1; id <= 3; ++id)
        stopTimer (id);
    // Nothing may touch a member after this function, so its callers return straight away.
    deleteOwnedChildren();
    delete this;
}

void KwAlertFadeMessage::mouseDown (const juce::MouseEvent&)
{
    deleteNow();
}

void KwAlertFadeMessage::timerCallback (int timerId)
{
    // A MultiTimer repeats until it is stopped; this makes each step run once.
    stopTimer (timerId);
    switch (timerId)
    {
        case 1:
            animator.fadeIn (this, fadeTime);
            // Counted from the start of the fade-in: 800 + 1500 = 2300 ms with the default
            // fadeTime.
            startTimer (2, fadeTime + 1500);
            break;
        case 2:
            animator.fadeOut (this, fadeTime);
            startTimer (3, fadeTime);
            break;
        case 3:
            deleteNow();   // the last thing this callback does
            break;
        default:
            break;
    }
}
